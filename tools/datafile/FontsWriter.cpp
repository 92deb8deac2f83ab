#include "tools/datafile/FontsWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

// Whole sizes are plain integers; from version 17 a fractional size is its float with
// the sign bit set, which keeps it apart from the integers.
uint32_t SizeWord(float size, uint8_t formatVersion) {
    if (!std::isfinite(size) || size < 0.0f) throw std::invalid_argument("font size must be 0 or more");
    if (size == std::floor(size) && size < 2147483648.0f) return static_cast<uint32_t>(static_cast<int32_t>(size));
    if (formatVersion < 17) throw std::invalid_argument("fractional font sizes need format version 17");
    uint32_t bits;
    std::memcpy(&bits, &size, 4);
    return bits | 0x80000000u;
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void WriteFontRecord(DataFileWriter& w, const FontDef& f, const std::vector<Label>& pageEntries,
                     uint8_t formatVersion) {
    if (f.antialias == 0xFF) throw std::invalid_argument("antialias level must be below 255");
    // The engine looks glyphs up by binary search, so they go out sorted.
    std::vector<const GlyphDef*> glyphs;
    for (const GlyphDef& g : f.glyphs) glyphs.push_back(&g);
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const GlyphDef* a, const GlyphDef* b) { return a->character < b->character; });

    w.StringRef(f.name);
    w.StringRef(f.faceName);
    w.U32(SizeWord(f.size, formatVersion));
    w.U32(f.bold ? 1 : 0);
    w.U32(f.italic ? 1 : 0);
    w.U32(uint32_t{f.first} | uint32_t{f.charset} << 16 | uint32_t(f.antialias + 1) << 24);
    w.U32(f.last);
    PageEntryRef(w, pageEntries, f.entry);
    w.U32(FloatBits(f.xScale));
    w.U32(FloatBits(f.yScale));
    if (formatVersion >= 17) w.I32(f.ascenderOffset);
    std::vector<Label> records = w.OffsetList(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphDef& g = *glyphs[i];
        if (g.kerning.size() > 0x7FFF) throw std::invalid_argument("too many kerning pairs");
        w.Bind(records[i]);
        w.U16(g.character);
        for (int16_t v : {g.x, g.y, g.w, g.h, g.shift, g.offset}) w.I16(v);
        w.I16(static_cast<int16_t>(g.kerning.size()));
        for (const KerningPairDef& k : g.kerning) {
            w.U16(k.other);
            w.I16(k.amount);
        }
    }
}

}  // namespace

void WriteFonts(DataFileWriter& w, const std::vector<FontDef>& fonts, const std::vector<Label>& pageEntries,
                uint8_t formatVersion) {
    w.BeginChunk("FONT");
    std::vector<Label> records = SlotList(w, fonts);
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i].absent) continue;
        w.Bind(records[i]);
        WriteFontRecord(w, fonts[i], pageEntries, formatVersion);
    }
    w.EndChunk();
}

}  // namespace datafile
