#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/State/StepTiming.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Files/Support/Support.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

using P = StepPhase;

// Everything a step told its observer, and what the test wants done inside a phase.
struct Watch {
    std::vector<StepPhase> phases;
    StepPhase actAt = P::Scroll;
    void (*action)() = nullptr;
    int64_t busyMicros = 0;  // time a phase "takes" on the fake clock
};
Watch g_watch;

void Observe(StepPhase phase) {
    g_watch.phases.push_back(phase);
    if (phase == g_watch.actAt && g_watch.action) g_watch.action();
    if (phase == P::Step) Harness_AdvanceClock(g_watch.busyMicros);
}

const std::vector<StepPhase> kFullStep = {
    P::GarbageCollector, P::GpuState, P::Input, P::PlatformTick, P::AdvanceInstances,
    P::Backgrounds, P::BeginStep, P::NetworkAndSteam, P::Alarms, P::KeyboardEvents,
    P::JoystickEvents, P::MouseEvents, P::Step, P::Movement, P::OtherEvents, P::AsyncEvents,
    P::Collisions, P::EndStep, P::Particles, P::Draw, P::Scroll};

// Rooms: 0 "rmA" at 30 steps a second, 1 "rmB" at 60 (persistent), 2 "rmC" at speed 0.
std::vector<uint8_t> TinyGame(uint32_t major = 1) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = major;
    header.projectName = "Tiny";
    header.roomOrder = {0, 1, 2};
    header.frameRate = 50.0f;
    datafile::WriteHeader(w, header);
    std::vector<datafile::RoomDef> rooms(3);
    rooms[0].name = "rmA";
    rooms[1].name = "rmB";
    rooms[1].speed = 60;
    rooms[1].persistent = true;
    rooms[2].name = "rmC";
    rooms[2].speed = 0;
    datafile::WriteRooms(w, rooms, header.version);
    return w.Finish();
}

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override {
        g_watch = Watch{};
        g_EngineOptions.freezeWhenInactive = false;
        g_MainWindowActive = true;
        g_SwapIntervalAccepted = false;
        StepDriver_SetObserver(Observe);
    }
    void TearDown() override {
        StepDriver_SetObserver(nullptr);
        Harness_Stop();
        g_SwapIntervalAccepted = false;
    }
    void Start(uint32_t major = 1) {
        image_ = TinyGame(major);
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText();
        g_watch.phases.clear();
    }
    // Microseconds the next frame sleeps on the fake clock.
    static int64_t NextFrameSleep() { return NextFramesSleep(1); }
    // The same for the next frames frames: at rates that do not divide a second, single waits
    // differ by a microsecond as the fraction carries over.
    static int64_t NextFramesSleep(int32_t frames) {
        const int64_t before = Harness_Now();
        Harness_RunFrames(frames);
        return Harness_Now() - before - frames * g_watch.busyMicros;
    }
    std::vector<uint8_t> image_;
};

TEST_F(MainLoopTest, StepRunsEveryPhaseInOrder) {
    Start();
    Harness_RunFrames(1);
    EXPECT_EQ(g_watch.phases, kFullStep);
    EXPECT_EQ(g_StepCounter, 1);
}

TEST_F(MainLoopTest, TimelinesRunOnlyWhileSomeInstanceHasOne) {
    Start();
    auto* inst = new CInstance(0, 0, 100001, 0, false);
    inst->instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    InstanceList_InsertByDepth(&CurrentRoom->active, inst);
    Harness_RunFrames(1);
    std::vector<StepPhase> expected = kFullStep;
    expected.insert(expected.begin() + 8, P::Timelines);
    EXPECT_EQ(g_watch.phases, expected);
}

TEST_F(MainLoopTest, InactiveWindowWithFreezeEndsTheStepAfterInput) {
    Start();
    g_EngineOptions.freezeWhenInactive = true;
    g_MainWindowActive = false;
    Harness_RunFrames(1);
    EXPECT_EQ(g_watch.phases,
              (std::vector<StepPhase>{P::GarbageCollector, P::GpuState, P::Input, P::PlatformTick}));
}

CInstance* g_made = nullptr;

TEST_F(MainLoopTest, InstancesMadeInAPhaseJoinTheRoomBeforeTheNext) {
    Start();
    g_watch.actAt = P::Alarms;
    g_watch.action = [] {
        g_made = new CInstance(0, 0, 100002, 0, false);
        ChangeList_Add(&AddedInstances, g_made);
    };
    Harness_RunFrames(1);
    ASSERT_EQ(CurrentRoom->active.count, 1);
    EXPECT_EQ(CurrentRoom->active.first, g_made);
    EXPECT_EQ(AddedInstances.count, 0);
}

