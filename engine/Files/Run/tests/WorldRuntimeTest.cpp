#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/InstanceIterator.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Sprite/Sprite.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

// Everything the handlers saw, "<what>:<self id>".
std::vector<std::string> g_log;
// What the Step handler of oActor does this test; null: nothing.
void (*g_onStep)(CInstance* self) = nullptr;
void (*g_onRoomStart)(CInstance* self) = nullptr;

void Log(const char* what, CInstance* self) { g_log.push_back(std::string(what) + ":" + std::to_string(self->id)); }

bool g_destroyAgain = false;

}  // namespace

namespace tsl::game {

TSL_EVENT(oActor, PreCreate, 0) { Log("precreate", self.Instance()); }
TSL_EVENT(oActor, Create, 0) { Log("create", self.Instance()); }
TSL_EVENT(oActor, Step, 1) { Log("begin", self.Instance()); }
TSL_EVENT(oActor, Alarm, 0) { Log("alarm", self.Instance()); }
TSL_EVENT(oActor, Step, 0) {
    Log("step", self.Instance());
    if (g_onStep) g_onStep(self.Instance());
}
TSL_EVENT(oActor, Step, 2) { Log("end", self.Instance()); }
TSL_EVENT(oActor, Other, 4) {
    Log("roomstart", self.Instance());
    if (g_onRoomStart) g_onRoomStart(self.Instance());
}
TSL_EVENT(oActor, Other, 5) { Log("roomend", self.Instance()); }
TSL_EVENT(oActor, Other, 7) { Log("animend", self.Instance()); }
TSL_EVENT(oActor, Other, 2) { Log("gamestart", self.Instance()); }
TSL_EVENT(oActor, Destroy, 0) {
    Log("destroy", self.Instance());
    if (g_destroyAgain) Instance_Destroy(self.Instance());  // again from its own Destroy event: no second run
}
TSL_EVENT(oActor, CleanUp, 0) { Log("cleanup", self.Instance()); }
TSL_INSTANCE_CODE(rmStart, 0, PreCreate) { Log("precode", self.Instance()); }
TSL_INSTANCE_CODE(rmStart, 0, Create) { Log("code", self.Instance()); }
TSL_INSTANCE_CODE(rmStart, 1, Create) { Log("code", self.Instance()); }
TSL_ROOM_CODE(rmStart) { g_log.push_back("roomcode"); }
TSL_SCRIPT(GameEndScript) {
    g_log.push_back("gameendscript");
    return none;
}

}  // namespace tsl::game

namespace {

enum Obj : int32_t { O_ACTOR, O_QUIET, O_KEEPER, O_CHILD };
constexpr int32_t kLastPlacedId = 100010;

datafile::ObjectDef Actor(const char* name, bool persistent, int32_t depth) {
    datafile::ObjectDef o;
    o.name = name;
    o.persistent = persistent;
    o.depth = depth;
    return o;
}

datafile::RoomInstanceDef Placed(int32_t id, int32_t object, int32_t creation = -1, int32_t pre = -1) {
    datafile::RoomInstanceDef i;
    i.x = 10;
    i.y = 20;
    i.object = object;
    i.id = id;
    i.creationCode = creation;
    i.preCreateCode = pre;
    return i;
}

// Rooms: 0 "rmStart" (instances 100001 and 100002, a record without object, creation code);
// 1 "rmPersistent" (persistent, instance 100005); 2 "rmEmpty"; 3 "rmKeeperHome" (holds the
// persistent keeper 100009's placed twin).
std::vector<uint8_t> Game(uint32_t major) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = major;
    header.projectName = "World";
    header.roomOrder = {0, 1, 2, 3};
    header.lastInstanceId = kLastPlacedId;
    datafile::WriteHeader(w, header);
    datafile::ObjectDef quiet;
    quiet.name = "oQuiet";
    datafile::ObjectDef child;
    child.name = "oChild";
    child.parent = O_ACTOR;
    std::vector<datafile::ObjectDef> objects = {Actor("oActor", false, 0), quiet, Actor("oKeeper", true, 0), child};
    std::vector<datafile::CodeEntryDef> code;
    codetest::AddCode(code, objects);
    objects[O_KEEPER].events = objects[O_ACTOR].events;  // the keeper acts as the actor does
    datafile::WriteObjects(w, objects, header.version);
    std::vector<datafile::RoomDef> rooms(4);
    rooms[0].name = "rmStart";
    rooms[0].creationCode = codetest::CodeIndex("tsl_Room_rmStart_Create");
    rooms[0].instances = {Placed(100001, O_ACTOR, codetest::CodeIndex("tsl_RoomCC_rmStart_0_Create"),
                                 codetest::CodeIndex("tsl_RoomCC_rmStart_0_PreCreate")),
                          Placed(100003, -1), Placed(100002, O_ACTOR, codetest::CodeIndex("tsl_RoomCC_rmStart_1_Create"))};
    rooms[1].name = "rmPersistent";
    rooms[1].persistent = true;
    rooms[1].instances = {Placed(100005, O_ACTOR)};
    rooms[2].name = "rmEmpty";
    rooms[3].name = "rmKeeperHome";
    rooms[3].instances = {Placed(100009, O_KEEPER), Placed(100010, O_ACTOR)};
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteGameEndScripts(w, {static_cast<uint32_t>(codetest::CodeIndex("tsl_Script_GameEndScript"))});
    datafile::WriteCode(w, header.version, code);
    return w.Finish();
}

