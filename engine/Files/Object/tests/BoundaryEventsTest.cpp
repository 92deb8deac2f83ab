#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Object/BoundaryEvents.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

using worldtest::OBJ_ROCK;

// Other events seen, as "<self id>:<number>".
std::vector<std::string> g_fired;

}  // namespace

namespace tsl::game {

// One body for every boundary event: it records the event it runs for.
TSL_EVENT(objRock, Other, 0) {
    g_fired.push_back(std::to_string(self.Instance()->id) + ":" + std::to_string(g_EventContext.eventSubtype));
}

}  // namespace tsl::game

namespace {

constexpr int32_t kBox = 0;  // a 16 x 16 sprite with its origin at the top-left

bool Sprites(int32_t index, SpriteCollisionInfo* out) {
    if (index != kBox) return false;
    *out = SpriteCollisionInfo{1, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 15, 15, 0, 0, 16, 16};
    return true;
}

// objRock handles every boundary event; the room is 100 x 100.
class BoundaryEvents : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        ASSERT_TRUE(codetest::LinkCode());
        Sprite_SetCollisionLookup(Sprites);
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_LayerRuntime = false;
        g_fired.clear();
        for (int32_t number : {0, 1, 40, 41, 50, 51}) {
            codetest::AttachAt("tsl_Object_objRock_Other_0", OBJ_ROCK, EVENT_OTHER, number);
        }
        Object_LinkAndWiden();
        Object_BuildEventLists();
        room.width = 100;
        room.height = 100;
    }
    void TearDown() override {
        g_LayerRuntime = false;
        Sprite_SetCollisionLookup(nullptr);
        Object_FreeEventLists();
        World::TearDown();
        g_GameLink = nullptr;
    }

    CInstance* Rock(int32_t id, float x, float y, bool shape) {
        CInstance* rock = Spawn(OBJ_ROCK, id);
        rock->sprite_index = shape ? kBox : -1;
        Place(rock, x, y);
        return rock;
    }
    static void Place(CInstance* instance, float x, float y) {
        instance->x = x;
        instance->y = y;
        Instance_MarkBBoxDirty(instance);
    }
    // The events numbered first..last of one HandleOther.
    static std::vector<std::string> Step(int32_t first = 0, int32_t last = 99) {
        g_fired.clear();
        HandleOther();
        std::vector<std::string> kept;
        for (const std::string& e : g_fired) {
            const int32_t number = std::stoi(e.substr(e.find(':') + 1));
            if (number >= first && number <= last) kept.push_back(e);
        }
        return kept;
    }
    void View(int32_t k, float x, float y, float w, float h, float angle = 0) {
        room.viewsEnabled = true;
        room.views[k].visible = true;
        room.views[k].xview = x;
        room.views[k].yview = y;
        room.views[k].wview = w;
        room.views[k].hview = h;
        room.views[k].angle = angle;
    }
};

using Events = std::vector<std::string>;

TEST_F(BoundaryEvents, OutsideRoomFiresOncePerExit) {
    CInstance* rock = Rock(100001, 50, 50, false);
    const struct {
        float x;
        bool fires;
    } steps[] = {{50, false}, {150, true}, {160, false}, {50, false}, {-5, true}, {-5, false}, {0, false}};
    for (const auto& s : steps) {
        Place(rock, s.x, 50);
        EXPECT_EQ(Step(0, 0), s.fires ? Events{"100001:0"} : Events{}) << "x " << s.x;
    }
}

TEST_F(BoundaryEvents, RoomEdgesCountAsInside) {
    const struct {
        bool shape;
        float x, y;
        bool outside, crossing;
    } cases[] = {
        {false, 100, 100, false, false},    // a point on the far edges is inside
        {false, 0, 0, false, false},
        {false, 100.5f, 50, true, true},
        {false, -0.5f, 50, true, true},
        {false, 50, 100.5f, true, true},
        {true, 0, 0, false, false},         // box 0..15
        {true, -1, 50, false, true},        // box -1..14 crosses the left edge
        {true, -15, 50, false, true},       // box right 0: still touching
        {true, -16, 50, true, true},        // box right -1: gone
        {true, 85, 50, false, false},       // box right 100 = width: inside, not crossing
        {true, 100, 50, false, true},       // box left 100 = width: inside, crossing
        {true, 101, 50, true, true},
    };
    int32_t id = 100001;
    for (const auto& c : cases) {
        CInstance* rock = Rock(id, c.x, c.y, c.shape);
        Events expected;
        if (c.outside) expected.push_back(std::to_string(id) + ":0");
        if (c.crossing) expected.push_back(std::to_string(id) + ":1");
        EXPECT_EQ(Step(), expected) << c.shape << " " << c.x << "," << c.y;
        rock->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
        ++id;
    }
}

