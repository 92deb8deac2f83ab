#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputEvents.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

using worldtest::OBJ_ENEMY;
using worldtest::OBJ_ROCK;

// "<id>:<type>,<subtype>" for every event run.
std::vector<std::string> g_fired;
worldtest::World* g_world = nullptr;
int32_t g_spawnId = 0;

void Record(CInstance* self, CInstance*) {
    g_fired.push_back(std::to_string(self->id) + ":" + std::to_string(g_EventContext.eventType) + "," +
                      std::to_string(g_EventContext.eventSubtype));
}

void SpawnRock(CInstance* self, CInstance* other);

}  // namespace

namespace tsl::game {

// The bodies the tests enter for input events: one records the event, one also makes a rock.
TSL_EVENT(objRock, Keyboard, 0) { Record(self.Instance(), other.Instance()); }
TSL_EVENT(objRock, KeyPress, 0) { SpawnRock(self.Instance(), other.Instance()); }

}  // namespace tsl::game

namespace {

constexpr const char* kRecord = "tsl_Object_objRock_Keyboard_0";
constexpr const char* kSpawnRock = "tsl_Object_objRock_KeyPress_0";

constexpr int32_t kBox = 0;  // 16 x 16, origin at the top-left

bool Sprites(int32_t index, SpriteCollisionInfo* out) {
    if (index != kBox) return false;
    *out = SpriteCollisionInfo{1, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 15, 15, 0, 0, 16, 16};
    return true;
}

int32_t g_joystickReads = 0;
uint32_t g_joystickButtons = 0;
bool FakeJoystick(int32_t id, LegacyJoystick* out) {
    ++g_joystickReads;
    if (id != 1) return false;
    *out = LegacyJoystick{};
    out->x = out->y = 32767;
    out->buttons = g_joystickButtons;
    return true;
}

class Events : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        g_world = this;
        ASSERT_TRUE(codetest::LinkCode());
        Sprite_SetCollisionLookup(Sprites);
        g_GameHeader.version2 = false;
        g_LayerRuntime = false;
        g_fired.clear();
        WindowState_Reset();
        room.width = 640;  // one room pixel per window pixel
        room.height = 480;
        IO_SetRecording(nullptr, nullptr);
        IO_Init();
        IO_Update();
        IO_ResetJoystickEvents();
        g_LegacyJoystickRead = FakeJoystick;
        g_joystickReads = 0;
        g_joystickButtons = 0;
    }
    void TearDown() override {
        g_LegacyJoystickRead = Gamepad_ReadLegacyJoystick;
        IO_Shutdown();
        Sprite_SetCollisionLookup(nullptr);
        Object_FreeEventLists();
        g_GameHeader.version2 = false;
        g_world = nullptr;
        World::TearDown();
        g_GameLink = nullptr;
    }
    static void Handle(int32_t object, int32_t type, std::initializer_list<int32_t> numbers,
                       const char* body = kRecord) {
        for (int32_t n : numbers) codetest::AttachAt(body, object, type, n);
    }
    static void Build() {
        Object_LinkAndWiden();
        Object_BuildEventLists();
    }
    CInstance* Box(int32_t id, float x, float y) {
        CInstance* i = Spawn(OBJ_ROCK, id);
        i->sprite_index = kBox;
        i->x = x;
        i->y = y;
        i->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    // One step: the messages were sent already; update and run the three dispatchers.
    static std::vector<std::string> Step() {
        g_fired.clear();
        IO_Update();
        IO_DispatchKeyEvents();
        IO_DispatchJoystickEvents();
        HandleMouse();
        return g_fired;
    }
    static std::vector<std::string> MouseStepWithJoystick() {
        g_fired.clear();
        IO_Update();
        IO_DispatchJoystickEvents();
        return g_fired;
    }
    static std::vector<std::string> MouseStep() {
        g_fired.clear();
        IO_Update();
        HandleMouse();
        return g_fired;
    }

public:
    CInstance* SpawnFromHandler() { return Spawn(OBJ_ROCK, g_spawnId++); }
};

using V = std::vector<std::string>;

void SpawnRock(CInstance* self, CInstance* other) {
    Record(self, other);
    if (g_world) static_cast<Events*>(g_world)->SpawnFromHandler();
}

}  // namespace

TEST_F(Events, KeyboardEventsPerStep) {
    Handle(OBJ_ROCK, EV_KEYBOARD, {0, 1, 'A'});
    Handle(OBJ_ROCK, EV_KEYPRESS, {0, 1, 'A'});
    Handle(OBJ_ROCK, EV_KEYRELEASE, {0, 1, 'A'});
    Build();
    Box(100001, 500, 400);
    EXPECT_EQ(Step(), (V{"100001:5,0", "100001:9,0", "100001:10,0"}));
    IO_OnKeyDown('A', false);
    EXPECT_EQ(Step(), (V{"100001:5,65", "100001:9,65", "100001:5,1", "100001:9,1", "100001:10,0"}));
    IO_OnKeyDown('A', true);
    EXPECT_EQ(Step(), (V{"100001:5,65", "100001:5,1", "100001:9,0", "100001:10,0"}));
    IO_OnKeyUp('A');
    EXPECT_EQ(Step(), (V{"100001:10,65", "100001:5,0", "100001:9,0", "100001:10,1"}));
    // Codes 0..7 fire no event of their own.
    IO_OnKeyDown(7, false);
    EXPECT_EQ(Step(), (V{"100001:5,0", "100001:9,0", "100001:10,0"}));
}

