#include "tools/datafile/BackgroundsWriter.h"

#include <stdexcept>

#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteBackgrounds(DataFileWriter& w, const std::vector<BackgroundDef>& backgrounds,
                      const std::vector<Label>& pageEntries) {
    w.BeginChunk("BGND");
    std::vector<Label> records = SlotList(w, backgrounds);
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        const BackgroundDef& b = backgrounds[i];
        if (b.absent) continue;
        const TileSetDef& t = b.tileSet;
        if (t.tileCount < 0 || t.framesPerTile < 0 ||
            t.tiles.size() != static_cast<size_t>(t.tileCount) * static_cast<size_t>(t.framesPerTile))
            throw std::invalid_argument("tile data must hold tileCount * framesPerTile indexes");
        w.Bind(records[i]);
        w.StringRef(b.name);
        w.U32(b.transparent ? 1 : 0);
        w.U32(b.smooth ? 1 : 0);
        w.U32(b.preload ? 1 : 0);
        PageEntryRef(w, pageEntries, b.entry);
        w.U32(t.version);
        for (int32_t v : {t.tileWidth, t.tileHeight, t.borderX, t.borderY, t.columns, t.framesPerTile, t.tileCount})
            w.I32(v);
        w.U32(0);  // word 13, never read
        w.U32(t.extra1);
        w.U32(t.extra2);
        for (uint32_t tile : t.tiles) w.U32(tile);
    }
    w.EndChunk();
}

}  // namespace datafile
