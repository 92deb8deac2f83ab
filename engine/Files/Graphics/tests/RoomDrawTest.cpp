// The room frame on the recording device: the order of the draw-type events, layers, views
// following their targets, the camera cache and the GUI transform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/Graphics/Room/RoomDrawLinks.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/ScriptsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"

namespace {

std::vector<std::string> g_log;
bool g_leaveTargetPushed = false;

void Log(const char* what, CInstance* self) { g_log.push_back(std::string(what) + ":" + std::to_string(self->id)); }

// What each run of the layer script saw: event object, type, number and the self's layer.
struct ScriptSight {
    int32_t object, type, number, layer;
    bool onLayer;
};
std::vector<ScriptSight> g_sights;

}  // namespace

namespace tsl::game {

// oFront's draw-type events (oBack has the same); oGui has Draw GUI only.
TSL_EVENT(oFront, Draw, 76) { Log("pre", self.Instance()); }
TSL_EVENT(oFront, Draw, 72) { Log("begin", self.Instance()); }
TSL_EVENT(oFront, Draw, 0) {
    Log("draw", self.Instance());
    if (g_leaveTargetPushed) {
        g_leaveTargetPushed = false;
        GR_Surface_PushTarget();
    }
}
TSL_EVENT(oFront, Draw, 73) { Log("end", self.Instance()); }
TSL_EVENT(oFront, Draw, 77) { Log("post", self.Instance()); }
TSL_EVENT(oFront, Draw, 74) { Log("guibegin", self.Instance()); }
TSL_EVENT(oFront, Draw, 64) { Log("gui", self.Instance()); }
TSL_EVENT(oFront, Draw, 75) { Log("guiend", self.Instance()); }
TSL_EVENT(oGui, Draw, 64) { Log("gui", self.Instance()); }

TSL_SCRIPT(scrLayer) {
    CInstance* i = self.Instance();
    g_sights.push_back({g_EventContext.objectIndex, g_EventContext.eventType, g_EventContext.eventSubtype, i->layer,
                        (i->instanceFlags & INSTANCE_FLAG_ON_LAYER) != 0});
    return none;
}

}  // namespace tsl::game

namespace {

datafile::ObjectDef Drawer(const char* name, int32_t depth) {
    datafile::ObjectDef o;
    o.name = name;
    o.depth = depth;
    return o;
}

datafile::RoomInstanceDef Placed(int32_t id, int32_t object, int32_t x = 10, int32_t y = 10) {
    datafile::RoomInstanceDef i;
    i.id = id;
    i.object = object;
    i.x = x;
    i.y = y;
    return i;
}

// Objects: 0 oFront (depth 0), 1 oBack (depth 10), 2 oGui (Draw GUI only). Layered games
// (major 2) put 100001 on "Near" (depth -100) and 100002 on "Far" (depth 100).
std::vector<uint8_t> Game(uint32_t major, bool withGuiObject, bool views) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = major;
    header.projectName = "RoomDraw";
    header.roomOrder = {0};
    header.lastInstanceId = 100003;
    datafile::WriteHeader(w, header);
    std::vector<datafile::ObjectDef> objects = {Drawer("oFront", 0), Drawer("oBack", 10)};
    if (withGuiObject) objects.push_back(Drawer("oGui", 0));
    std::vector<datafile::CodeEntryDef> code;
    codetest::AddCode(code, objects);
    objects[1].events = objects[0].events;
    if (withGuiObject) {  // only oGui draws then
        objects[0].events.clear();
        objects[1].events.clear();
    }
    datafile::WriteObjects(w, objects, header.version);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = "rmDraw";
    rooms[0].width = 2000;
    rooms[0].height = 1000;
    rooms[0].instances = {Placed(100001, 0), Placed(100002, 1)};
    if (withGuiObject) rooms[0].instances.push_back(Placed(100003, 2));
    if (views) {
        rooms[0].viewsEnabled = true;
        rooms[0].views.resize(1);
        rooms[0].views[0].visible = true;
        rooms[0].views[0].object = 0;
    }
    if (major >= 2) {
        rooms[0].generation = 2;
        datafile::RoomLayerDef near, far;
        near.name = "Near";
        near.id = 1;
        near.depth = -100;
        near.instanceIds = {100001};
        far.name = "Far";
        far.id = 2;
        far.depth = 100;
        far.instanceIds = {100002};
        if (withGuiObject) near.instanceIds.push_back(100003);
        rooms[0].layers = {near, far};
    }
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    return w.Finish();
}