TEST_F(MainLoopTest, DepthChangesResortTheRoomAfterThePhase) {
    Start();
    auto* a = new CInstance(0, 0, 100001, 0, false);
    auto* b = new CInstance(0, 0, 100002, 0, false);
    a->depth = 0;
    b->depth = 10;
    InstanceList_InsertByDepth(&CurrentRoom->active, a);
    InstanceList_InsertByDepth(&CurrentRoom->active, b);
    g_made = b;
    g_watch.actAt = P::Step;
    g_watch.action = [] {
        g_made->depth = -5;
        ChangeList_Add(&DepthChangedInstances, g_made);
    };
    Harness_RunFrames(1);
    EXPECT_EQ(CurrentRoom->active.first, b);
    EXPECT_EQ(CurrentRoom->active.last, a);
    EXPECT_EQ(DepthChangedInstances.count, 0);
}

TEST_F(MainLoopTest, RoomChangeInAPhaseEndsTheStepAfterItsFold) {
    const StepPhase cases[] = {P::BeginStep, P::Alarms, P::Step, P::Collisions, P::EndStep};
    for (StepPhase at : cases) {
        SCOPED_TRACE(static_cast<int>(at));
        Start();
        g_watch.actAt = at;
        g_watch.action = [] {
            g_made = new CInstance(0, 0, 100003, 0, false);
            ChangeList_Add(&AddedInstances, g_made);
            g_NewRoomRequest = 1;
        };
        Harness_RunFrames(1);
        EXPECT_EQ(g_watch.phases.back(), at);
        EXPECT_EQ(g_StepCounter, 0) << "the step did not complete";
        EXPECT_EQ(g_CurrentRoomIndex, 1) << "the room changed at the end of the frame";
        EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_NONE);
        Harness_Stop();
    }
}

TEST_F(MainLoopTest, EachRoomRequestHasItsEffect) {
    struct Case {
        int32_t request;
        bool running;
        int32_t room;
    };
    const Case cases[] = {
        {ROOM_REQUEST_NONE, true, 2},
        {ROOM_REQUEST_END_GAME, false, 2},
        {ROOM_REQUEST_LAUNCH_GAME, false, 2},
        {ROOM_REQUEST_RESTART, true, 0},
        {ROOM_REQUEST_LOAD_GAME, true, 2},
        {2, true, 2},
        {3, false, 2},   // names no room: the game ends
        {-7, false, 2},  // neither a code nor a room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Start();
        g_NewRoomRequest = 2;
        Harness_RunFrames(3);
        ASSERT_EQ(g_CurrentRoomIndex, 2);
        ASSERT_EQ(g_StepCounter, 2);
        g_NewRoomRequest = c.request;
        Harness_RunFrames(1);
        EXPECT_EQ(g_RunState != 0, c.running);
        EXPECT_EQ(g_CurrentRoomIndex, c.room);
        if (c.running) {
            EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_NONE);
        }
        if (c.request == ROOM_REQUEST_RESTART) {
            EXPECT_EQ(g_StepCounter, 0) << "restart starts the first room afresh";
        }
        Harness_Stop();
    }
}

TEST_F(MainLoopTest, PersistentInstanceKeepsItsIdAndStateAcrossRooms) {
    Start();
    auto* keep = new CInstance(5, 6, 100010, 0, false);
    keep->instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    keep->hspeed = 1;
    g_InstanceIdMap.Insert(keep->id, keep);
    InstanceList_InsertByDepth(&CurrentRoom->active, keep);
    auto* drop = new CInstance(0, 0, 100011, 0, false);
    g_InstanceIdMap.Insert(drop->id, drop);
    InstanceList_InsertByDepth(&CurrentRoom->active, drop);

    g_NewRoomRequest = 2;
    Harness_RunFrames(1);
    ASSERT_EQ(g_CurrentRoomIndex, 2);
    ASSERT_EQ(CurrentRoom->active.count, 1);
    CInstance* carried = CurrentRoom->active.first;
    EXPECT_EQ(carried->id, 100010);
    EXPECT_EQ(Instance_FindById(100010), carried);
    EXPECT_EQ(Instance_FindById(100011), nullptr);
    Harness_RunFrames(1);
    EXPECT_FLOAT_EQ(carried->x, 6.0f) << "one movement step in the new room";
}

TEST_F(MainLoopTest, PersistentRoomIsResumedWithItsInstances) {
    Start();
    g_NewRoomRequest = 1;
    Harness_RunFrames(1);
    CRoom* roomB = CurrentRoom;
    auto* stay = new CInstance(0, 0, 100020, 0, false);
    g_InstanceIdMap.Insert(stay->id, stay);
    InstanceList_InsertByDepth(&CurrentRoom->active, stay);
    g_NewRoomRequest = 0;
    Harness_RunFrames(1);
    EXPECT_EQ(RoomTable_Get(1), roomB);
    EXPECT_EQ(Instance_FindById(100020), nullptr) << "a left room's instances are not found";
    g_NewRoomRequest = 1;
    Harness_RunFrames(1);
    EXPECT_EQ(CurrentRoom, roomB);
    EXPECT_EQ(CurrentRoom->active.first, stay);
    EXPECT_EQ(Instance_FindById(100020), stay);
}

