#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"
#include "tools/datafile/tests/WorldChunkCheck.h"

namespace datafile {
namespace {

using datafile_test::CheckedChunk;
using datafile_test::CheckedText;
using datafile_test::CheckedWord;
using datafile_test::ChunkSpan;
using datafile_test::Golden;

std::vector<uint8_t> Write(const std::vector<RoomDef>& rooms, uint8_t version) {
    DataFileWriter w;
    WriteRooms(w, rooms, version);
    return w.Finish();
}

// One room with a record of every kind: a background, an instance, and one layer of each
// type (instances, tilemap, assets with a tile and a sprite, background).
RoomDef FullRoom() {
    RoomDef r;
    r.name = "rA";
    r.width = 320;
    r.height = 240;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x00112233;
    r.showColour = false;
    r.creationCode = 4;
    r.viewsEnabled = true;
    r.keepDisplayBuffer = true;
    r.generation = 2;
    RoomBackgroundDef bg;
    bg.visible = true;
    bg.index = 3;
    bg.x = 8;
    bg.y = -8;
    bg.htiled = true;
    bg.hspeed = 2;
    bg.stretch = true;
    r.backgrounds = {bg};
    RoomInstanceDef inst;
    inst.x = 16;
    inst.y = 32;
    inst.object = 5;
    inst.id = 100001;
    inst.xscale = 2.0f;
    inst.colour = 0x80FFFFFF;
    inst.rotation = 90.0f;
    inst.preCreateCode = 6;
    r.instances = {inst};

    RoomLayerDef instances;
    instances.name = "Ins";
    instances.id = 7;
    instances.type = static_cast<int32_t>(LayerType::Instances);
    instances.depth = 100;
    instances.instanceIds = {100001};
    RoomLayerDef tilemap;
    tilemap.name = "Map";
    tilemap.id = 8;
    tilemap.type = static_cast<int32_t>(LayerType::Tilemap);
    tilemap.depth = 200;
    tilemap.x = 0.5f;
    tilemap.visible = false;
    tilemap.tileSet = 2;
    tilemap.widthCells = 2;
    tilemap.heightCells = 1;
    tilemap.cells = {1, 0x10000003};
    RoomLayerDef assets;
    assets.id = 9;
    assets.type = static_cast<int32_t>(LayerType::Assets);
    assets.depth = 300;
    assets.tiles = {RoomTileDef{1, 2, 3, 4, 5, 6, 7, 8, 9, 1.0f, 1.0f, 0xFFFFFFFF}};
    RoomLayerSpriteDef sprite;
    sprite.name = "spr";
    sprite.sprite = 4;
    sprite.x = 10;
    sprite.y = 20;
    sprite.yscale = -1.0f;
    assets.sprites = {sprite};
    RoomLayerDef background;
    background.name = "Bg";
    background.id = 10;
    background.type = static_cast<int32_t>(LayerType::Background);
    background.depth = 400;
    background.background.sprite = 6;
    background.background.htiled = true;
    background.background.vtiled = true;
    background.background.colour = 0xFF0000FF;
    r.layers = {instances, tilemap, assets, background};
    return r;
}

TEST(RoomsWriter, MatchesHandWorkedBytes) {
    RoomDef gap;
    gap.absent = true;

    Golden g;
    g.Tag("FORM").U32(642);
    g.Tag("ROOM").U32(564);
    g.U32(2).U32(28).U32(0);
    // 28: the room record; flags: views, keep the display buffer, generation 2
    g.U32(616).U32(0).U32(320).U32(240).U32(60).U32(1).U32(0x00112233).U32(0).I32(4);
    g.U32(0x00020005).U32(120).U32(168).U32(172).U32(228);
    g.U32(0).Zeros(16).U32(0).U32(0x41200000).U32(0x3DCCCCCD).U32(232);
    g.U32(1).U32(128);                                                           // 120
    g.U32(1).U32(0).U32(3).U32(8).I32(-8).U32(1).U32(0).U32(2).U32(0).U32(1);    // 128
    g.U32(0);                                                                    // 168: no views
    g.U32(1).U32(180);                                                           // 172
    g.U32(16).U32(32).U32(5).U32(100001).I32(-1).U32(0x40000000).U32(0x3F800000)
        .U32(0x3F800000).U32(0).U32(0x80FFFFFF).U32(0x42B40000).U32(6);         // 180
    g.U32(0);                                                                    // 228: no tiles
    g.U32(4).U32(252).U32(296).U32(352).U32(504);                                // 232: layers
    g.U32(623).U32(7).U32(2).U32(100).Zeros(16).U32(1);                          // 252
    g.U32(1).U32(100001);
    g.U32(631).U32(8).U32(4).U32(200).U32(0x3F000000).Zeros(12).U32(0);          // 296
    g.U32(2).U32(2).U32(1).U32(1).U32(0x10000003);
    g.U32(0).U32(9).U32(3).U32(300).Zeros(16).U32(1);                            // 352
    g.U32(396).U32(452);
    g.U32(1).U32(404);                                                           // 396
    g.U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7).U32(8).U32(9)
        .U32(0x3F800000).U32(0x3F800000).U32(0xFFFFFFFF);                        // 404
    g.U32(1).U32(460);                                                           // 452
    g.U32(639).U32(4).U32(10).U32(20).U32(0x3F800000).U32(0xBF800000).U32(0xFFFFFFFF)
        .U32(0x3F800000).U32(0).U32(0).U32(0);                                  // 460
    g.U32(647).U32(10).U32(1).U32(400).Zeros(16).U32(1);                         // 504
    g.U32(1).U32(0).U32(6).U32(1).U32(1).U32(0).U32(0xFF0000FF).U32(0).U32(0x3F800000).U32(0);
    g.Tag("STRG").U32(62);
    g.U32(5).U32(612).U32(619).U32(627).U32(635).U32(643);
    g.U32(2).Text("rA").U32(3).Text("Ins").U32(3).Text("Map").U32(3).Text("spr").U32(2).Text("Bg");
    EXPECT_EQ(Write({FullRoom(), gap}, 17), g.Bytes());
}

// Before version 6 the record ends after the tile list; from 6 on the layer field is 0
// unless the room has layers or a layout generation above 1.
TEST(RoomsWriter, RecordLengthFollowsTheFormatVersion) {
    struct Case {
        const char* what;
        uint8_t version;
        uint16_t generation;
        uint32_t recordSize;
        bool layerList;
    };
    const Case cases[] = {
        {"version 5", 5, 0, 56, false},
        {"version 6, legacy room", 6, 1, 92, false},
        {"version 6, generation 2 without layers", 6, 2, 92, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomDef r;
        r.generation = c.generation;
        const std::vector<uint8_t> file = Write({r}, c.version);
        const uint32_t record = CheckedWord(file, CheckedChunk(file, "ROOM").begin + 4);
        EXPECT_EQ(CheckedWord(file, record + 40), record + c.recordSize) << "backgrounds follow";
        EXPECT_EQ(CheckedWord(file, record + 36), uint32_t{c.generation} << 16);
        if (c.version >= 6) {
            const uint32_t layers = CheckedWord(file, record + 88);
            if (c.layerList) {
                EXPECT_EQ(CheckedWord(file, layers), 0u) << "an empty list";
            } else {
                EXPECT_EQ(layers, 0u);
            }
        }
    }
}

TEST(RoomsWriter, ALayerOfAnotherTypeHasNoTypeData) {
    RoomDef r;
    r.layers.resize(2);
    r.layers[0].type = 9;
    r.layers[0].instanceIds = {1, 2};  // ignored for this type
    const std::vector<uint8_t> file = Write({r}, 6);
    const uint32_t record = CheckedWord(file, CheckedChunk(file, "ROOM").begin + 4);
    const uint32_t list = CheckedWord(file, record + 88);
    EXPECT_EQ(CheckedWord(file, list + 8) - CheckedWord(file, list + 4), 36u);
}

TEST(RoomsWriter, RefusesWhatTheLayoutCannotHoldAndWritesNothing) {
    RoomDef layersTooEarly;
    layersTooEarly.layers.resize(1);
    RoomDef badTilemap;
    badTilemap.layers.resize(1);
    badTilemap.layers[0].type = static_cast<int32_t>(LayerType::Tilemap);
    badTilemap.layers[0].widthCells = 2;
    badTilemap.layers[0].heightCells = 2;
    badTilemap.layers[0].cells = {0, 0, 0};
    struct Case {
        const char* what;
        RoomDef def;
        uint8_t version;
    };
    const Case cases[] = {{"layers before version 6", layersTooEarly, 5},
                          {"tilemap cells not width * height", badTilemap, 17}};
    DataFileWriter fresh;
    const std::vector<uint8_t> empty = fresh.Finish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomDef good;
        good.name = "ok";
        DataFileWriter w;
        EXPECT_THROW(WriteRooms(w, {good, c.def}, c.version), std::invalid_argument);
        EXPECT_EQ(w.Finish(), empty);
    }
}

// A list at an offset: its count and records must lie in the chunk.
std::vector<uint32_t> ListIn(const std::vector<uint8_t>& file, const ChunkSpan& chunk,
                             uint32_t at, size_t count, uint32_t recordSize) {
    std::vector<uint32_t> records;
    EXPECT_TRUE(chunk.Contains(at, 4 + 4 * static_cast<uint32_t>(count)));
    EXPECT_EQ(CheckedWord(file, at), count);
    for (uint32_t i = 0; i < count; ++i) {
        records.push_back(CheckedWord(file, at + 4 + 4 * i));
        EXPECT_TRUE(chunk.Contains(records.back(), recordSize)) << "record " << i;
    }
    return records;
}

TEST(RoomsWriter, EveryOffsetLeadsToARecordInsideTheChunk) {
    std::vector<RoomDef> rooms(3);
    rooms[0] = FullRoom();
    rooms[0].views.resize(8);
    rooms[0].tiles.resize(3);
    rooms[1].absent = true;
    rooms[2].name = "rB";
    rooms[2].caption = "Second";
    rooms[2].instances.resize(5);

    const std::vector<uint8_t> file = Write(rooms, 17);
    const ChunkSpan chunk = CheckedChunk(file, "ROOM");
    ASSERT_EQ(CheckedWord(file, chunk.begin), rooms.size());
    for (uint32_t i = 0; i < rooms.size(); ++i) {
        SCOPED_TRACE(i);
        const RoomDef& def = rooms[i];
        const uint32_t record = CheckedWord(file, chunk.begin + 4 + 4 * i);
        if (def.absent) {
            EXPECT_EQ(record, 0u);
            continue;
        }
        ASSERT_TRUE(chunk.Contains(record, 92));
        EXPECT_EQ(CheckedText(file, CheckedWord(file, record)), def.name);
        if (!def.caption.empty()) {
            EXPECT_EQ(CheckedText(file, CheckedWord(file, record + 4)), def.caption);
        }
        ListIn(file, chunk, CheckedWord(file, record + 40), def.backgrounds.size(), 40);
        ListIn(file, chunk, CheckedWord(file, record + 44), def.views.size(), 56);
        ListIn(file, chunk, CheckedWord(file, record + 48), def.instances.size(), 48);
        ListIn(file, chunk, CheckedWord(file, record + 52), def.tiles.size(), 48);
        if (def.layers.empty()) continue;
        const std::vector<uint32_t> layers =
            ListIn(file, chunk, CheckedWord(file, record + 88), def.layers.size(), 36);
        for (size_t l = 0; l < layers.size(); ++l) {
            if (def.layers[l].type != static_cast<int32_t>(LayerType::Assets)) continue;
            ListIn(file, chunk, CheckedWord(file, layers[l] + 36), def.layers[l].tiles.size(), 48);
            for (uint32_t s : ListIn(file, chunk, CheckedWord(file, layers[l] + 40),
                                     def.layers[l].sprites.size(), 44)) {
                EXPECT_EQ(CheckedText(file, CheckedWord(file, s)), "spr");
            }
        }
    }
}

}  // namespace
}  // namespace datafile