class RoomDrawTest : public ::testing::Test {
protected:
    void Start(uint32_t major, bool withGuiObject = false, bool views = false) {
        image_ = Game(major, withGuiObject, views);
        Harness_SetGame(tsl::RegisterGame());
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_ConsoleText();
        g_log.clear();
        g_sights.clear();
    }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
        g_log.clear();
    }
    std::vector<std::string> Events(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& e : g_log) {
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }
    std::vector<uint8_t> image_;
};

TEST_F(RoomDrawTest, AFrameRunsTheDrawEventsInTheirOrderFromTheDeepestInstance) {
    for (uint32_t major : {1u, 2u}) {
        SCOPED_TRACE(major);
        Start(major);
        Harness_RunFrames(1);
        const std::vector<std::string> expected = {
            "pre:100002",      "pre:100001", "begin:100002", "begin:100001", "draw:100002",
            "draw:100001",     "end:100002", "end:100001",   "post:100002",  "post:100001",
            "guibegin:100002", "guibegin:100001", "gui:100002", "gui:100001", "guiend:100002",
            "guiend:100001"};
        EXPECT_EQ(g_log, expected);
        TearDown();
    }
}

TEST_F(RoomDrawTest, ADeactivatedInstanceGetsNoDrawEventsAndItsLayerStillDrawsTheRest) {
    Start(2);
    CInstance* back = Instance_FindById(100002);
    ASSERT_NE(back, nullptr);
    back->SetDeactivated(true);
    Harness_RunFrames(1);
    EXPECT_TRUE(Events("draw:100002").empty());
    EXPECT_EQ(Events("draw:100001"), std::vector<std::string>{"draw:100001"});
}

TEST_F(RoomDrawTest, OneObjectWithOneInstanceGetsItsGuiEventThroughItsLayer) {
    Start(2, true);
    Harness_RunFrames(1);
    EXPECT_EQ(g_log, std::vector<std::string>{"gui:100003"});
    // Hidden layer: no event at all.
    Layer_FindByName(CurrentRoom, "Near")->visible = false;
    g_log.clear();
    Harness_RunFrames(1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoomDrawTest, ATargetLeftPushedEndsTheFrameBeforeTheGuiEvents) {
    Start(1);
    g_leaveTargetPushed = true;
    Harness_RunFrames(1);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Unbalanced surface stack"), std::string::npos)
        << Harness_ConsoleText();
    EXPECT_FALSE(Events("post").empty());
    EXPECT_TRUE(Events("gui").empty());
    while (GR_Surface_StackLevel() > 0) GR_Surface_PopTarget();
}

TEST_F(RoomDrawTest, LayerScriptsSeeTheirLayerAndPassAndLeaveTheEventAsItWas) {
    Start(2);
    CLayer* far = Layer_FindByName(CurrentRoom, "Far");
    ASSERT_NE(far, nullptr);
    far->beginScript = Script_Find("scrLayer");
    Harness_RunFrames(1);
    // Once per draw-type pass and once for the layer's drawing, all as layer 2.
    std::vector<int32_t> numbers;
    for (const ScriptSight& s : g_sights) {
        EXPECT_EQ(s.object, 2);
        EXPECT_EQ(s.type, 8);
        EXPECT_EQ(s.layer, 2);
        EXPECT_TRUE(s.onLayer);
        numbers.push_back(s.number);
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{76, 72, 0, 73, 77, 74, 64, 75}));

    g_EventContext.objectIndex = 5;
    g_EventContext.eventType = 3;
    g_EventContext.eventSubtype = 1;
    GR_Layer_RunScript(7, 0, 8, 64);
    EXPECT_EQ(g_sights.back().object, 7);
    EXPECT_EQ(g_EventContext.objectIndex, 5);
    EXPECT_EQ(g_EventContext.eventType, 3);
    EXPECT_EQ(g_EventContext.eventSubtype, 1);
    EXPECT_EQ(g_LayerScriptInstance->layer, -1);
    EXPECT_FALSE(g_LayerScriptInstance->instanceFlags & INSTANCE_FLAG_ON_LAYER);
}

