#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/Files/Background/Background.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float Float(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

Bytes Game(const std::vector<datafile::RoomDef>& rooms, std::vector<int32_t> order = {0},
           uint8_t version = 14) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = version;
    header.projectName = "Rooms";
    header.roomOrder = std::move(order);
    datafile::WriteHeader(w, header);
    datafile::WriteRooms(w, rooms, version);
    return w.Finish();
}

// Room 0 carries a bit of everything, slot 1 is empty, room 2 is bare.
std::vector<datafile::RoomDef> SampleRooms(int32_t stretchedBackground) {
    std::vector<datafile::RoomDef> rooms(3);
    datafile::RoomDef& r = rooms[0];
    r.name = "rmHall";
    r.caption = "The Hall";
    r.width = 800;
    r.height = 600;
    r.speed = 45;
    r.persistent = true;
    r.colour = 0x00336699;
    r.showColour = false;
    r.creationCode = 12;
    r.viewsEnabled = true;
    r.clearWindowWithViews = true;
    r.keepDisplayBuffer = true;
    r.generation = 2;
    r.physicsEnabled = true;
    r.gravityX = -1.75f;
    r.gravityY = 9.9f;
    r.pixelsToMetres = 0.05f;
    datafile::RoomBackgroundDef b;
    b.visible = true;
    b.index = 3;
    b.x = -4;
    b.y = 7;
    b.htiled = true;
    b.hspeed = 2;
    b.vspeed = -1;
    datafile::RoomBackgroundDef stretched;
    stretched.foreground = true;
    stretched.vtiled = true;
    stretched.index = stretchedBackground;
    stretched.stretch = true;
    r.backgrounds = {b, stretched};
    datafile::RoomViewDef v;
    v.visible = true;
    v.xview = 10;
    v.yview = 20;
    v.wview = 320;
    v.hview = 240;
    v.xport = 1;
    v.yport = 2;
    v.wport = 640;
    v.hport = 480;
    v.hborder = 5;
    v.vborder = 6;
    v.hspeed = 7;
    v.vspeed = 8;
    v.object = 4;
    r.views = {v};
    datafile::RoomInstanceDef i1;
    i1.x = 16;
    i1.y = -32;
    i1.object = 2;
    i1.id = 100001;
    i1.creationCode = 5;
    i1.xscale = 2.0f;
    i1.yscale = -1.0f;
    i1.imageSpeed = 0.5f;
    i1.imageIndex = 3;
    i1.colour = 0x80FF0000;
    i1.rotation = 90.0f;
    i1.preCreateCode = 6;
    datafile::RoomInstanceDef i2;
    i2.object = -1;
    i2.id = 100002;
    r.instances = {i1, i2};
    datafile::RoomTileDef t;
    t.x = 64;
    t.y = 96;
    t.sprite = 1;
    t.width = 16;
    t.height = 16;
    t.depth = 1000000;
    t.id = 10000001;
    r.tiles = {t};
    datafile::RoomLayerDef l1;
    l1.name = "Instances";
    l1.instanceIds = {100001};
    datafile::RoomLayerDef l2;
    l2.name = "Backdrop";
    l2.type = static_cast<int32_t>(datafile::LayerType::Background);
    l2.depth = 100;
    r.layers = {l1, l2};
    rooms[1].absent = true;
    rooms[2].name = "rmEnd";
    return rooms;
}

class RoomTableTest : public testing::Test {
protected:
    void TearDown() override { Harness_Stop(); }
    void Start(const Bytes& image) {
        image_ = image;
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText();
    }
    Bytes image_;
};

