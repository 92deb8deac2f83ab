#include "tools/datafile/FontsWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"

namespace datafile {
namespace {

using datafile_test::Golden;

// An empty slot, then a font whose glyphs arrive out of order (they go out sorted).
std::vector<FontDef> SampleFonts(float size) {
    FontDef empty;
    empty.absent = true;
    FontDef f;
    f.name = "f";
    f.faceName = "F";
    f.size = size;
    f.bold = true;
    f.first = 32;
    f.charset = 1;
    f.antialias = 2;
    f.last = 127;
    f.entry = 0;
    f.yScale = 2.0f;
    f.ascenderOffset = -2;
    f.glyphs = {{66, 10, 20, 30, 40, 50, 0, {{65, -1}}}, {65, 1, 2, 3, 4, 5, -1, {}}};
    return {empty, f};
}

Golden AtlasChunk() {
    Golden g;
    g.Tag("FORM").U32(0);  // patched by the caller
    g.Tag("TPAG").U32(30).U32(1).U32(24);
    g.I16(0).I16(0).I16(64).I16(32).I16(0).I16(0).I16(64).I16(32).I16(64).I16(32).I16(0);
    return g;
}

std::vector<uint8_t> WithFormLength(std::vector<uint8_t> bytes, uint32_t length) {
    std::memcpy(&bytes[4], &length, 4);
    return bytes;
}

TEST(FontsTest, GoldenBytesVersion17) {
    DataFileWriter w;
    std::vector<Label> atlas = WriteTexturePageEntries(w, {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}});
    WriteFonts(w, SampleFonts(12.5f), atlas, 17);

    Golden g = AtlasChunk();
    EXPECT_EQ(g.Size(), 46u);
    g.Tag("FONT").U32(104);
    g.U32(2).U32(0).U32(66);
    g.U32(182).U32(188).U32(0xC1480000).U32(1).U32(0).U32(0x03010020).U32(127).U32(24);
    g.U32(0x3F800000).U32(0x40000000).I32(-2);
    g.U32(2).U32(122).U32(138);
    EXPECT_EQ(g.Size(), 122u);
    g.U16(65).I16(1).I16(2).I16(3).I16(4).I16(5).I16(-1).I16(0);
    g.U16(66).I16(10).I16(20).I16(30).I16(40).I16(50).I16(0).I16(1).U16(65).I16(-1);
    EXPECT_EQ(g.Size(), 158u);
    g.Tag("STRG").U32(24).U32(2).U32(178).U32(184).U32(1).Text("f").U32(1).Text("F");
    EXPECT_EQ(w.Finish(), WithFormLength(g.Bytes(), 182));
}

// Before version 17 there is no ascender word and the glyph count comes right after the scales.
TEST(FontsTest, GoldenBytesVersion16) {
    DataFileWriter w;
    std::vector<Label> atlas = WriteTexturePageEntries(w, {{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0}});
    WriteFonts(w, SampleFonts(12.0f), atlas, 16);

    Golden g = AtlasChunk();
    g.Tag("FONT").U32(100);
    g.U32(2).U32(0).U32(66);
    g.U32(178).U32(184).U32(12).U32(1).U32(0).U32(0x03010020).U32(127).U32(24);
    g.U32(0x3F800000).U32(0x40000000);
    g.U32(2).U32(118).U32(134);
    EXPECT_EQ(g.Size(), 118u);
    g.U16(65).I16(1).I16(2).I16(3).I16(4).I16(5).I16(-1).I16(0);
    g.U16(66).I16(10).I16(20).I16(30).I16(40).I16(50).I16(0).I16(1).U16(65).I16(-1);
    EXPECT_EQ(g.Size(), 154u);
    g.Tag("STRG").U32(24).U32(2).U32(174).U32(180).U32(1).Text("f").U32(1).Text("F");
    EXPECT_EQ(w.Finish(), WithFormLength(g.Bytes(), 178));
}

TEST(FontsTest, SizeWordByVersion) {
    const struct {
        uint8_t version;
        float size;
        uint32_t word;  // 0 with throws
        bool throws;
    } cases[] = {
        {17, 12.0f, 12, false},           {17, 12.5f, 0xC1480000, false}, {17, 0.0f, 0, false},
        {16, 12.0f, 12, false},           {16, 12.5f, 0, true},           {17, -1.0f, 0, true},
        {17, 0.25f, 0xBE800000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " size " << c.size);
        FontDef f;
        f.size = c.size;
        DataFileWriter w;
        if (c.throws) {
            EXPECT_THROW(WriteFonts(w, {f}, {}, c.version), std::invalid_argument);
            continue;
        }
        WriteFonts(w, {f}, {}, c.version);
        std::vector<uint8_t> file = w.Finish();
        // FORM header 8, chunk header 8, count and one offset 8, then name and face words.
        uint32_t word;
        std::memcpy(&word, &file[32], 4);
        EXPECT_EQ(word, c.word);
    }
}

TEST(FontsTest, NoAtlasWritesAZeroEntryOffset) {
    DataFileWriter w;
    WriteFonts(w, {FontDef{}}, {}, 17);
    std::vector<uint8_t> file = w.Finish();
    uint32_t entry;
    std::memcpy(&entry, &file[24 + 7 * 4], 4);
    EXPECT_EQ(entry, 0u);
}

}  // namespace
}  // namespace datafile