TEST_F(BoundaryEvents, IntersectBoundaryFiresEveryStep) {
    Rock(100001, 90, 50, true);  // box 90..105
    for (int step = 0; step < 3; ++step) EXPECT_EQ(Step(), Events{"100001:1"}) << step;
}

TEST_F(BoundaryEvents, InstancesMadeDuringThePhaseWait) {
    CInstance* rock = Rock(100001, 150, 50, false);
    // As if made by an outside-room handler: each test is a phase of its own, so the next
    // one already sees it.
    rock->creationSerial = g_CreationSerial + 1;
    EXPECT_EQ(Step(), Events{"100001:1"});
    EXPECT_EQ(Step(), (Events{"100001:0", "100001:1"}));
}

TEST_F(BoundaryEvents, PlainViewBounds) {
    View(0, 100, 100, 200, 100);  // 100,100 .. 300,200
    const struct {
        bool shape;
        float x, y;
        bool outside, boundary;
    } cases[] = {
        {false, 150, 150, false, false},
        {false, 300, 200, false, false},  // on the far corner: inside
        {false, 300.5f, 150, true, false},
        {false, 150, 99.5f, true, false},
        {true, 150, 150, false, false},   // box 150..165 well inside
        {true, 290, 150, false, true},    // box right 305 over the right edge
        {true, 85, 150, false, true},     // box right 100 touches the left edge
        {true, 84, 150, true, false},     // box right 99: outside, no boundary
        {true, 301, 150, true, false},
        {true, 150, 185, false, true},    // box bottom 200 on the bottom edge
    };
    int32_t id = 100001;
    for (const auto& c : cases) {
        CInstance* rock = Rock(id, c.x, c.y, c.shape);
        rock->ComputeBoundingBox();
        Events expected;
        if (c.outside) expected.push_back(std::to_string(id) + ":40");
        if (c.boundary) expected.push_back(std::to_string(id) + ":50");
        EXPECT_EQ(Step(40, 59), expected) << c.shape << " " << c.x << "," << c.y;
        rock->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
        ++id;
    }
}

TEST_F(BoundaryEvents, ViewsTakePartOnlyWhenShownAndEnabled) {
    CInstance* rock = Rock(100001, 500, 50, false);  // outside every view, and the room
    rock->instanceFlags |= INSTANCE_FLAG_OUTSIDE_ROOM;
    View(0, 0, 0, 100, 100);
    View(1, 0, 0, 100, 100);
    room.views[1].visible = false;
    EXPECT_EQ(Step(), (Events{"100001:1", "100001:40"}));
    room.viewsEnabled = false;
    EXPECT_EQ(Step(), (Events{"100001:1"}));
}

TEST_F(BoundaryEvents, ViewWithoutCameraIsAnEmptyRectangleInTheLayerRuntime) {
    g_LayerRuntime = true;
    View(0, 0, 0, 100, 100, 30);
    ViewBounds bounds;
    View_ComputeBounds(room.views[0], &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 0);
    EXPECT_EQ(bounds.bottom, 0);
    EXPECT_FALSE(bounds.rotated);
    CInstance* rock = Rock(100001, 0, 0, false);
    EXPECT_EQ(Step(), Events{});
    Place(rock, 1, 0);
    EXPECT_EQ(Step(), Events{"100001:40"});
}

// A square view turned by 45 degrees is a diamond around (50, 50) reaching 70.7 along each
// axis; its bounds are the diamond's box, -20 .. 120.
struct AngledCase {
    bool shape;
    float x, y;
    bool outside, boundary;
};
const AngledCase kDiamondCases[] = {
    {false, 50, 50, false, false},
    {false, 50, 0, false, false},
    {false, -19, 50, false, false},  // inside the point of the diamond
    {false, 5, 5, true, false},      // within the bounds, beyond the upper-left edge
    {false, 100, 100, true, false},
    {true, 42, 42, false, false},    // box 42..57 wholly inside
    {true, 0, 0, false, true},       // box 0..15 across the upper-left edge
    {true, 100, 42, false, true},    // across the right point
    {true, -8, -8, true, false},     // within the bounds, wholly beyond one edge
    {true, 200, 50, true, false},    // beyond the bounds
};

