// FONT chunk: font records with their glyphs; each font's glyph atlas is a TPAG entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

struct KerningPairDef {
    uint16_t other = 0;
    int16_t amount = 0;
};

struct GlyphDef {
    uint16_t character = 0;
    int16_t x = 0, y = 0, w = 0, h = 0;  // cell on the font's page entry
    int16_t shift = 0;                   // pen advance
    int16_t offset = 0;                  // pen to cell's left edge
    std::vector<KerningPairDef> kerning;
};

struct FontDef {
    bool absent = false;  // a slot without a font (offset 0)
    std::string name;
    std::string faceName;
    float size = 12.0f;  // fractional sizes need format version 17 or later
    bool bold = false;
    bool italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;         // 0 keeps the engine's default
    uint8_t antialias = 0;       // level; stored plus one
    uint32_t last = 128;
    int32_t entry = -1;          // the glyph atlas: index into the TPAG labels, -1 none
    float xScale = 1.0f;
    float yScale = 1.0f;
    int32_t ascenderOffset = 0;  // written from format version 17 on
    std::vector<GlyphDef> glyphs;  // ascending by character
};

// Writes the chunk for the header's format version byte. Throws std::invalid_argument for
// values the record cannot hold.
void WriteFonts(DataFileWriter& w, const std::vector<FontDef>& fonts, const std::vector<Label>& pageEntries,
                uint8_t formatVersion);

}  // namespace datafile