TEST_F(RoomDrawTest, EachVisibleViewRunsBeginDrawAndEndThroughItsPort) {
    Start(1, false, true);
    RoomView& second = CurrentRoom->views[1];
    second.visible = true;
    second.wview = second.hview = 100;
    second.xport = 320;
    second.yport = 240;
    second.wport = 320;
    second.hport = 240;
    Harness_RunFrames(1);
    EXPECT_EQ(Events("pre:100001").size(), 1u);
    EXPECT_EQ(Events("begin:100001").size(), 2u);
    EXPECT_EQ(Events("draw:100001").size(), 2u);
    EXPECT_EQ(Events("end:100001").size(), 2u);
    EXPECT_EQ(Events("post:100001").size(), 1u);
    EXPECT_EQ(Events("gui:100001").size(), 1u);
    // Ports span 640 x 480 of a 640 x 480 target: unscaled.
    EXPECT_FLOAT_EQ(g_WindowState.portScaleX, 1.0f);
    EXPECT_EQ(g_ViewCurrent, 0);
}

struct FollowCase {
    const char* what;
    float viewX;
    float width;
    int32_t border;
    int32_t speed;
    float targetX;
    float expectedX;
};

// The room is 2000 wide.
const FollowCase kFollow[] = {
    {"leaves the left border", 200, 640, 32, -1, 100.7f, 68},
    {"border of half the width or more centres", 200, 640, 400, -1, 700, 380},
    {"inside the borders stays", 100, 640, 32, -1, 300, 100},
    {"leaves the right border", 0, 640, 32, -1, 1000, 392},
    {"clamped to the room's left", 100, 640, 32, -1, 10, 0},
    {"wider than the room ends negative", 0, 2400, 32, -1, 1000, -400},
    {"speed limits the move", 200, 640, 32, 2, 100, 198},
    {"border 0 snaps to the edge crossed", 0, 640, 0, -1, 700, 60},
};

TEST_F(RoomDrawTest, ViewsFollowTheirTargetWithinBordersRoomAndSpeed) {
    Start(1, false, true);
    CInstance* target = Instance_FindById(100001);
    ASSERT_NE(target, nullptr);
    for (const FollowCase& c : kFollow) {
        SCOPED_TRACE(c.what);
        RoomView& view = CurrentRoom->views[0];
        view.xview = c.viewX;
        view.wview = c.width;
        view.hborder = c.border;
        view.hspeed = c.speed;
        target->x = c.targetX;
        GR_Views_Update(CurrentRoom);
        EXPECT_FLOAT_EQ(view.xview, c.expectedX);

        CCamera camera;
        camera.SetX(c.viewX);
        camera.SetWidth(c.width);
        camera.SetHeight(480);
        camera.SetBorder(static_cast<float>(c.border), 32);
        camera.SetSpeed(static_cast<float>(c.speed), -1);
        camera.SetTarget(100001);
        camera.Update();
        EXPECT_FLOAT_EQ(camera.GetX(), c.expectedX);
    }
}

