#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Support/Support.h"

namespace {

std::string& Captured() {
    static std::string text;
    return text;
}

class DebugTest : public testing::Test {
protected:
    void SetUp() override {
        Debug_FreeMessages();
        Captured().clear();
        Console_SetStdoutSink([](const char* text, size_t length) { Captured().append(text, length); });
        // The service thread's rests yield instead of sleeping.
        static const TimingSource source{[] { return int64_t{0}; }, [](int64_t) { std::this_thread::yield(); }};
        Timing_SetSource(&source);
    }
    void TearDown() override {
        Debug_StopServiceThread();
        Debug_FreeMessages();
        Profiler::Free();
        Console_SetStdoutSink(nullptr);
        Timing_SetSource(nullptr);
    }
};

TEST_F(DebugTest, MessagesQueueInOrderWithKindAndFormattedText) {
    EXPECT_EQ(Debug_AddMessage(DEBUG_MESSAGE_GAME, "Room switch from %s to %s", "rmA", "rmB"), DEBUG_MESSAGE_GAME);
    EXPECT_EQ(Debug_AddMessage(DEBUG_MESSAGE_GRAPHICS, "Create %ix%i surface (id %i)", 64, 32, 3), DEBUG_MESSAGE_GRAPHICS);
    ASSERT_EQ(Debug_MessageCount(), 2);
    int32_t kind = 0;
    EXPECT_STREQ(Debug_Message(0, &kind), "Room switch from rmA to rmB");
    EXPECT_EQ(kind, DEBUG_MESSAGE_GAME);
    EXPECT_STREQ(Debug_Message(1, &kind), "Create 64x32 surface (id 3)");
    EXPECT_EQ(kind, DEBUG_MESSAGE_GRAPHICS);
    EXPECT_EQ(Debug_Message(2, &kind), nullptr);
    EXPECT_EQ(Debug_Message(-1, &kind), nullptr);
}

TEST_F(DebugTest, LongTextIsCutTo511Characters) {
    std::string text(600, 'a');
    text[510] = 'b';
    text[511] = 'c';
    Debug_AddMessage(DEBUG_MESSAGE_OUTPUT, "%s", text.c_str());
    EXPECT_EQ(std::string(Debug_Message(0, nullptr)), std::string(510, 'a') + "b");
}

TEST_F(DebugTest, QueueHoldsAtMost4096Messages) {
    for (int i = 0; i < 4096; ++i) Debug_AddMessage(DEBUG_MESSAGE_OUTPUT, "m%d", i);
    EXPECT_FALSE(Debug_MessageOverflow());
    EXPECT_EQ(Debug_AddMessage(DEBUG_MESSAGE_GAME, "refused"), DEBUG_MESSAGE_GAME);
    EXPECT_TRUE(Debug_MessageOverflow());
    ASSERT_EQ(Debug_MessageCount(), 4096);
    EXPECT_STREQ(Debug_Message(0, nullptr), "m0");
    EXPECT_STREQ(Debug_Message(63, nullptr), "m63");
    EXPECT_STREQ(Debug_Message(64, nullptr), "m64");
    EXPECT_STREQ(Debug_Message(4095, nullptr), "m4095");
}

TEST_F(DebugTest, HooksAnswerAsWithoutADebugger) {
    Debug_AddMessage(DEBUG_MESSAGE_OUTPUT, "kept");
    for (int frame = 0; frame < 3; ++frame) Debug_Tick();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(Debug_PickedInstance(), -1);
    EXPECT_FALSE(Debug_ServiceThreadRunning());
    EXPECT_FALSE(g_DebugFrameWaitOff);
    EXPECT_EQ(Debug_MessageCount(), 1);
    EXPECT_EQ(Captured(), "");

    // Nothing could end a pause, so it ends at once without a step.
    EXPECT_FALSE(Debug_WaitWhilePaused());
    EXPECT_FALSE(Debug_IsPaused());
}

TEST_F(DebugTest, DisconnectTurnsTheProfilerOffAndFrameWaitingOn) {
    Profiler::Setup("unused_profile.txt", 0);
    Profiler::FrameStart();
    ASSERT_TRUE(g_ProfilerOn);
    g_DebugFrameWaitOff = true;

    Debug_SetConnected(true);
    EXPECT_TRUE(Debug_IsConnected());
    Debug_SetConnected(false);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_EQ(Captured(), "Debugger connected\nDebugger disconnected\n");
    EXPECT_FALSE(g_ProfilerOn);
    EXPECT_FALSE(Profiler::IsActive());
    EXPECT_FALSE(g_DebugFrameWaitOff);
    Profiler::FrameStart();
    EXPECT_FALSE(g_ProfilerOn);
}

TEST_F(DebugTest, ServiceThreadSuspendsTheProfilerAndStartsOnce) {
    Profiler::Setup("unused_profile.txt", 0);
    Profiler::FrameStart();
    ASSERT_TRUE(g_ProfilerOn);

    Debug_StartServiceThread();
    EXPECT_TRUE(Debug_ServiceThreadRunning());
    EXPECT_FALSE(g_ProfilerOn);
    Debug_StartServiceThread();
    EXPECT_TRUE(Debug_ServiceThreadRunning());

    Debug_StopServiceThread();
    EXPECT_FALSE(Debug_ServiceThreadRunning());
    EXPECT_TRUE(g_ProfilerOn);
}

}  // namespace
