#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"
#include "tools/datafile/tests/WorldChunkCheck.h"

namespace datafile {
namespace {

using datafile_test::CheckedChunk;
using datafile_test::CheckedText;
using datafile_test::CheckedWord;
using datafile_test::ChunkSpan;
using datafile_test::Golden;

// Two stand-in texture-page entries of 22 bytes in a chunk of their own, at 16 and 38.
std::vector<Label> StandInEntries(DataFileWriter& w) {
    std::vector<Label> entries = {w.NewLabel(), w.NewLabel()};
    w.BeginChunk("TPAG");
    for (Label e : entries) {
        w.Bind(e);
        w.Zeros(22);
    }
    w.EndChunk();
    return entries;
}

std::vector<uint8_t> Write(const std::vector<SpriteDef>& sprites, bool layerRuntime) {
    DataFileWriter w;
    std::vector<Label> entries = StandInEntries(w);
    WriteSprites(w, sprites, entries, layerRuntime);
    return w.Finish();
}

uint32_t RecordOf(const std::vector<uint8_t>& file, uint32_t slot) {
    return CheckedWord(file, CheckedChunk(file, "SPRT").begin + 4 + 4 * slot);
}

TEST(SpritesWriter, MatchesHandWorkedBytes) {
    SpriteDef plain;
    plain.name = "sA";
    plain.width = 10;
    plain.height = 3;
    plain.bboxLeft = 1;
    plain.bboxRight = 8;
    plain.bboxBottom = 2;
    plain.collisionKind = 1;
    plain.xOrigin = 5;
    plain.yOrigin = 1;
    plain.frames = {1, 0};
    std::vector<uint8_t> mask(30, 0);
    mask[0] = mask[9] = 1;                          // row 0: the two ends
    for (int x = 1; x <= 8; ++x) mask[10 + x] = 1;  // row 1: between them
    plain.masks = {mask};
    SpriteDef gap;
    gap.absent = true;
    SpriteDef extended;
    extended.name = "sB";
    extended.extended = true;
    extended.playbackSpeed = 15.0f;
    extended.playbackSpeedType = 1;
    extended.frames = {-1};

    Golden g;
    g.Tag("FORM").U32(278);
    g.Tag("TPAG").U32(44).Zeros(44);
    g.Tag("SPRT").U32(184);
    g.U32(3).U32(84).U32(0).U32(164);
    // 84: plain record, frame count 2
    g.U32(276).U32(10).U32(3).U32(1).U32(8).U32(2).U32(0);
    g.U32(1).U32(0).U32(1).U32(0).U32(1).U32(5).U32(1).U32(2);
    g.U32(38).U32(16);                                   // 144: frames -> entries 1, 0
    g.U32(1).Raw({0x80, 0x40, 0x7F, 0x80, 0x00, 0x00});  // 152: one packed mask
    g.Zeros(2);                                          // 162: to a word boundary
    // 164: extended bitmap record in the layer runtime
    g.U32(283).U32(1).U32(1).U32(0).U32(0).U32(0).U32(0);
    g.U32(1).U32(0).U32(1).U32(0).U32(0).U32(0).U32(0).I32(-1);
    g.U32(1).U32(0).U32(0x41700000).U32(1);              // 224: version, kind, speed 15, type
    g.U32(1).U32(0).U32(0);                              // 240: frame count, no entry, no masks
    g.Tag("STRG").U32(26);
    g.U32(2).U32(272).U32(279).U32(2).Text("sA").U32(2).Text("sB");
    EXPECT_EQ(Write({plain, gap, extended}, true), g.Bytes());
}

// Where the bitmap payload starts and whether it opens with its own frame count.
TEST(SpritesWriter, BitmapPayloadFollowsTheRecordKindAndRuntime) {
    struct Case {
        const char* what;
        bool extended;
        bool layerRuntime;
        size_t frames;
        uint32_t frameCountAt;  // 0: no frame count word in the payload
        uint32_t masksAt;       // the mask count word
    };
    const Case cases[] = {
        {"plain, legacy", false, false, 2, 0, 68},
        {"plain, legacy, no frames", false, false, 0, 0, 60},
        {"plain, layer runtime", false, true, 2, 0, 68},
        // the reader takes a count when the record's own count is 0
        {"plain, layer runtime, no frames", false, true, 0, 60, 64},
        {"extended, legacy", true, false, 0, 0, 68},
        {"extended, layer runtime", true, true, 2, 76, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteDef s;
        s.extended = c.extended;
        s.frames.assign(c.frames, 1);
        s.masks.assign(3, std::vector<uint8_t>(1, 1));
        const std::vector<uint8_t> file = Write({s}, c.layerRuntime);
        const uint32_t record = RecordOf(file, 0);
        EXPECT_EQ(CheckedWord(file, record + 56), c.extended ? 0xFFFFFFFFu : c.frames);
        if (c.frameCountAt != 0) {
            EXPECT_EQ(CheckedWord(file, record + c.frameCountAt), c.frames);
        }
        for (size_t i = 0; i < c.frames; ++i) {
            const uint32_t at = record + c.masksAt - 4 * static_cast<uint32_t>(c.frames - i);
            EXPECT_EQ(CheckedWord(file, at), 38u) << "frame " << i;
        }
        EXPECT_EQ(CheckedWord(file, record + c.masksAt), 3u);
        // three 1x1 masks, a byte each
        EXPECT_EQ(CheckedWord(file, record + c.masksAt + 4), 0x00808080u);
    }
}

TEST(SpritesWriter, VectorAndSkeletalPayloads) {
    SpriteDef vec;
    vec.kind = SpriteKind::Vector;
    vec.vectorVersion = 8;
    vec.vectorEntries = {1};
    vec.vectorData = {0xAA, 0xBB, 0xCC};
    SpriteDef onePage;
    onePage.kind = SpriteKind::Skeletal;
    onePage.skeletonVersion = 1;
    onePage.skeletonText = {'s', 'k'};
    onePage.atlasText = {'a'};
    onePage.pages = {{4, 8, {0x11, 0x22}}};
    SpriteDef pageTable = onePage;
    pageTable.skeletonVersion = 2;
    pageTable.pages = {{4, 8, {0x11}}, {16, 2, {}}};

    struct Case {
        const char* what;
        SpriteDef def;
        Golden payload;  // from +76 of the record (layer runtime)
    };
    Case cases[] = {
        {"vector", vec, Golden().U32(8).U32(1).U32(38).Raw({0xAA, 0xBB, 0xCC, 0})},
        {"skeleton with one page", onePage,
         Golden().U32(1).U32(2).U32(1).U32(2).U32(4).U32(8)
             .Raw({'s', 'k', 'a', 0x11, 0x22, 0, 0, 0})},
        {"skeleton with a page table", pageTable,
         Golden().U32(2).U32(2).U32(1).U32(2).Raw({'s', 'k', 'a'}).U32(4).U32(8).U32(1).Raw({0x11})
             .U32(16).U32(2).U32(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = Write({c.def}, true);
        const ChunkSpan chunk = CheckedChunk(file, "SPRT");
        const uint32_t record = RecordOf(file, 0);
        EXPECT_EQ(CheckedWord(file, record + 56), 0xFFFFFFFFu) << "always the extended record";
        EXPECT_EQ(CheckedWord(file, record + 64), static_cast<uint32_t>(c.def.kind));
        ASSERT_EQ(chunk.end, record + 76 + c.payload.Size());
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + record + 76, file.begin() + chunk.end),
                  c.payload.Bytes());
    }
}

TEST(SpritesWriter, RefusesWhatTheLayoutCannotHoldAndWritesNothing) {
    struct Case {
        const char* what;
        SpriteDef def;
        bool layerRuntime;
    };
    std::vector<Case> cases(5);
    cases[0] = {"frame past the entries", {}, true};
    cases[0].def.frames = {2};
    cases[1] = {"mask of the wrong size", {}, true};
    cases[1].def.width = 3;
    cases[1].def.masks = {std::vector<uint8_t>(2)};
    cases[2] = {"extended bitmap frames outside the layer runtime", {}, false};
    cases[2].def.extended = true;
    cases[2].def.frames = {0};
    cases[3] = {"vector entries before version 8", {}, true};
    cases[3].def.kind = SpriteKind::Vector;
    cases[3].def.vectorVersion = 7;
    cases[3].def.vectorEntries = {0};
    cases[4] = {"one-page skeleton without its page", {}, true};
    cases[4].def.kind = SpriteKind::Skeletal;
    cases[4].def.skeletonVersion = 0;

    DataFileWriter fresh;
    const std::vector<uint8_t> empty = fresh.Finish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFileWriter w;
        SpriteDef good;
        good.name = "ok";
        EXPECT_THROW(WriteSprites(w, {good, c.def}, {w.NewLabel(), w.NewLabel()}, c.layerRuntime),
                     std::invalid_argument);
        EXPECT_EQ(w.Finish(), empty);
    }
}

TEST(SpritesWriter, EveryOffsetLeadsInsideTheFile) {
    std::vector<SpriteDef> sprites(5);
    sprites[0].name = "first";
    sprites[0].width = 17;
    sprites[0].height = 5;
    sprites[0].frames = {0, 1, -1, 1};
    sprites[0].masks.assign(3, std::vector<uint8_t>(85, 1));  // 45 packed bytes
    sprites[1].absent = true;
    sprites[2].name = "second";
    sprites[2].extended = true;
    sprites[2].frames = {1};
    sprites[3].kind = SpriteKind::Skeletal;
    sprites[3].skeletonText = {'x'};
    sprites[4].name = "last";
    sprites[4].kind = SpriteKind::Vector;
    sprites[4].vectorData.assign(5, 0);

    const std::vector<uint8_t> file = Write(sprites, true);
    const ChunkSpan pages = CheckedChunk(file, "TPAG");
    const ChunkSpan chunk = CheckedChunk(file, "SPRT");
    ASSERT_EQ(CheckedWord(file, chunk.begin), sprites.size());
    for (uint32_t i = 0; i < sprites.size(); ++i) {
        SCOPED_TRACE(i);
        const uint32_t record = RecordOf(file, i);
        if (sprites[i].absent) {
            EXPECT_EQ(record, 0u);
            continue;
        }
        ASSERT_TRUE(chunk.Contains(record, 76));
        EXPECT_EQ(record % 4, 0u) << "records start on a word";
        const uint32_t name = CheckedWord(file, record);
        if (sprites[i].name.empty()) {
            EXPECT_EQ(name, 0u);
        } else {
            EXPECT_EQ(CheckedText(file, name), sprites[i].name);
        }
    }
    // The plain record's frames point into the entry chunk, or are 0.
    const uint32_t first = RecordOf(file, 0);
    for (uint32_t f = 0; f < 4; ++f) {
        const uint32_t entry = CheckedWord(file, first + 60 + 4 * f);
        if (sprites[0].frames[f] < 0) {
            EXPECT_EQ(entry, 0u);
        } else {
            EXPECT_TRUE(pages.Contains(entry, 22)) << "frame " << f;
        }
    }
    // Three packed masks of 5 rows of 3 bytes end the payload, padded to a word.
    EXPECT_EQ(CheckedWord(file, first + 76), 3u);
    EXPECT_EQ(RecordOf(file, 2), first + 80 + 48);
}

}  // namespace
}  // namespace datafile