// A 16 x 16 sprite on oWalker, placed at (100, 100) in a 2000 x 1000 room whose one view
// shows 320 x 240 in a 640 x 480 port and follows the walker within borders of 64 and 48,
// at most 3 pixels a step sideways. Layered games (major 2) put the walker on a layer at
// depth 0, where the legacy order draws too.
std::vector<uint8_t> FollowGame(uint32_t major, bool persistent) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = major;
    header.projectName = "Follow";
    header.roomOrder = {0};
    header.lastInstanceId = 100001;
    datafile::WriteHeader(w, header);
    datafile::RgbaImage image(16, 16);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (i % 4 == 3) ? 255 : 90;
    const datafile::PackedPages packed = datafile::PackTexturePages({image}, 64);
    const std::vector<datafile::Label> labels = datafile::WriteTexturePageEntries(w, packed.entries);
    datafile::SpriteDef sprite;
    sprite.name = "sprWalker";
    sprite.width = sprite.height = 16;
    sprite.frames = {0};
    datafile::WriteSprites(w, {sprite}, labels, major >= 2);
    datafile::ObjectDef walker;
    walker.name = "oWalker";
    walker.sprite = 0;
    datafile::WriteObjects(w, {walker}, header.version);
    std::vector<datafile::RoomDef> rooms(1);
    datafile::RoomDef& room = rooms[0];
    room.name = "rmFollow";
    room.width = 2000;
    room.height = 1000;
    room.persistent = persistent;
    room.instances = {Placed(100001, 0, 100, 100)};
    room.viewsEnabled = true;
    datafile::RoomViewDef view;
    view.visible = true;
    view.wview = 320;
    view.hview = 240;
    view.hborder = 64;
    view.vborder = 48;
    view.hspeed = 3;
    view.object = 0;
    room.views = {view};
    if (major >= 2) {
        room.generation = 2;
        datafile::RoomLayerDef layer;
        layer.name = "Walkers";
        layer.id = 1;
        layer.instanceIds = {100001};
        room.layers = {layer};
    }
    datafile::WriteRooms(w, rooms, header.version);
    datafile::TextureDef texture;
    texture.image = datafile::EncodePng(packed.pages[0]);
    datafile::WriteTextures(w, {texture}, major >= 2);
    return w.Finish();
}

// One frame as the screen got it: the part of the room the view showed and the vertices drawn.
struct ShownFrame {
    float x, y;
    std::vector<std::vector<uint8_t>> draws;
    bool operator==(const ShownFrame& o) const { return x == o.x && y == o.y && draws == o.draws; }
};

// Where the current room's first view was: the legacy view's area, or where the matrices of
// the view's camera point.
void ViewPosition(float* x, float* y) {
    const RoomView& view = CurrentRoom->views[0];
    if (!g_LayerRuntime) {
        *x = view.xview;
        *y = view.yview;
        return;
    }
    const CCamera* camera = g_CameraManager.GetCamera(view.cameraId);
    ASSERT_NE(camera, nullptr);
    // The look-at matrix carries the negated centre.
    *x = -camera->GetViewMatrix()[12] - camera->GetWidth() / 2;
    *y = -camera->GetViewMatrix()[13] - camera->GetHeight() / 2;
    EXPECT_EQ(*x, camera->GetX());
    EXPECT_EQ(*y, camera->GetY());
}

// The walker runs right and down for frames frames; what each frame showed.
std::vector<ShownFrame> FollowTheWalker(uint32_t major, int32_t frames) {
    std::vector<ShownFrame> shown;
    const std::vector<uint8_t> image = FollowGame(major, false);
    EXPECT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
    CInstance* walker = Instance_FindById(100001);
    auto* device = dynamic_cast<RecordingDevice*>(g_GPU);
    if (walker && device) {
        walker->SetHSpeed(5);
        walker->SetVSpeed(2);
        for (int32_t i = 0; i < frames; ++i) {
            Harness_RunFrames(1);
            ShownFrame frame{0, 0, {}};
            ViewPosition(&frame.x, &frame.y);
            for (const RecordedDraw& draw : device->LastFrameDraws()) {
                frame.draws.emplace_back(draw.vertices.begin(), draw.vertices.end());
            }
            shown.push_back(std::move(frame));
        }
    }
    Harness_Stop();
    return shown;
}

