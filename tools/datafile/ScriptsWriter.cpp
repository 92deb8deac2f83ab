#include "tools/datafile/ScriptsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteScripts(DataFileWriter& w, const std::vector<ScriptDef>& scripts) {
    w.BeginChunk("SCPT");
    std::vector<Label> records = SlotList(w, scripts);
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].absent) continue;
        w.Bind(records[i]);
        w.StringRef(scripts[i].name);
        w.U32(scripts[i].codeIndex);
    }
    w.EndChunk();
}

}  // namespace datafile
