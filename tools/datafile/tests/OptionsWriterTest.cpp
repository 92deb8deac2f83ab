#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/OptionsWriter.h"
#include "tools/datafile/tests/ChunkBytes.h"
#include "tools/datafile/tests/ResourceGolden.h"

using datafile::DataFileWriter;
using datafile::OptionsDef;
using datafile_test::Golden;
using datafile_test::WordAt;

namespace {

std::vector<uint8_t> Write(const OptionsDef& o) {
    DataFileWriter w;
    datafile::WriteOptions(w, o);
    return w.Finish();
}

}  // namespace

// Flags layout, two constants. OPTN payload at 16 (80 bytes), STRG at 96, texts at 128
// "@@SleepMargin", 146 "5", 152 "VersionMajor", 169 "1".
TEST(OptionsWriter, FlagsLayoutMatchesHandComputedBytes) {
    OptionsDef o;
    o.flags = (1ull << 4) | (1ull << 9) | (1ull << 28);
    o.colourDepth = 2;
    o.resolution = 3;
    o.frequency = 1;
    o.constants = {{"@@SleepMargin", "5"}, {"VersionMajor", "1"}};

    Golden g;
    g.Tag("FORM").U32(163);
    g.Tag("OPTN").U32(80);
    g.Raw({0xFF, 0xFF, 0xFF, 0xFF});  // 0 marker
    g.U32(2);                         // 4 layout version
    g.U32(0x10000210).U32(0);         // 8 flags
    g.U32(100);                       // 16 legacy value A
    g.U32(0x00FFFFFF);                // 20 window colour
    g.U32(2).U32(3).U32(1);           // 24 depth, resolution, frequency
    g.U32(0).U32(0);                  // 36 legacy values B, C
    g.Zeros(8);                       // 44
    g.U32(0);                         // 52 no legacy text
    g.U32(255);                       // 56 legacy switch D
    g.U32(2);                         // 60 constant count
    g.U32(128).U32(146).U32(152).U32(169);
    g.Tag("STRG").U32(67);
    g.U32(4).U32(124).U32(142).U32(148).U32(165);
    g.U32(13).Text("@@SleepMargin");
    g.U32(1).Text("5");
    g.U32(12).Text("VersionMajor");
    g.U32(1).Text("1");
    ASSERT_EQ(g.Size(), 171u);
    EXPECT_EQ(Write(o), g.Bytes());
}

// Each switch of the legacy layout is its own word; values sit between them.
TEST(OptionsWriter, LegacyLayoutPutsEachSwitchInItsWord) {
    struct Case {
        unsigned bit;
        uint32_t at;  // payload offset of the switch's word
    };
    const Case cases[] = {{0, 0},    {1, 4},    {2, 8},    {3, 12},   {4, 16},   {5, 24},
                          {6, 28},   {7, 36},   {8, 52},   {9, 60},   {10, 64},  {14, 80},
                          {15, 88},  {16, 92},  {17, 108}, {18, 116}, {20, 124}, {21, 128},
                          {22, 132}, {23, 136}};
    const size_t payload = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit);
        OptionsDef o;
        o.legacyLayout = true;
        o.flags = 1ull << c.bit;
        std::vector<uint8_t> file = Write(o);
        for (uint32_t at : {0u, 4u, 8u, 16u, 60u, 88u, 128u, 136u}) {
            EXPECT_EQ(WordAt(file, payload + at), at == c.at ? 1u : 0u) << "word " << at;
        }
        EXPECT_EQ(WordAt(file, payload + c.at), 1u);
    }
    OptionsDef o;
    o.legacyLayout = true;
    o.legacyValueA = 7;
    o.windowColour = 0x123456;
    o.resolution = 4;
    o.legacySwitchD = 9;
    o.constants = {{"a", "b"}};
    std::vector<uint8_t> file = Write(o);
    EXPECT_EQ(WordAt(file, 12), 152u);  // payload length: 144 + one entry
    EXPECT_EQ(WordAt(file, payload + 20), 7u);
    EXPECT_EQ(WordAt(file, payload + 32), 0x123456u);
    EXPECT_EQ(WordAt(file, payload + 44), 4u);
    EXPECT_EQ(WordAt(file, payload + 104), 0u);  // no legacy text
    EXPECT_EQ(WordAt(file, payload + 112), 9u);
    EXPECT_EQ(WordAt(file, payload + 140), 1u);
}