TEST(ViewCameras, ALayerRoomsViewScrollsAndDrawsAsTheLegacyViewDoesFrameByFrame) {
    const std::vector<ShownFrame> legacy = FollowTheWalker(1, 60);
    const std::vector<ShownFrame> layered = FollowTheWalker(2, 60);
    ASSERT_EQ(legacy.size(), 60u);
    // The view lags behind the walker by its speed limit and then follows it down.
    EXPECT_EQ(legacy.back().x, 87.0f);
    EXPECT_EQ(legacy.back().y, 28.0f);
    EXPECT_FALSE(legacy.back().draws.empty());
    ASSERT_EQ(layered.size(), legacy.size());
    for (size_t i = 0; i < legacy.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layered[i].x, legacy[i].x);
        EXPECT_EQ(layered[i].y, legacy[i].y);
        EXPECT_TRUE(layered[i].draws == legacy[i].draws);
    }
}

TEST(ViewCameras, EachVisitMovesACopyOfTheRoomsCameraThatAPersistentRoomKeeps) {
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent);
        const std::vector<uint8_t> image = FollowGame(2, persistent);
        ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
        // Loading made the default camera, then the resource's camera from its view record.
        EXPECT_NE(g_CameraManager.GetCamera(g_DefaultCameraId), nullptr);
        const CCamera* resource = g_CameraManager.GetCamera(Room_Get(0)->views[0].cameraId);
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetWidth(), 320.0f);
        EXPECT_EQ(resource->GetHeight(), 240.0f);
        EXPECT_NE(CurrentRoom->views[0].cameraId, resource->GetID());
        Instance_FindById(100001)->SetHSpeed(5);
        Harness_RunFrames(60);
        float x = 0, y = 0;
        ViewPosition(&x, &y);
        EXPECT_EQ(x, 87.0f);

        g_NewRoomRequest = 0;  // the same room again, before this frame draws
        Harness_RunFrames(1);
        ViewPosition(&x, &y);
        // A new visit starts from the record; a persistent room resumes where its view was.
        EXPECT_EQ(x, persistent ? 87.0f : 0.0f);
        EXPECT_EQ(resource->GetX(), 0.0f);
        Harness_Stop();
    }
}

// Numbers of the data file at the ends of their ranges: view ports whose sums leave int32
// and a background layer whose image index is far outside int32. The frames draw.
std::vector<uint8_t> ExtremeGame() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.projectName = "Extreme";
    header.roomOrder = {0};
    datafile::WriteHeader(w, header);
    datafile::RgbaImage image(4, 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = 200;
    const datafile::PackedPages packed = datafile::PackTexturePages({image}, 16);
    const std::vector<datafile::Label> labels = datafile::WriteTexturePageEntries(w, packed.entries);
    datafile::SpriteDef sprite;
    sprite.name = "sprBack";
    sprite.width = sprite.height = 4;
    sprite.frames = {0};
    datafile::WriteSprites(w, {sprite}, labels, true);
    datafile::RoomDef room;
    room.name = "rmExtreme";
    room.generation = 2;
    room.viewsEnabled = true;
    const int32_t ports[][4] = {{INT32_MAX - 4, -2000000000, 100, -2000000000}, {-2000000000, 0, -2000000000, INT32_MAX}};
    for (const auto& p : ports) {
        datafile::RoomViewDef view;
        view.visible = true;
        view.xport = p[0];
        view.yport = p[1];
        view.wport = p[2];
        view.hport = p[3];
        room.views.push_back(view);
    }
    datafile::RoomLayerDef back;
    back.name = "Back";
    back.id = 1;
    back.type = static_cast<int32_t>(datafile::LayerType::Background);
    back.background.sprite = 0;
    back.background.imageIndex = 1e34f;
    back.background.speedType = 1;
    room.layers = {back};
    datafile::WriteRooms(w, {room}, header.version);
    datafile::TextureDef texture;
    texture.image = datafile::EncodePng(packed.pages[0]);
    datafile::WriteTextures(w, {texture}, true);
    return w.Finish();
}

