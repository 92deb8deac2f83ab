#include <cstdlib>
#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/State/StepTiming.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

class DisplayTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 32, 24);
    }
};

TEST(DeviceChoice, HeadlessAndWindowlessRunsRecord) {
    struct Case {
        bool headless, window;
        const char* environment;
        GPUDeviceKind kind;
    };
    const Case cases[] = {
        {true, true, nullptr, GPUDeviceKind::Recording},
        {false, false, nullptr, GPUDeviceKind::Recording},
        {false, true, nullptr, GPUDeviceKind::OpenGL},
        {false, true, "recording", GPUDeviceKind::Recording},
    };
    const char* saved = std::getenv("WENDLARK_GPU");
    const std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        if (c.environment) {
            setenv("WENDLARK_GPU", c.environment, 1);
        } else {
            unsetenv("WENDLARK_GPU");
        }
        EXPECT_EQ(GPUDevice_Choose(c.headless, c.window), c.kind);
    }
    if (saved) {
        setenv("WENDLARK_GPU", keep.c_str(), 1);
    } else {
        unsetenv("WENDLARK_GPU");
    }
}

TEST_F(DisplayTest, FramesDrawIntoTheScreenTargetAndPresentIt) {
    ASSERT_TRUE(Start_Frame());
    EXPECT_EQ(Rec()->Target(0), GR_Texture_ScreenTarget()->device->handle);
    const float red[4] = {1, 0, 0, 1};
    g_GPU->Clear(1, red, 1, 0);
    ASSERT_TRUE(End_Frame(true));
    EXPECT_EQ(Rec()->Counters().presents, 1);
    uint8_t pixel[4];
    ASSERT_TRUE(g_GPU->ReadPixels(0, 31, 23, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(GR_Screen_GetPixel(0, 0), 0xFF0000FFu);
    // The recording device cannot wait for vertical blanks: pacing stays with the frame loop.
    EXPECT_FALSE(g_SwapIntervalAccepted);
}

TEST_F(DisplayTest, SetSizeToTheCurrentSizeDoesNothing) {
    const int32_t viewports = Rec()->Counters().viewports;
    GR_D3D_SetSize(32, 24);
    EXPECT_EQ(Rec()->Counters().viewports, viewports);
    GR_D3D_SetSize(20, 10);
    EXPECT_EQ(Rec()->Counters().viewports, viewports + 1);
    EXPECT_EQ(g_View.areaW, 20);
}

TEST_F(DisplayTest, ScreenGrabIsClippedToTheVisibleArea) {
    int32_t w = 0, h = 0;
    uint8_t* block = GR_Screen_GrabPixels(-10, -10, 20, 20, &w, &h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    MemoryManager_Free(block);
    EXPECT_EQ(GR_Screen_GrabPixels(40, 0, 5, 5, &w, &h), nullptr);
}

TEST_F(DisplayTest, ModeChangeKeepsPendingSizes) {
    GR_Window_SetPendingSize(48, 40);
    ASSERT_TRUE(GR_Display_ApplyMode());
    EXPECT_EQ(GR_Window_GetWidth(), 48);
    EXPECT_EQ(GR_Texture_ScreenTarget()->width, 48);
    EXPECT_NE(TakeConsole().find("Resizing window...\n"), std::string::npos);
    ASSERT_TRUE(GR_Display_ApplyMode());  // same size: no move
    EXPECT_EQ(TakeConsole().find("Resizing window...\n"), std::string::npos);
}

TEST_F(DisplayTest, DeviceRecreationKeepsTexturesUsable) {
    GRTexture* t = GR_Texture_Create(4, 4, 0, 0, 6);
    GR_Texture_SetStage(0, t);
    GR_D3D_RecreateDevice();
    EXPECT_EQ(t->device, nullptr);
    GR_Texture_SetStage(0, t);
    ASSERT_NE(t->device, nullptr);
    EXPECT_EQ(Rec()->BoundTexture(0), t->device->handle);
    GR_Texture_Free(t);
}

TEST_F(DisplayTest, LostDeviceFailuresAreReportedOnce) {
    GR_D3D_CheckResult(GR_DEVICE_REMOVED, "GR_D3D_Device->CreateBuffer", "a/b/File.cpp", 12);
    const std::string text = TakeConsole();
    EXPECT_NE(text.find("Call: GR_D3D_Device->CreateBuffer at line 12 in file /File.cpp"), std::string::npos);
    GR_D3D_CheckResult(GR_E_FAIL, "again", "x.cpp", 1);
    EXPECT_EQ(TakeConsole(), "");
    GR_D3D_RecreateDevice();
    GR_D3D_CheckResult(GR_E_FAIL, "again", "x.cpp", 1);
    EXPECT_NE(TakeConsole().find("HRESULT: 0x80004005"), std::string::npos);
}

TEST_F(DisplayTest, PresentFollowsTheWindowsDisplay) {
    struct Case {
        int32_t display, hz;
        float rate;
        bool fallbackCleared;
    };
    const Case cases[] = {
        {0, 60, 60, true},    // first sighting of a display
        {0, 60, 60, false},   // same display: the fallback stays
        {1, 120, 120, true},  // another display, faster
        {1, 121, 120, false}, // within 1 %: kept
        {2, 75, 75, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        Rec()->SetDisplay(c.display, c.hz);
        g_Display.vsyncFallback = true;
        ASSERT_TRUE(Start_Frame());
        ASSERT_TRUE(End_Frame(true));
        EXPECT_FLOAT_EQ(g_Display.refreshRate, c.rate);
        EXPECT_EQ(g_DisplayRefreshRate, c.rate);
        EXPECT_EQ(!g_Display.vsyncFallback, c.fallbackCleared);
    }
    g_DisplayRefreshRate = 60;
}

int64_t g_fakeNow = 1000000;
int64_t g_blankWait = 0;
int64_t FakeNow() { return g_fakeNow; }
void FakeSleep(int64_t us) { g_fakeNow += us > 0 ? us : 1; }
void FakeBlank() { g_fakeNow += g_blankWait; }

TEST_F(DisplayTest, VsyncCountedTimingFallsBackToSleeping) {
    const TimingSource source{FakeNow, FakeSleep};
    Timing_SetSource(&source);
    g_FrameRateInUse = 60;
    g_VsyncInterval = 1;
    struct Case {
        const char* name;
        bool hasWait;
        int64_t wait;  // microseconds each blank takes
        int calls;
        int fallbackAfter;  // 0: never
        const char* message;
    };
    const Case cases[] = {
        {"no wait on this display", false, 0, 1, 1, "Vsync timing not supported in this output configuration"},
        {"ten slow waits", true, 20000, 30, 10, "Vsync wait times out of bounds - reverting to sleep based timing"},
        {"prompt waits", true, 1000, 100, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Display.vsyncCounted = true;
        g_Display.vsyncFallback = false;
        g_Display.lastEnd = -1;
        g_Display.drift = 0;
        g_Display.waitWrite = g_Display.waitRead = g_Display.slowCount = 0;
        g_blankWait = c.wait;
        Rec()->SetVerticalBlankWait(c.hasWait ? FakeBlank : nullptr);
        TakeConsole();
        // Frames already late skip the wait (true); the others wait for a blank.
        int waits = 0, fellBackAt = 0;
        for (int i = 1; i <= c.calls && !fellBackAt; ++i) {
            if (!GR_D3D_WaitForVSync()) ++waits;
            if (g_Display.vsyncFallback) fellBackAt = waits;
        }
        EXPECT_EQ(fellBackAt, c.fallbackAfter);
        if (c.message) {
            EXPECT_NE(TakeConsole().find(c.message), std::string::npos);
        }
    }
    g_Display.vsyncCounted = false;
    g_VsyncInterval = 0;
    Timing_SetSource(nullptr);
}

}  // namespace