TEST_F(Events, HeldLeftPressFiresInTheOrderOfTheMode) {
    const std::vector<int32_t> mouse = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    struct Case {
        bool version2;
        V first;
    };
    const Case cases[] = {
        {false, {"100001:6,0", "100001:6,50", "100001:6,4", "100001:6,12", "100001:6,53"}},
        {true, {"100001:6,4", "100001:6,12", "100001:6,53", "100001:6,0", "100001:6,50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version2 ? "version 2" : "older");
        TearDown();
        SetUp();
        g_GameHeader.version2 = c.version2;
        for (int32_t n : mouse) Handle(OBJ_ROCK, EV_MOUSE, {n});
        Build();
        Box(100001, 0, 0);
        IO_OnMouseMove(5, 5);
        EXPECT_EQ(MouseStep(), (V{"100001:6,3"}));  // no button
        IO_OnMouseDown(1, 5, 5);
        EXPECT_EQ(MouseStep(), c.first);
        EXPECT_EQ(MouseStep(), (V{"100001:6,0", "100001:6,50"}));
        EXPECT_EQ(MouseStep(), (V{"100001:6,0", "100001:6,50"}));
        IO_OnMouseUp(1, 5, 5);
        EXPECT_EQ(MouseStep(), (V{"100001:6,3", "100001:6,7", "100001:6,13", "100001:6,56"}));
        // Away from the instance only the global events reach it.
        IO_OnMouseMove(300, 300);
        IO_OnMouseDown(2, 300, 300);
        EXPECT_EQ(MouseStep(), (c.version2 ? V{"100001:6,12", "100001:6,54", "100001:6,51"}
                                           : V{"100001:6,51", "100001:6,12", "100001:6,54"}));
    }
}

TEST_F(Events, EnterAndLeaveFireOncePerCrossing) {
    Handle(OBJ_ROCK, EV_MOUSE, {EV_MOUSE_ENTER, EV_MOUSE_LEAVE});
    Build();
    Box(100001, 0, 0);
    Box(100002, 200, 200);  // away from the mouse: neither event
    IO_OnMouseMove(5, 5);
    EXPECT_EQ(MouseStep(), (V{"100001:6,10"}));
    EXPECT_EQ(MouseStep(), V{});
    IO_OnMouseMove(100, 100);
    EXPECT_EQ(MouseStep(), (V{"100001:6,11"}));
    EXPECT_EQ(MouseStep(), V{});
}

TEST_F(Events, WheelEventsGoToAll) {
    Handle(OBJ_ROCK, EV_MOUSE, {EV_MOUSE_WHEEL_UP, EV_MOUSE_WHEEL_DOWN});
    Build();
    Box(100001, 300, 300);
    IO_OnWheelUp(nullptr);
    IO_OnWheelDown(nullptr);
    EXPECT_EQ(MouseStep(), (V{"100001:6,60", "100001:6,61"}));
    EXPECT_EQ(MouseStep(), V{});
}

TEST_F(Events, InstanceMadeDuringADispatchWaitsForTheNext) {
    Handle(OBJ_ROCK, EV_KEYBOARD, {0}, kSpawnRock);
    Build();
    Box(100001, 300, 300);
    g_spawnId = 100002;
    IO_DispatchEventToAll(EV_KEYBOARD, 0);
    EXPECT_EQ(g_fired, (V{"100001:5,0"}));
    g_fired.clear();
    IO_DispatchEventToAll(EV_KEYBOARD, 0);
    EXPECT_EQ(g_fired, (V{"100001:5,0", "100002:5,0"}));
}

TEST_F(Events, JoysticksArePolledOnlyWhenSomeObjectListens) {
    Handle(OBJ_ROCK, EV_KEYBOARD, {0});
    Build();
    Box(100001, 300, 300);
    Step();
    Step();
    EXPECT_EQ(g_joystickReads, 0);

    TearDown();
    SetUp();
    Handle(OBJ_ROCK, EV_MOUSE, {21, 22, 23, 16});
    Build();
    Box(100001, 300, 300);
    g_joystickButtons = 1u << 2;  // the third button held
    EXPECT_EQ(MouseStepWithJoystick(), (V{"100001:6,23"}));
    EXPECT_EQ(MouseStepWithJoystick(), (V{"100001:6,23"}));
    EXPECT_GT(g_joystickReads, 0);
}