class WorldRuntime : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_onStep = nullptr;
        g_onRoomStart = nullptr;
        g_destroyAgain = false;
        Harness_SetGame(tsl::RegisterGame());
    }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
    }
    void Start(uint32_t major = 1) {
        image_ = Game(major);
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText() << Harness_ErrorText();
    }
    // The log so far; the log starts again empty.
    static std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(g_log);
        return taken;
    }
    std::vector<uint8_t> image_;
};

using Log_ = std::vector<std::string>;

TEST_F(WorldRuntime, RoomStartRunsCreationInRecordOrderThenGameStartRoomCodeAndRoomStart) {
    Start();
    EXPECT_EQ(Take(), (Log_{"precreate:100001", "precode:100001", "create:100001", "code:100001",
                            "precreate:100002", "create:100002", "code:100002", "gamestart:100001",
                            "gamestart:100002", "roomcode", "roomstart:100001", "roomstart:100002"}));
    // The record without an object made no instance.
    EXPECT_EQ(Instance_FindById(100003), nullptr);
    ASSERT_NE(Instance_FindById(100001), nullptr);
    EXPECT_TRUE(Instance_FindById(100001)->instanceFlags & INSTANCE_FLAG_CREATED);
}

TEST_F(WorldRuntime, StepRaisesItsEventsInPhaseOrder) {
    Start();
    Instance_FindById(100002)->SetAlarm(0, 1);
    Take();
    Harness_RunFrames(1);
    EXPECT_EQ(Take(), (Log_{"begin:100001", "begin:100002", "alarm:100002", "step:100001", "step:100002",
                            "end:100001", "end:100002"}));
    Harness_RunFrames(1);
    EXPECT_EQ(Instance_FindById(100002)->GetAlarm(0), -1);  // fired once, then stopped
}

TEST_F(WorldRuntime, AlarmsCountDownOnlyFromZeroOrMore) {
    Start();
    struct Case {
        int32_t set;
        int32_t after;
        bool fires;
    } cases[] = {{1, 0, true}, {2, 1, false}, {0, -1, false}, {-1, -1, false}};
    for (const Case& c : cases) {
        Instance_FindById(100001)->SetAlarm(0, c.set);
        Take();
        Harness_RunFrames(1);
        const Log_ log = Take();
        const bool fired = std::find(log.begin(), log.end(), "alarm:100001") != log.end();
        EXPECT_EQ(fired, c.fires) << c.set;
        EXPECT_EQ(Instance_FindById(100001)->GetAlarm(0), c.after) << c.set;
    }
}

TEST_F(WorldRuntime, RunTimeInstancesFollowTheLargestPlacedId) {
    Start();
    CInstance* a = Instance_Create(O_QUIET, 0, 0);
    CInstance* b = Instance_CreateDepth(O_QUIET, 0, 0, -50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->id, kLastPlacedId + 1);
    EXPECT_EQ(b->id, kLastPlacedId + 2);
    EXPECT_EQ(Instance_FindById(kLastPlacedId + 2), b);
    EXPECT_EQ(CurrentRoom->active.first, b);  // the lowest depth is first
    EXPECT_TRUE(a->instanceFlags & INSTANCE_FLAG_CREATED);
    // Destroyed ids are not handed out again.
    Instance_Destroy(b);
    Harness_RunFrames(1);
    EXPECT_EQ(Instance_FindById(kLastPlacedId + 2), nullptr);
    EXPECT_EQ(Instance_Create(O_QUIET, 0, 0)->id, kLastPlacedId + 3);
}

