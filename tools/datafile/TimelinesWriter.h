// TMLN chunk: timelines, each a list of moments whose events are code entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

struct MomentDef {
    int32_t time = 0;        // steps
    int32_t codeIndex = -1;  // CODE entry run at the moment; -1: an empty event (offset 0)
};

struct TimelineDef {
    bool absent = false;  // a slot without a timeline (offset 0)
    std::string name;
    std::vector<MomentDef> moments;  // ascending by time
};

// Each moment's event is an action list like an object event's. Throws
// std::invalid_argument for moments out of time order.
void WriteTimelines(DataFileWriter& w, const std::vector<TimelineDef>& timelines);

}  // namespace datafile
