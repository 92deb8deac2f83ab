#include "tools/datafile/PathsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WritePaths(DataFileWriter& out, const std::vector<PathDef>& paths) {
    out.BeginChunk("PATH");
    std::vector<Label> records = SlotList(out, paths);
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathDef& path = paths[i];
        if (path.absent) continue;
        out.Bind(records[i]);
        TextRef(out, path.name);
        out.I32(path.kind);
        out.U32(path.closed ? 1 : 0);
        out.I32(path.precision);
        out.U32(static_cast<uint32_t>(path.points.size()));
        for (const PathPointDef& p : path.points) {
            out.F32(p.x);
            out.F32(p.y);
            out.F32(p.speed);
        }
    }
    out.EndChunk();
}

}  // namespace datafile