// Images wrap at the sprite's image count and each wrap raises Animation End, in list order.
TEST_F(WorldRuntime, AnimationEndRunsOnEachWrapInListOrder) {
    Start();
    Sprite_Init();
    const int32_t sprite = Sprite_CreateNew();
    Sprite_Get(sprite)->frameCount = 4;
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    ASSERT_EQ(a->roomNext, b);
    for (CInstance* i : {b, a}) {
        i->SetSpriteIndex(sprite);
        i->image_index = 0;
        i->image_speed = 1;
    }
    b->image_speed = 2;
    Take();
    Harness_RunFrames(4);
    Log_ ends;
    for (const std::string& line : Take()) {
        if (line.rfind("animend", 0) == 0) ends.push_back(line);
    }
    EXPECT_EQ(ends, (Log_{"animend:100002", "animend:100001", "animend:100002"}));
    EXPECT_FLOAT_EQ(a->image_index, 0.0f);
    Sprite_Init();
}

TEST_F(WorldRuntime, CreatingANonExistingObjectReportsAndMakesNothing) {
    Start();
    const int32_t count = CurrentRoom->active.count;
    Take();
    EXPECT_EQ(Instance_Create(77, 0, 0), nullptr);
    EXPECT_EQ(Instance_CreateDepth(-5, 0, 0, 0), nullptr);
    EXPECT_EQ(CurrentRoom->active.count, count);
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Creating instance for non-existing object: 77"),
              std::string::npos);
}

TEST_F(WorldRuntime, InstanceMadeInStepMissesThatStepButGetsEndStep) {
    Start();
    g_onStep = [](CInstance* self) {
        if (self->id == 100001) Instance_Create(O_ACTOR, 0, 0);
    };
    Take();
    Harness_RunFrames(1);
    const Log_ log = Take();
    const std::string made = std::to_string(kLastPlacedId + 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "step:" + made), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "end:" + made), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "create:" + made), 1);
}

TEST_F(WorldRuntime, DestroyRunsOnceAndTheSweepDeletesAfterThePhase) {
    Start();
    g_destroyAgain = true;
    g_onStep = [](CInstance* self) {
        if (self->id != 100001) return;
        CInstance* other = Instance_FindById(100002);
        Instance_Destroy(other);
        Instance_Destroy(other);
        // Still there, marked, until the phase is over.
        EXPECT_EQ(Instance_FindById(100002), other);
        EXPECT_TRUE(other->instanceFlags & INSTANCE_FLAG_DESTROYED);
    };
    Take();
    Harness_RunFrames(1);
    EXPECT_EQ(Take(), (Log_{"begin:100001", "begin:100002", "step:100001", "destroy:100002", "cleanup:100002",
                            "end:100001"}));
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 1);
}

TEST_F(WorldRuntime, RoomChangeInStepEndsTheStepAndStartsTheNextRoom) {
    Start();
    g_onStep = [](CInstance* self) {
        if (self->id == 100001) Room_Goto(2);
    };
    Take();
    Harness_RunFrames(1);
    // The second instance's Step and every End Step are held back; the room ends.
    EXPECT_EQ(Take(), (Log_{"begin:100001", "begin:100002", "step:100001", "roomend:100001", "roomend:100002"}));
    EXPECT_EQ(g_CurrentRoomIndex, 2);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 0);
}

TEST_F(WorldRuntime, PersistentRoomKeepsItsInstancesAndSkipsCreationOnRevisit) {
    Start();
    Room_Goto(1);
    Harness_RunFrames(1);
    CInstance* kept = Instance_FindById(100005);
    ASSERT_NE(kept, nullptr);
    kept->x = 333;
    Room_Goto(0);
    Harness_RunFrames(1);
    EXPECT_EQ(Instance_FindById(100005), nullptr);  // out of the map while away
    Take();
    Room_Goto(1);
    Harness_RunFrames(1);
    const Log_ log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "create:100005"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "roomstart:100005"), 1);
    ASSERT_EQ(Instance_FindById(100005), kept);
    EXPECT_EQ(kept->x, 333);
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 1);
}

