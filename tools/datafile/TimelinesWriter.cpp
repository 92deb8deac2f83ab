#include "tools/datafile/TimelinesWriter.h"

#include <stdexcept>

#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteTimelines(DataFileWriter& w, const std::vector<TimelineDef>& timelines) {
    w.BeginChunk("TMLN");
    std::vector<Label> records = SlotList(w, timelines);
    for (size_t i = 0; i < timelines.size(); ++i) {
        const TimelineDef& t = timelines[i];
        if (t.absent) continue;
        for (size_t m = 1; m < t.moments.size(); ++m)
            if (t.moments[m].time < t.moments[m - 1].time)
                throw std::invalid_argument("timeline moments must be in time order");
        w.Bind(records[i]);
        w.StringRef(t.name);
        w.U32(static_cast<uint32_t>(t.moments.size()));
        std::vector<Label> events;
        for (const MomentDef& m : t.moments) {
            w.I32(m.time);
            events.push_back(w.NewLabel());
            if (m.codeIndex < 0) w.NullRef(); else w.LabelRef(events.back());
        }
        for (size_t m = 0; m < t.moments.size(); ++m) {
            if (t.moments[m].codeIndex < 0) continue;
            w.Bind(events[m]);
            WriteActionList(w, t.moments[m].codeIndex);
        }
    }
    w.EndChunk();
}

}  // namespace datafile
