#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/tests/ChunkBytes.h"
#include "tools/datafile/tests/ResourceGolden.h"

using datafile::DataFileWriter;
using datafile::HeaderDef;
using datafile_test::Golden;
using datafile_test::WordAt;

// Version 14 header with two rooms in the order list; offsets worked out by hand:
// GEN8 payload at 16 (184 bytes), STRG at 200, texts at 228 "Default", 240 "Demo",
// 249 "Demo Game".
TEST(HeaderWriter, Version14MatchesHandComputedBytes) {
    HeaderDef h;
    h.version = 14;
    h.configName = "Default";
    h.lastInstanceId = 100005;
    h.lastTileId = 10000002;
    h.gameId = 0x12345678;
    for (int i = 0; i < 16; ++i) h.guid[i] = static_cast<uint8_t>(i + 1);
    h.projectName = "Demo";
    h.major = 2;
    h.windowWidth = 1280;
    h.windowHeight = 720;
    h.flags = 0x8001;
    h.displayName = "Demo Game";
    h.optionMaskA = 0x0102030405060708ull;
    h.optionMaskB = UINT64_MAX;
    h.steamAppId = 480;
    h.debuggerPort = 6502;
    h.roomOrder = {0, 2};
    h.frameRate = 60.0f;
    DataFileWriter w;
    datafile::WriteHeader(w, h);
    std::vector<uint8_t> file = w.Finish();

    Golden g;
    g.Tag("FORM").U32(251);
    g.Tag("GEN8").U32(184);
    g.Raw({0x00, 0x0E}).Zeros(6);
    g.U32(228);                     // 8 config name
    g.U32(0x000186A5);              // 12 last instance id
    g.U32(0x00989682);              // 16 last tile id
    g.U32(0x12345678);              // 20 game id
    g.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});  // 24 GUID
    g.U32(240);                     // 40 project name
    g.U32(2);                       // 44 version-2 word
    g.Zeros(12);                    // 48
    g.U32(0x500).U32(0x2D0);        // 60 width, 64 height
    g.U32(0x8001);                  // 68 flags
    g.Zeros(28);                    // 72
    g.U32(249);                     // 100 display name
    g.Raw({8, 7, 6, 5, 4, 3, 2, 1});  // 104 mask A
    g.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // 112 mask B
    g.U32(0x1E0);                   // 120 Steam id
    g.U32(0x1966);                  // 124 debugger port
    g.U32(2).U32(0).U32(2);         // 128 room order
    g.Zeros(40);                    // 140
    g.Raw({0x00, 0x00, 0x70, 0x42});  // 180 frame rate 60.0f
    g.Tag("STRG").U32(51);
    g.U32(3).U32(224).U32(236).U32(245);
    g.U32(7).Text("Default");
    g.U32(4).Text("Demo");
    g.U32(9).Text("Demo Game");
    ASSERT_EQ(g.Size(), 259u);
    EXPECT_EQ(file, g.Bytes());
}

// The room-order count moves with the version; fields a version lacks are not written.
TEST(HeaderWriter, RoomOrderSitsWhereTheVersionPutsIt) {
    struct Case {
        uint8_t version;
        uint32_t countAt;
    };
    const Case cases[] = {{7, 36}, {8, 100}, {9, 100}, {10, 104}, {11, 112},
                          {12, 120}, {13, 124}, {14, 128}, {17, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version));
        HeaderDef h;
        h.version = c.version;
        h.roomOrder = {5, 3, 4};
        DataFileWriter w;
        datafile::WriteHeader(w, h);
        std::vector<uint8_t> file = w.Finish();
        const size_t payload = 16;
        EXPECT_EQ(file[payload + 1], c.version);
        EXPECT_EQ(WordAt(file, payload + c.countAt), 3u);
        EXPECT_EQ(WordAt(file, payload + c.countAt + 4), 5u);
        EXPECT_EQ(WordAt(file, payload + c.countAt + 12), 4u);
        // Version 14 adds 40 reserved bytes and the frame rate after the list.
        const uint32_t length = c.countAt + 16 + (c.version >= 14 ? 44 : 0);
        EXPECT_EQ(WordAt(file, 12), length);
    }
}

// The engine reads the words at 40 and 44 whatever the version, so an old header with a
// short room list is padded to 48 bytes.
TEST(HeaderWriter, OldHeaderWithoutRoomsStillHoldsTheWordsReadAt40And44) {
    HeaderDef h;
    h.version = 6;
    DataFileWriter w;
    datafile::WriteHeader(w, h);
    std::vector<uint8_t> file = w.Finish();
    EXPECT_EQ(WordAt(file, 12), 48u);
    EXPECT_EQ(WordAt(file, 16 + 36), 0u);
}