void CheckConsistent();

// The movement phase visits only instances with motion; what it does to each is what a walk
// over the whole room would do, through deactivation and a persistent room's absence.
TEST_F(WorldRuntime, MovementFollowsEveryWayOfGainingAndLosingMotion) {
    Start();
    Room_Goto(1);
    Harness_RunFrames(1);
    CInstance* away = Instance_FindById(100005);
    ASSERT_NE(away, nullptr);
    away->SetHSpeed(3);
    Room_Goto(0);
    Harness_RunFrames(1);
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    ASSERT_NE(b, nullptr);
    struct Case {
        const char* what;
        void (*set)(CInstance* i);
        float dx, dy;  // after one step
    };
    const Case cases[] = {
        {"speed and direction", [](CInstance* i) { i->SetSpeed(2); i->SetDirection(90); }, 0, -2},
        {"hspeed and vspeed", [](CInstance* i) { i->SetHSpeed(1.5f); i->SetVSpeed(-1); }, 1.5f, -1},
        {"gravity alone", [](CInstance* i) { i->SetGravity(0.5f); }, 0, 0.5f},
        {"friction stops a slow one", [](CInstance* i) { i->SetHSpeed(0.25f); i->SetFriction(1); }, 0, 0},
        {"friction without speed", [](CInstance* i) { i->SetFriction(1); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CInstance* i : {a, b}) {
            i->SetSpeed(0);
            i->SetGravity(0);
            i->SetFriction(0);
        }
        b->SetHSpeed(4);
        c.set(a);
        const float x = a->x, y = a->y;
        Harness_RunFrames(1);
        EXPECT_FLOAT_EQ(a->x - x, c.dx);
        EXPECT_FLOAT_EQ(a->y - y, c.dy);
        CheckConsistent();
    }
    // Stopped instances leave the walk; the one in the persistent room left it when its room did.
    a->SetSpeed(0);
    a->SetGravity(0);
    b->SetSpeed(0);
    Harness_RunFrames(1);
    EXPECT_EQ(g_MovingInstances.count, 0);

    b->SetHSpeed(2);
    b->SetDeactivated(true);
    UpdateActiveLists();
    float x = b->x;
    Harness_RunFrames(1);
    EXPECT_EQ(b->x, x);  // deactivated: still
    b->SetDeactivated(false);
    UpdateActiveLists();
    Harness_RunFrames(1);
    EXPECT_EQ(b->x, x + 2);

    Room_Goto(1);
    Harness_RunFrames(1);
    x = away->x;
    Harness_RunFrames(1);
    EXPECT_EQ(away->x, x + 3);  // back in its room, moving again
    CheckConsistent();
}

TEST_F(WorldRuntime, PersistentInstanceTravelsAndReplacesItsPlacedTwin) {
    Start();
    CInstance* keeper = Instance_Create(O_KEEPER, 5, 6);
    ASSERT_NE(keeper, nullptr);
    const int32_t id = keeper->id;
    keeper->SetAlarm(3, 40);
    Room_Goto(2);
    Harness_RunFrames(1);
    CInstance* moved = Instance_FindById(id);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, 5);
    EXPECT_EQ(moved->GetAlarm(3), 40);  // no handler for alarm 3: not counted down
    EXPECT_EQ(Object_GetByIndex(O_KEEPER)->instances.count, 1);

    // The placed keeper 100009 of the next room gives way to a carried instance of that id.
    Room_Goto(3);
    Harness_RunFrames(1);
    ASSERT_NE(Instance_FindById(100009), nullptr);
    Take();
    Room_Goto(0);
    Harness_RunFrames(1);
    Room_Goto(3);
    Harness_RunFrames(1);
    const Log_ log = Take();
    // The carried 100009 replaced the placed one: created once, in its first room only.
    EXPECT_EQ(std::count(log.begin(), log.end(), "create:100009"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "create:100010"), 1);
    EXPECT_EQ(Object_GetByIndex(O_KEEPER)->instances.count, 2);  // id and 100009
}