TEST_F(RoomTableTest, RecordsReadBackFieldByField) {
    Background_Clear();
    const int32_t flat = Background_Add(0, 50);  // a width of 0 keeps the horizontal scale
    Start(Game(SampleRooms(flat)));

    ASSERT_EQ(Room_Count(), 3);
    EXPECT_TRUE(Room_Exists(0));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_EQ(Room_Get(1), nullptr);
    EXPECT_STREQ(Room_GetName(0), "rmHall");
    EXPECT_STREQ(Room_GetName(2), "rmEnd");
    for (int32_t index : {1, -1, 3}) EXPECT_STREQ(Room_GetName(index), "<undefined>") << index;

    const CRoom* r = Room_Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->caption, "The Hall");
    EXPECT_EQ(r->width, 800);
    EXPECT_EQ(r->height, 600);
    EXPECT_EQ(r->speed, 45);
    EXPECT_TRUE(r->persistent);
    EXPECT_EQ(r->backgroundColour, 0x00336699);
    EXPECT_FALSE(r->showBackgroundColour);
    EXPECT_EQ(r->creationCodeId, 12);
    EXPECT_TRUE(r->viewsEnabled);
    EXPECT_TRUE(r->clearWindowWithViews);
    EXPECT_FALSE(r->clearDisplayBuffer);
    EXPECT_EQ(r->layoutGeneration, 2);
    EXPECT_TRUE(r->physicsEnabled);
    EXPECT_EQ(r->gravityX, -1);  // truncated toward zero
    EXPECT_EQ(r->gravityY, 9);
    EXPECT_FLOAT_EQ(r->pixelsToMetres, 0.05f);

    const RoomBackground& b = r->backgrounds[0];
    EXPECT_TRUE(b.visible);
    EXPECT_FALSE(b.foreground);
    EXPECT_EQ(b.index, 3);
    EXPECT_EQ(b.x, -4.0f);
    EXPECT_EQ(b.y, 7.0f);
    EXPECT_TRUE(b.htiled);
    EXPECT_FALSE(b.vtiled);
    EXPECT_EQ(b.hspeed, 2.0f);
    EXPECT_EQ(b.vspeed, -1.0f);
    EXPECT_EQ(b.blend, 0xFFFFFF);
    EXPECT_EQ(b.alpha, 1.0f);
    const RoomBackground& s = r->backgrounds[1];
    EXPECT_TRUE(s.foreground);
    EXPECT_TRUE(s.vtiled);
    EXPECT_EQ(s.xscale, 1.0f);
    EXPECT_EQ(s.yscale, 12.0f);  // 600 / 50
    EXPECT_EQ(r->backgrounds[2].index, -1);

    const RoomView& v = r->views[0];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.xview, 10.0f);
    EXPECT_EQ(v.yview, 20.0f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hview, 240.0f);
    EXPECT_EQ(v.xport, 1);
    EXPECT_EQ(v.yport, 2);
    EXPECT_EQ(v.wport, 640);
    EXPECT_EQ(v.hport, 480);
    EXPECT_EQ(v.hborder, 5);
    EXPECT_EQ(v.vborder, 6);
    EXPECT_EQ(v.hspeed, 7);
    EXPECT_EQ(v.vspeed, 8);
    EXPECT_EQ(v.object, 4);
    EXPECT_FALSE(r->views[1].visible);

    ASSERT_EQ(r->instanceRecords.count, 2);
    const uint8_t* i1 = r->instanceRecords.items[0];
    ASSERT_NE(i1, nullptr);
    EXPECT_EQ(static_cast<int32_t>(Word(i1)), 16);
    EXPECT_EQ(static_cast<int32_t>(Word(i1 + 4)), -32);
    EXPECT_EQ(Word(i1 + 8), 2u);
    EXPECT_EQ(Word(i1 + 12), 100001u);
    EXPECT_EQ(Float(i1 + 20), 2.0f);
    EXPECT_EQ(Float(i1 + 24), -1.0f);
    EXPECT_EQ(Float(i1 + 28), 0.5f);
    EXPECT_EQ(Word(i1 + 32), 3u);
    EXPECT_EQ(Word(i1 + 36), 0x80FF0000u);
    EXPECT_EQ(Float(i1 + 40), 90.0f);
    // The file carries no code, so the code ids stay as written.
    EXPECT_FALSE(g_LoadedFile.codePresent);
    EXPECT_EQ(Word(i1 + 16), 5u);
    EXPECT_EQ(Word(i1 + 44), 6u);
    EXPECT_EQ(static_cast<int32_t>(Word(r->instanceRecords.items[1] + 8)), -1);

    ASSERT_EQ(r->tileRecords.count, 1);
    const uint8_t* t = r->tileRecords.items[0];
    EXPECT_EQ(Word(t), 64u);
    EXPECT_EQ(Word(t + 4), 96u);
    EXPECT_EQ(Word(t + 8), 1u);

    ASSERT_EQ(r->layerRecords.count, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(r->dataBase + Word(r->layerRecords.items[0])), "Instances");
    EXPECT_STREQ(reinterpret_cast<const char*>(r->dataBase + Word(r->layerRecords.items[1])), "Backdrop");

    // A room without instances has no list, and its record says so.
    const CRoom* bare = Room_Get(2);
    EXPECT_EQ(bare->instanceRecords.count, 0);
    EXPECT_EQ(bare->instanceRecords.items, nullptr);
    EXPECT_EQ(Word(bare->record + 48), 0u);
    EXPECT_EQ(bare->caption, nullptr);
    EXPECT_EQ(bare->layerRecords.count, 0);
    Background_Clear();
}