TEST_F(BoundaryEvents, AngledViewsTestTheTurnedEdges) {
    for (float angle : {45.0f, -45.0f, 315.0f}) {
        View(0, 0, 0, 100, 100, angle);
        ViewBounds bounds;
        View_ComputeBounds(room.views[0], &bounds);
        EXPECT_TRUE(bounds.rotated);
        EXPECT_EQ(bounds.left, -20) << angle;
        EXPECT_EQ(bounds.right, 120) << angle;
        int32_t id = 100001;
        for (const AngledCase& c : kDiamondCases) {
            CInstance* rock = Rock(id, c.x, c.y, c.shape);
            Events expected;
            if (c.outside) expected.push_back(std::to_string(id) + ":40");
            if (c.boundary) expected.push_back(std::to_string(id) + ":50");
            EXPECT_EQ(Step(40, 59), expected) << angle << ": " << c.shape << " " << c.x << "," << c.y;
            rock->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
            ++id;
        }
        for (CInstance* i : instances) i->instanceFlags &= ~INSTANCE_FLAG_DEACTIVATED;
        for (CInstance* i : instances) i->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    }
}

// Corners that run the other way round (as a camera's do) give the same answers.
TEST_F(BoundaryEvents, EitherCornerWindingGivesTheSameAnswers) {
    View(0, 0, 0, 100, 100, 45);
    ViewBounds angled;
    View_ComputeBounds(room.views[0], &angled);
    double px[4], py[4];
    for (int32_t i = 0; i < 4; ++i) {
        px[i] = angled.px[3 - i];
        py[i] = angled.py[3 - i];
    }
    ViewBounds reversed;
    View_SetCorners(&reversed, px, py);
    EXPECT_EQ(reversed.winding, -angled.winding);
    EXPECT_EQ(reversed.left, angled.left);
    int32_t id = 100001;
    for (const AngledCase& c : kDiamondCases) {
        CInstance* rock = Rock(id++, c.x, c.y, c.shape);
        rock->ComputeBoundingBox();
        for (const ViewBounds* view : {&angled, &reversed}) {
            EXPECT_EQ(View_InstanceOutside(rock, c.shape, *view), c.outside) << c.x << "," << c.y;
            if (c.shape) {
                EXPECT_EQ(View_InstanceOnBoundary(rock, *view), c.boundary) << c.x << "," << c.y;
            }
        }
    }
}

// A square turned a quarter is the square again: the edge test must agree with the plain one.
TEST_F(BoundaryEvents, QuarterTurnAgreesWithThePlainView) {
    View(0, 100, 100, 100, 100);
    View(1, 100, 100, 100, 100, 90);
    ViewBounds plain, turned;
    View_ComputeBounds(room.views[0], &plain);
    View_ComputeBounds(room.views[1], &turned);
    EXPECT_TRUE(turned.rotated);
    int32_t id = 100001;
    for (float x : {50.0f, 95.0f, 120.0f, 190.0f, 210.0f}) {
        for (float y : {50.0f, 120.0f, 190.0f}) {
            for (bool shape : {false, true}) {
                CInstance* rock = Rock(id++, x, y, shape);
                rock->ComputeBoundingBox();
                EXPECT_EQ(View_InstanceOutside(rock, shape, turned), View_InstanceOutside(rock, shape, plain))
                    << shape << " " << x << "," << y;
                if (shape) {
                    EXPECT_EQ(View_InstanceOnBoundary(rock, turned), View_InstanceOnBoundary(rock, plain))
                        << x << "," << y;
                }
            }
        }
    }
}

TEST_F(BoundaryEvents, ARoomChangeHoldsTheEventsBack) {
    Rock(100001, 150, 50, false);
    g_NewRoomRequest = 3;
    EXPECT_EQ(Step(), Events{});
    g_NewRoomRequest = ROOM_REQUEST_NONE;
}

}  // namespace