TEST_F(MainLoopTest, FrameSleepsForTheRoomSpeed) {
    struct Case {
        int32_t room;  // -1: no room
        int64_t sleep;
    };
    // Three frames each.
    const Case cases[] = {{0, 100000}, {1, 50000}, {-1, 50000}, {2, 3000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Start();
        if (c.room < 0) {
            g_NewRoomRequest = 1;  // leave the first room, then drop the room
            Harness_RunFrames(1);
            EndRoom(false);
            EndRoom(false);
            CurrentRoom = nullptr;
        } else if (c.room != 0) {
            g_NewRoomRequest = c.room;
            Harness_RunFrames(1);
        }
        Harness_RunFrames(1);  // the first frame after a switch waits from the switch
        const int32_t sleepsBefore = Harness_SleepCount();
        EXPECT_EQ(NextFramesSleep(3), c.sleep);
        EXPECT_GT(Harness_SleepCount(), sleepsBefore) << "the wait sleeps; it does not spin";
        if (c.room == 2) {
            EXPECT_EQ(Room_GetSpeed(CurrentRoom), 1) << "a speed of 0 is stored back as 1";
        }
        Harness_Stop();
    }
}

TEST_F(MainLoopTest, SlowFrameDoesNotWait) {
    Start();
    g_watch.busyMicros = 50000;
    Harness_RunFrames(1);
    const int32_t sleeps = Harness_SleepCount();
    EXPECT_EQ(NextFrameSleep(), 0);
    EXPECT_EQ(g_FrameWait, 0);
    EXPECT_EQ(Harness_SleepCount(), sleeps);
}

// Frames are due a period after the last was due, so late wake-ups and slow frames cost no
// frames as long as they stay within a period; a longer hitch is not made up in a burst.
TEST_F(MainLoopTest, LatenessDoesNotAccumulate) {
    struct Case {
        int64_t overshoot;  // of every sleep
        int64_t busy;       // of every step
        int64_t thirty;     // µs that 30 frames take at 30 steps a second
    };
    const Case cases[] = {{0, 0, 1000000}, {700, 0, 1000000}, {0, 30000, 1000000}, {2000, 25000, 1000000},
                          {0, 40000, 30 * 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overshoot << " " << c.busy);
        Start();
        Harness_SetSleepOvershoot(c.overshoot);
        g_watch.busyMicros = c.busy;
        Harness_RunFrames(1);
        const int64_t before = Harness_Now();
        Harness_RunFrames(30);
        EXPECT_LE(Harness_Now() - before - c.thirty, c.overshoot);
        EXPECT_GE(Harness_Now() - before - c.thirty, -c.overshoot);
        Harness_Stop();
    }
    // A hitch of three periods: the next frame starts at once, the one after waits a whole one.
    g_watch.busyMicros = 0;
    Start();
    Harness_RunFrames(1);
    Harness_AdvanceClock(100000);
    EXPECT_EQ(NextFrameSleep(), 0);
    EXPECT_EQ(NextFrameSleep(), 33333);
}

TEST_F(MainLoopTest, ClockGoingBackwardsWaitsOneWholeFrame) {
    Start();
    Harness_RunFrames(1);
    Harness_AdvanceClock(-5000000);
    EXPECT_EQ(NextFrameSleep(), 33333);
}

TEST_F(MainLoopTest, MeasuredFpsIsCountedOncePerSecond) {
    Start();
    Harness_RunFrames(100);  // a little over three seconds at 30 steps a second
    EXPECT_EQ(g_MeasuredFps, 30);
}

TEST_F(MainLoopTest, VerticalBlanksPaceOnlyWhenTheSwapIntervalWasAccepted) {
    struct Case {
        bool accepted;
        int32_t room;
        int64_t sleep;
        int interval;
    };
    // 60 Hz display: rate 30 is two blanks, rate 60 one; without an accepted interval both
    // sleep (three frames; the recording device refuses the interval at the first present).
    const Case cases[] = {{true, 0, 0, 2}, {true, 1, 0, 1}, {false, 0, 100000, 0}, {false, 1, 50000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Start();
        if (c.room != 0) {
            g_NewRoomRequest = c.room;
            Harness_RunFrames(1);
        }
        Harness_RunFrames(1);
        g_SwapIntervalAccepted = c.accepted;
        EXPECT_EQ(NextFramesSleep(c.accepted ? 1 : 3), c.sleep);
        EXPECT_EQ(g_VsyncInterval, c.interval);
        Harness_Stop();
        g_SwapIntervalAccepted = false;
    }
}

TEST_F(MainLoopTest, NewerModeTakesTheRateFromTheFrameTimer) {
    Start(2);
    Harness_RunFrames(1);
    EXPECT_EQ(NextFrameSleep(), 20000);
    EXPECT_EQ(g_FrameRateInUse, 50);

    // The newer mode also tells a debugger about room switches.
    g_NewRoomRequest = 1;
    Harness_RunFrames(1);
    ASSERT_EQ(Debug_MessageCount(), 1);
    int32_t kind = 0;
    EXPECT_STREQ(Debug_Message(0, &kind), "Room switch from rmA to rmB");
    EXPECT_EQ(kind, DEBUG_MESSAGE_GAME);
}

TEST_F(MainLoopTest, HarnessRunsFramesOfATinyGame) {
    Start();
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Entering main loop.\n"), std::string::npos);
    EXPECT_EQ(Harness_RunFrames(10), 10);
    EXPECT_EQ(g_FrameCount, 10);
    EXPECT_EQ(g_StepCounter, 10);
    EXPECT_EQ(g_CurrentRoomIndex, 0);
    EXPECT_EQ(Harness_Now(), 333333);
    g_NewRoomRequest = ROOM_REQUEST_END_GAME;
    EXPECT_EQ(Harness_RunFrames(10), 1) << "the loop stops once the run state clears";
    EXPECT_EQ(Harness_ExitCount(), 0);
}

TEST_F(MainLoopTest, DamagedImageFailsTheLoadWithExitCode1) {
    std::vector<uint8_t> image = TinyGame();
    image.resize(image.size() - 3);
    EXPECT_FALSE(Harness_Start(image.data(), image.size()));
    EXPECT_EQ(Harness_LastExitCode(), 1);
}

TEST(InstanceImageTest, ImageIndexWrapsAtTheSpritesImageCount) {
    Sprite_Init();
    const int32_t sprite = Sprite_CreateNew();
    Sprite_Get(sprite)->frameCount = 4;
    CInstance inst(0, 0, 100001, 0, false);
    inst.SetSpriteIndex(sprite);
    inst.image_speed = 1;
    for (int i = 0; i < 4; ++i) Instance_AdvanceImage(&inst);
    EXPECT_FLOAT_EQ(inst.image_index, 0.0f);
    inst.image_speed = -1;
    Instance_AdvanceImage(&inst);
    EXPECT_FLOAT_EQ(inst.image_index, 3.0f);
    // Without a sprite (which set the index to 0) the index runs on unwrapped.
    inst.SetSpriteIndex(-1);
    inst.image_speed = 3;
    for (int i = 0; i < 2; ++i) Instance_AdvanceImage(&inst);
    EXPECT_FLOAT_EQ(inst.image_index, 6.0f);
    Sprite_Init();
}

// In the newer runtime the sprite's own speed scales image_speed: per step (type 1) or per
// second at the game's rate (any other type; nothing at a rate of 0).
TEST(InstanceImageTest, TheNewerRuntimeScalesBySpriteSpeed) {
    struct Case {
        bool layerRuntime;
        int32_t speedType;
        float spriteSpeed;
        double fps;
        float imageSpeed, step;
    };
    const Case cases[] = {
        {false, 1, 3.0f, 60.0, 0.5f, 0.5f},   {true, 1, 3.0f, 60.0, 0.5f, 1.5f},
        {true, 0, 30.0f, 60.0, 0.25f, 0.125f}, {true, 0, 15.0f, 60.0, -1.0f, -0.25f},
    };
    const double savedFps = CFrameTimer::GetTargetFPS();
    for (const Case& c : cases) {
        Sprite_Init();
        CSprite* sprite = Sprite_Get(Sprite_CreateNew());
        sprite->frameCount = 100;
        sprite->playbackSpeedType = c.speedType;
        sprite->playbackSpeed = c.spriteSpeed;
        g_LayerRuntime = c.layerRuntime;
        CFrameTimer::SetFPS(c.fps);
        CInstance inst(0, 0, 100001, 0, false);
        inst.SetSpriteIndex(sprite->index);
        inst.image_index = 50;
        inst.image_speed = c.imageSpeed;
        Instance_AdvanceImage(&inst);
        EXPECT_FLOAT_EQ(inst.image_index, 50 + c.step) << c.speedType << " " << c.layerRuntime;
    }
    g_LayerRuntime = false;
    CFrameTimer::SetFPS(savedFps);
    Sprite_Init();
}

}  // namespace
