// BGND chunk: backgrounds, which in newer data files also carry the tile sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

struct TileSetDef {
    uint32_t version = 0;  // the engine reads the tile words only when this is above 1
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0;
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint32_t extra1 = 0, extra2 = 0;  // kept for the tile maps
    std::vector<uint32_t> tiles;      // tileCount * framesPerTile tile indexes
};

struct BackgroundDef {
    bool absent = false;  // a slot without a background (offset 0)
    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t entry = -1;  // the image: index into the TPAG labels; -1 none, a background of no size
    TileSetDef tileSet;
};

// Every record has all sixteen words, then its tile data. Throws std::invalid_argument when
// the tile data does not match the counts or an entry index is outside the list.
void WriteBackgrounds(DataFileWriter& w, const std::vector<BackgroundDef>& backgrounds,
                      const std::vector<Label>& pageEntries);

}  // namespace datafile
