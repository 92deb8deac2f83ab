// Builds a data file from a JSON manifest and the image, audio and shader files it names
// (the mkdata tool's work, callable from tests). README.md describes the manifest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

// Reads the manifest (paths in it are relative to its folder) and returns the data file.
// On a bad manifest returns false with a message that names the key.
bool BuildDataFileFromManifest(const std::string& manifestPath, std::vector<uint8_t>& out,
                               std::string& error);

// The command line: mkdata MANIFEST OUTPUT. Returns the exit code (0, or 1 with the message
// on standard error).
int MkdataMain(int argc, const char* const* argv);

}  // namespace datafile