TEST_F(RoomTableTest, RunningRoomTakesTheResourceSettings) {
    Start(Game(SampleRooms(-1)));
    CRoom* room = Room_InstantiateFromResource(0);
    EXPECT_EQ(room->speed, 45);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->width, 800);
    EXPECT_STREQ(room->caption, "The Hall");
    EXPECT_NE(room->caption, Room_Get(0)->caption);
    EXPECT_EQ(room->backgroundColour, 0x00336699);
    EXPECT_TRUE(room->viewsEnabled);
    EXPECT_EQ(room->backgrounds[0].index, 3);
    EXPECT_EQ(room->views[0].object, 4);
    delete room;
    // An empty slot or an index outside the table gives a room with the defaults.
    for (int32_t index : {1, 7}) {
        CRoom* empty = Room_InstantiateFromResource(index);
        EXPECT_EQ(empty->speed, 30) << index;
        EXPECT_EQ(empty->caption, nullptr) << index;
        delete empty;
    }
}

TEST_F(RoomTableTest, FindComparesNamesExactly) {
    Start(Game(SampleRooms(-1)));
    const struct {
        const char* name;
        int32_t index;
    } cases[] = {{"rmHall", 0}, {"rmEnd", 2}, {"rmhall", -1}, {"rmHall ", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(Room_Find(c.name), c.index) << (c.name ? c.name : "null");
}

TEST_F(RoomTableTest, DuplicateNamesFindTheLowestIndex) {
    std::vector<datafile::RoomDef> rooms(3);
    rooms[0].name = "rmFirst";
    rooms[1].name = "rmDup";
    rooms[2].name = "rmDup";
    Start(Game(rooms));
    EXPECT_EQ(Room_Find("rmDup"), 1);
    EXPECT_STREQ(Room_GetName(2), "rmDup");
}

TEST_F(RoomTableTest, PlayOrderWalksForwardAndBack) {
    const struct {
        std::vector<int32_t> order;
        int32_t room, next, previous, first, last;
    } cases[] = {
        {{3, 5, 7}, 5, 7, 3, 3, 7},
        {{3, 5, 7}, 9, 5, 5, 3, 7},  // not in the order: the second / second-to-last entry
        {{1, 2, 1, 3}, 1, 3, 2, 1, 3},  // next takes the last occurrence, previous the first
        {{4}, 4, -1, -1, 4, 4},
        {{}, 0, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        std::vector<datafile::RoomDef> rooms(1);
        rooms[0].name = "rmOnly";
        Start(Game(rooms, c.order));
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
        EXPECT_EQ(Room_First(), c.first);
        EXPECT_EQ(Room_Last(), c.last);
        Harness_Stop();
    }
}

TEST_F(RoomTableTest, OlderFormatHasNoPhysicsOrLayerFields) {
    std::vector<datafile::RoomDef> rooms = SampleRooms(-1);
    for (datafile::RoomDef& r : rooms) r.layers.clear();
    rooms[0].generation = 0;
    Start(Game(rooms, {0}, 5));
    const CRoom* r = Room_Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->physicsEnabled);
    EXPECT_EQ(r->speed, 45);
    EXPECT_EQ(r->instanceRecords.count, 2);
    EXPECT_EQ(r->layerRecords.count, 0);
}

// Payload offset of the ROOM chunk in a finished image.
uint32_t RoomPayload(const Bytes& image) {
    for (uint32_t at = 8; at + 8 <= image.size(); at += 8 + Word(image.data() + at + 4)) {
        if (std::memcmp(image.data() + at, "ROOM", 4) == 0) return at + 8;
    }
    ADD_FAILURE() << "no ROOM chunk";
    return 0;
}

TEST_F(RoomTableTest, DamagedChunkFailsTheLoad) {
    const Bytes good = Game(SampleRooms(-1));
    const uint32_t chunk = RoomPayload(good);
    const uint32_t record = Word(good.data() + chunk + 4);
    const uint32_t size = static_cast<uint32_t>(good.size());
    const struct {
        const char* what;
        uint32_t at;  // where the word is written
        uint32_t value;
    } cases[] = {
        {"room count past the chunk", chunk, 1000},
        {"record past the file", chunk + 4, size - 8},
        {"name outside the file", record, size + 10},
        {"caption at the end of the file", record + 4, size},
        {"background list outside", record + 40, 0xFFFFFFF0u},
        {"view list count", Word(good.data() + record + 44), 0x40000000u},
        {"instance record past the file", Word(good.data() + record + 48) + 4, size - 20},
        {"tile list outside", record + 52, size},
        {"layer record outside", Word(good.data() + record + 88) + 4, size + 1},
    };
    const uint32_t chunkLength = Word(good.data() + chunk - 4);
    for (const auto& c : cases) {
        image_ = good;
        std::memcpy(image_.data() + c.at, &c.value, 4);
        const Bytes damaged = image_;
        g_GameHeader.formatVersion = 14;
        CChunkReader reader(image_.data(), image_.size(), Word(image_.data() + chunk - 8), chunk, chunkLength);
        EXPECT_FALSE(Room_LoadChunk(reader)) << c.what;
        EXPECT_EQ(Room_Count(), 0) << c.what;
        // Checked before anything is patched (the empty instance list of room 2, code words).
        EXPECT_EQ(image_, damaged) << c.what;
    }
    g_GameHeader = GameHeader{};

    // Through the loader: the load fails with exit code 1 and says which chunk.
    image_ = good;
    const uint32_t outside = size + 10;
    std::memcpy(image_.data() + record, &outside, 4);
    EXPECT_FALSE(Harness_Start(image_.data(), image_.size()));
    EXPECT_EQ(Harness_LastExitCode(), 1);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("the ROOM chunk is damaged"), std::string::npos)
        << Harness_ConsoleText();
    EXPECT_EQ(Room_Count(), 0);
}

// Instance code words are rewritten once the chunk is read. A record placed so that its
// code words (at 16 and 44) fall on bytes the load has already checked, or outside the chunk,
// is damage: the load fails naming the room, and nothing is patched.
TEST_F(RoomTableTest, InstanceCodeWordsOnCheckedDataFailTheLoad) {
    const Bytes good = Game(SampleRooms(-1));
    const uint32_t chunk = RoomPayload(good);
    const uint8_t* g = good.data();
    const uint32_t hall = Word(g + chunk + 4), end = Word(g + chunk + 12);
    const uint32_t instances = Word(g + hall + 48), tiles = Word(g + hall + 52);
    const uint32_t first = instances + 4;  // where the first instance's offset is kept
    const struct {
        const char* what;
        uint32_t record;  // where the first instance record is moved
    } cases[] = {
        {"creation code on the room's own tile-list count", tiles - 16},
        {"pre-create code on its own instance list", instances - 44},
        {"on another room's name", Word(g + end) - 44},
        {"on another room's instance-list offset, which is set to 0", end + 48 - 44},
        {"on the table of room offsets", chunk - 16},
        {"the same record twice", Word(g + instances + 8)},
        {"outside the chunk", chunk - 48},
    };
    const uint32_t chunkLength = Word(g + chunk - 4);
    g_GameHeader.formatVersion = 14;
    g_LoadedFile.codePresent = true;  // code words are patched only with code
    for (const auto& c : cases) {
        image_ = good;
        std::memcpy(image_.data() + first, &c.record, 4);
        const Bytes damaged = image_;
        CChunkReader reader(image_.data(), image_.size(), Word(image_.data() + chunk - 8), chunk, chunkLength);
        EXPECT_FALSE(Room_LoadChunk(reader)) << c.what;
        EXPECT_EQ(Room_Count(), 0) << c.what;
        EXPECT_NE(std::string(reader.FailureMessage()).find("room rmHall"), std::string::npos)
            << c.what << ": " << reader.FailureMessage();
        EXPECT_EQ(image_, damaged) << c.what;
        Code_Clear();
    }

    // The file as written loads, and its code words are replaced (without a CODE chunk the
    // code table answers position 0).
    image_ = good;
    CChunkReader reader(image_.data(), image_.size(), Word(image_.data() + chunk - 8), chunk, chunkLength);
    ASSERT_TRUE(Room_LoadChunk(reader)) << reader.FailureMessage();
    const uint8_t* placed = Room_Get(0)->instanceRecords.items[0];
    EXPECT_EQ(Word(placed + 16), 0u);
    EXPECT_EQ(Word(placed + 44), 0u);
    EXPECT_EQ(Word(Room_Get(2)->record + 48), 0u);
    Room_InitTables();
    Code_Clear();
    g_LoadedFile.codePresent = false;
    g_GameHeader = GameHeader{};
}

int64_t g_clock = 0;
int64_t FakeNow() { return g_clock; }
void FakeSleep(int64_t micros) { g_clock += micros; }

class FrameTimerTest : public testing::Test {
protected:
    void SetUp() override {
        static const TimingSource source{FakeNow, FakeSleep};
        g_clock = 1000000;
        Timing_SetSource(&source);
    }
    void TearDown() override {
        CFrameTimer::SetFPS(0);
        Timing_SetSource(nullptr);
    }
};

TEST_F(FrameTimerTest, PositiveRateStepsAFixedFrameWhateverTimePassed) {
    CFrameTimer::SetFPS(60);
    EXPECT_EQ(CFrameTimer::GetFPS(), 60.0);
    g_clock += 500000;
    CFrameTimer::Tick();
    EXPECT_EQ(CFrameTimer::GetDelta(), 16666);
    CFrameTimer::Tick();
    EXPECT_EQ(CFrameTimer::GetElapsed(), 2 * 16666);
    CFrameTimer::Reset();
    EXPECT_EQ(CFrameTimer::GetTargetFPS(), 60.0);
    EXPECT_EQ(CFrameTimer::GetElapsed(), 0);
    EXPECT_EQ(CFrameTimer::GetDelta(), 0);
}

// Rates from the data file's header or scripts: one too slow for the clock to count a frame
// of runs at the slowest rate a script can set.
TEST_F(FrameTimerTest, RatesTooSlowForTheClockRunAtTheSlowestScriptRate) {
    const struct {
        double rate, target;
        int64_t frame;  // µs
    } cases[] = {
        {1e-30, 0.5, 2000000},
        {std::numeric_limits<double>::denorm_min(), 0.5, 2000000},
        {0.25, 0.5, 2000000},
        {0.6, 0.6, 1666666},  // the slowest a script can set stays as set
        {60, 60, 16666},
        {1e300, 1e300, 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0},
        {-5, -5, 0},
    };
    for (const auto& c : cases) {
        CFrameTimer::SetFPS(c.rate);
        EXPECT_EQ(CFrameTimer::GetTargetFPS(), c.target) << c.rate;
        CFrameTimer::Tick();
        CFrameTimer::Tick();
        EXPECT_EQ(CFrameTimer::GetDelta(), c.frame) << c.rate;
        EXPECT_EQ(CFrameTimer::GetElapsed(), 2 * c.frame) << c.rate;
    }
}

TEST_F(FrameTimerTest, WithoutARateTheLastFrameGivesTheSpeed) {
    CFrameTimer::SetFPS(0);
    EXPECT_EQ(CFrameTimer::GetFPS(), 30.0);  // no frame yet
    CFrameTimer::Tick();  // from reference 0: the first tick measures the whole clock
    const int64_t elapsed = CFrameTimer::GetElapsed();
    g_clock += 20000;
    CFrameTimer::Tick();
    EXPECT_EQ(CFrameTimer::GetDelta(), 20000);
    EXPECT_EQ(CFrameTimer::GetFPS(), 50.0);
    EXPECT_EQ(CFrameTimer::GetElapsed(), elapsed + 20000);
}

}  // namespace
