// Builds a data file from a JSON manifest and the image, audio and shader files it names
// (the mkdata tool's work, callable from tests). README.md describes the manifest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/CompiledCode.h"

namespace datafile {

// Reads the manifest (paths in it are relative to its folder) and returns the data file.
// On a bad manifest returns false with a message that names the key.
bool BuildDataFileFromManifest(const std::string& manifestPath, std::vector<uint8_t>& out,
                               std::string& error);
// The same with the compiled game's code: the code entries and the objects' event tables come
// from it (README.md, "Code lists").
bool BuildDataFileFromManifest(const std::string& manifestPath, const std::vector<CompiledCode>& code,
                               std::vector<uint8_t>& out, std::string& error);

// Reads a code list, the JSON the code-listing tool prints.
bool ReadCodeList(const std::string& path, std::vector<CompiledCode>& out, std::string& error);

// The command line: mkdata [--code CODE_LIST] MANIFEST OUTPUT. Returns the exit code (0, or 1
// with the message on standard error).
int MkdataMain(int argc, const char* const* argv);

}  // namespace datafile