TEST_F(WorldRuntime, DeactivationMovesInstancesBetweenTheRoomsLists) {
    Start();
    CInstance* a = Instance_FindById(100001);
    a->SetDeactivated(true);
    UpdateActiveLists();
    EXPECT_EQ(CurrentRoom->deactivated.first, a);
    EXPECT_EQ(CurrentRoom->active.count, 1);
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 1);
    EXPECT_EQ(Instance_FindById(100001), a);  // still in the id map
    Take();
    Harness_RunFrames(1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "step:100001"), 0);

    a->depth = -10;
    a->SetDeactivated(false);
    UpdateActiveLists();
    EXPECT_EQ(CurrentRoom->active.first, a);  // back by depth
    EXPECT_EQ(CurrentRoom->deactivated.count, 0);
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 2);
}

TEST_F(WorldRuntime, ChangingObjectsRelinksAfterThePhase) {
    Start();
    CInstance* a = Instance_FindById(100001);
    Take();
    Instance_ChangeObject(a, O_ACTOR, true);  // its own object: nothing
    EXPECT_TRUE(Take().empty());
    Instance_ChangeObject(a, O_QUIET, true);
    Instance_ChangeObject(a, O_KEEPER, false);
    EXPECT_EQ(Take(), (Log_{"destroy:100001", "cleanup:100001"}));  // oQuiet has no creation events
    EXPECT_EQ(a->previousObject, Object_GetByIndex(O_ACTOR));
    EXPECT_EQ(ObjectChangedInstances.count, 1);
    CInstanceIterator pending(O_KEEPER, nullptr, nullptr, false);
    EXPECT_EQ(pending.Current(), a);  // found through the changed list before the fold
    UpdateActiveLists();
    EXPECT_EQ(Object_GetByIndex(O_ACTOR)->instances.count, 1);
    EXPECT_EQ(Object_GetByIndex(O_KEEPER)->instances.count, 1);
    EXPECT_TRUE(a->instanceFlags & INSTANCE_FLAG_PERSISTENT);
    EXPECT_EQ(a->previousObject, nullptr);
}

TEST_F(WorldRuntime, IteratorCoversEveryKindOfTarget) {
    Start();
    CInstance* a = Instance_FindById(100001);
    CInstance* b = Instance_FindById(100002);
    CInstance* child = Instance_Create(O_CHILD, 0, 0);
    CInstance* quiet = Instance_Create(O_QUIET, 0, 0);
    b->SetDeactivated(true);
    UpdateActiveLists();
    auto walk = [](int32_t target, CInstance* self, bool deactivated) {
        std::vector<CInstance*> seen;
        CInstanceIterator it(target, self, nullptr, deactivated);
        for (CInstance* i = it.Current(); i && seen.size() < 10; i = it.Current()) {
            seen.push_back(i);
            it.Next();
        }
        return seen;
    };
    using V = std::vector<CInstance*>;
    EXPECT_EQ(walk(-1, a, false), (V{a}));
    EXPECT_EQ(walk(O_ACTOR, nullptr, false), (V{a, child}));  // descendants too
    EXPECT_EQ(walk(O_ACTOR, nullptr, true), (V{a, child, b}));
    EXPECT_EQ(walk(quiet->id, nullptr, false), (V{quiet}));
    EXPECT_EQ(walk(kLastPlacedId + 99, nullptr, false), V{});
    EXPECT_EQ(walk(55, nullptr, false), V{});  // no such object
    EXPECT_EQ(walk(-3, nullptr, false).size(), 3u);
}

TEST_F(WorldRuntime, RoomRequestsAtTheEndsOfTheOrderEndTheGame) {
    struct Case {
        int32_t room;
        void (*request)();
        const char* message;
    } cases[] = {
        {3, Room_GotoNext, "Moving to next room after the last room."},
        {0, Room_GotoPrevious, "Moving to previous room before the first room."},
        {0, [] { Room_Goto(42); }, "Unexisting room number: 42"},
    };
    for (const Case& c : cases) {
        Start();
        if (c.room != 0) {
            Room_Goto(c.room);
            Harness_RunFrames(1);
        }
        c.request();
        EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_LAUNCH_GAME) << c.message;
        EXPECT_NE(std::string(Harness_ConsoleText()).find(c.message), std::string::npos) << Harness_ConsoleText();
        Harness_Stop();
    }
}

TEST_F(WorldRuntime, GameEndScriptsRunOnce) {
    Start();
    Take();
    Game_End();
    Game_End();
    EXPECT_EQ(Take(), (Log_{"gameendscript"}));
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_END_GAME);
}

