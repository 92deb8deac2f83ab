// Path definitions and the PATH chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct PathPointDef {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;  // percent of the follower's path speed
};

struct PathDef {
    bool absent = false;  // a slot without a path (record offset 0)
    std::string name;     // empty: no name (offset 0)
    int32_t kind = 0;     // 0 straight, 1 smooth; stored as given
    bool closed = false;
    int32_t precision = 4;  // stored as given
    std::vector<PathPointDef> points;
};

void WritePaths(DataFileWriter& out, const std::vector<PathDef>& paths);

}  // namespace datafile
