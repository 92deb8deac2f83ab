#include "tools/datafile/ShadersWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteShaders(DataFileWriter& w, const std::vector<ShaderDef>& shaders) {
    w.BeginChunk("SHDR");
    std::vector<Label> records = SlotList(w, shaders);
    for (size_t i = 0; i < shaders.size(); ++i) {
        const ShaderDef& s = shaders[i];
        if (s.absent) continue;
        const bool extended = s.extensionVersion >= 0;
        w.Bind(records[i]);
        w.StringRef(s.name);
        w.U32((s.type & 0x7FFFFFFFu) | (extended ? 0x80000000u : 0u));
        TextRef(w, s.vertexSource);    // word 2
        TextRef(w, s.fragmentSource);  // word 3
        w.Zeros(6 * 4);                // words 4..9
        w.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& a : s.attributes) w.StringRef(a);
        if (!extended) continue;
        w.I32(s.extensionVersion);
        if (s.extensionVersion >= 1) w.Zeros(8 * 4);  // four (offset, length) pairs
        if (s.extensionVersion >= 2) w.Zeros(4 * 4);
    }
    w.EndChunk();
}

}  // namespace datafile