TEST_F(WorldRuntime, LayerRuntimeCleansUpOrdinaryInstancesWhenTheRoomGoes) {
    Start(2);
    Instance_FindById(100002)->SetDeactivated(true);
    UpdateActiveLists();
    Take();
    Room_Goto(2);
    Harness_RunFrames(1);
    const Log_ log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "cleanup:100001"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "cleanup:100002"), 0);
}

TEST(WorldMath, FloatModKeepsResultsInRange) {
    EXPECT_FLOAT_EQ(Math_FloatMod(-1, 10), 9);
    EXPECT_FLOAT_EQ(Math_FloatMod(5, 0), 5);
    EXPECT_FLOAT_EQ(Math_FloatMod(25, 10), 5);
}

// Every list, map and count agrees after random sequences of creation, destruction, object
// and depth changes, (de)activation and room changes; ASan catches any dangling pointer.
void CheckConsistent() {
    if (!CurrentRoom) return;
    int32_t n = 0;
    float lastDepth = -1e30f;
    for (CInstance* i = CurrentRoom->active.first; i; i = i->roomNext, ++n) {
        ASSERT_EQ(i->roomList, &CurrentRoom->active);
        ASSERT_GE(i->listDepth, lastDepth);
        lastDepth = i->listDepth;
        if (!(i->instanceFlags & INSTANCE_FLAG_DESTROYED)) {
            ASSERT_EQ(Instance_FindById(i->id), i);
        }
    }
    ASSERT_EQ(n, CurrentRoom->active.count);
    // The movement walk reaches every active instance with motion.
    for (CInstance* i = CurrentRoom->active.first; i; i = i->roomNext) {
        ASSERT_TRUE(i->movingIndex >= 0 || !Instance_HasMotion(i)) << i->id;
    }
    for (int32_t m = 0; m < g_MovingInstances.count; ++m) ASSERT_EQ(g_MovingInstances.items[m]->movingIndex, m);
    n = 0;
    for (CInstance* i = CurrentRoom->deactivated.first; i; i = i->roomNext, ++n) {
        ASSERT_EQ(i->roomList, &CurrentRoom->deactivated);
    }
    ASSERT_EQ(n, CurrentRoom->deactivated.count);
    for (int32_t o = 0; o < g_ObjectCount; ++o) {
        const CObjectResource* object = Object_GetByIndex(o);
        int32_t count = 0;
        for (ObjectInstanceNode* node = object->instances.head; node; node = node->next, ++count) {
            ASSERT_NE(node->instance, nullptr);
            ASSERT_TRUE(node->instance->roomList == &CurrentRoom->active ||
                        ObjectChangedInstances.count > 0);
        }
        ASSERT_EQ(count, object->instances.count);
    }
}

TEST_F(WorldRuntime, RandomSequencesLeaveEverythingConsistent) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        Start(seed == 2 ? 2 : 1);
        static std::mt19937* rng;
        std::mt19937 engine(seed);
        rng = &engine;
        // Steps create, destroy and change instances from inside their own events.
        g_onStep = [](CInstance* self) {
            switch ((*rng)() % 8) {
            case 0: Instance_Create(static_cast<int32_t>((*rng)() % 4), 1, 1); break;
            case 1: Instance_Destroy(self); break;
            case 2: Instance_ChangeObject(self, static_cast<int32_t>((*rng)() % 4), (*rng)() % 2 == 0); break;
            case 3: self->depth = static_cast<float>((*rng)() % 7); ChangeList_Add(&DepthChangedInstances, self); break;
            case 4: if (CInstance* o = CurrentRoom->active.last) o->SetDeactivated(!(o->instanceFlags & INSTANCE_FLAG_DEACTIVATED)); break;
            case 5: self->SetSpeed(static_cast<float>((*rng)() % 3)); self->SetFriction(0.5f); break;
            default: break;
            }
        };
        for (int32_t frame = 0; frame < 60 && g_RunState != 0; ++frame) {
            const uint32_t r = engine() % 10;
            if (r == 0) Room_Goto(static_cast<int32_t>(engine() % 4));
            for (int32_t k = 0; k < 3; ++k) Instance_Create(static_cast<int32_t>(engine() % 4), 2, 2);
            if (CurrentRoom && CurrentRoom->deactivated.first && r == 1) CurrentRoom->deactivated.first->SetDeactivated(false);
            Harness_RunFrames(1);
            CheckConsistent();
        }
        g_onStep = nullptr;
        Harness_Stop();
    }
}

}  // namespace
