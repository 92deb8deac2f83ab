// The script chunk (SCPT): per script slot a name and the index of its code entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct ScriptDef {
    bool absent = false;  // a slot without a script (offset 0)
    std::string name;
    uint32_t codeIndex = 0;
};

void WriteScripts(DataFileWriter& w, const std::vector<ScriptDef>& scripts);

}  // namespace datafile