TEST(RoomDrawNumbers, PortsAndImageIndexesOutsideInt32Saturate) {
    const std::vector<uint8_t> image = ExtremeGame();
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
    auto* device = dynamic_cast<RecordingDevice*>(g_GPU);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Harness_RunFrames(2), 2);
    EXPECT_FALSE(device->LastFrameDraws().empty());  // the background, once through each view
    GR_Room_SizeWindow(CurrentRoom);
    Harness_Stop();
}

class RoomDrawDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        g_GPU = new RecordingDevice();
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
        GR_CameraCache_Reset();
        GuiLayer_Reset();
        g_GuiLayer = GuiLayerSettings{};
    }
    void TearDown() override {
        g_GuiLayer = GuiLayerSettings{};
        GR_CameraCache_Reset();
        GR_Shutdown();
    }
};

TEST_F(RoomDrawDisplay, OrthographicAreasComeFromTheCacheWithinItsTolerance) {
    CCamera camera;
    GR_Camera_ApplyArea(10, 20, 320, 240, 0, &camera);
    EXPECT_NE(GR_CameraCache_Find(10, 20, 320, 240, 0), nullptr);
    EXPECT_NE(GR_CameraCache_Find(10.000005f, 20, 320, 240, 0), nullptr);
    EXPECT_EQ(GR_CameraCache_Find(10.00002f, 20, 320, 240, 0), nullptr);
    // The camera shows the area: its centre and size come back from its matrices.
    camera.Apply();
    EXPECT_NEAR(g_View.areaX, 10, 1e-3);
    EXPECT_NEAR(g_View.areaY, 20, 1e-3);
    EXPECT_NEAR(g_View.areaW, 320, 1e-3);
    EXPECT_NEAR(g_View.areaH, 240, 1e-3);
    EXPECT_NEAR(g_View.areaAngle, 0, 1e-3);
}

TEST_F(RoomDrawDisplay, TheSeventeenthAreaReplacesTheOldestEntry) {
    CCamera camera;
    for (int32_t i = 0; i < 17; ++i) {
        ++g_RoomDrawFrame;
        GR_Camera_ApplyArea(static_cast<float>(i * 10), 0, 100, 100, 0, &camera);
    }
    EXPECT_EQ(GR_CameraCache_Find(0, 0, 100, 100, 0), nullptr);
    EXPECT_NE(GR_CameraCache_Find(10, 0, 100, 100, 0), nullptr);
    EXPECT_NE(GR_CameraCache_Find(160, 0, 100, 100, 0), nullptr);
}

TEST_F(RoomDrawDisplay, TheGuiTransformMapsGuiSizeOntoTheWindow) {
    struct Case {
        int32_t guiW, guiH;
        float wx, wy, gx, gy;
        GRRect visible;
    } cases[] = {
        {320, 240, 320, 240, 160, 120, {0, 0, 320, 240}},
        {-1, -1, 320, 240, 320, 240, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        g_GuiLayer.width = c.guiW;
        g_GuiLayer.height = c.guiH;
        GR_GUI_Begin();
        float gx = 0, gy = 0;
        GUI_MapWindowPoint(c.wx, c.wy, &gx, &gy);
        EXPECT_FLOAT_EQ(gx, c.gx);
        EXPECT_FLOAT_EQ(gy, c.gy);
        EXPECT_EQ(g_View.visibleLeft, c.visible.left);
        EXPECT_EQ(g_View.visibleTop, c.visible.top);
        EXPECT_EQ(g_View.visibleRight, c.visible.right);
        EXPECT_EQ(g_View.visibleBottom, c.visible.bottom);
    }
}

}  // namespace
