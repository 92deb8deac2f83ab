#include "engine/Files/Run/MainLoop.h"

#include <cmath>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/State/StepTiming.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sound/SoundTick.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

uint8_t g_RunState = 0;
int64_t g_LastFrameEnd = 0;
int64_t g_FrameElapsed = 0;
int64_t g_FrameWait = 0;
int64_t g_FrameCount = 0;

namespace {

constexpr int32_t kDefaultRate = 60;
constexpr int64_t kMaxWait = 1000000;

int64_t g_fpsSecondStart = 0;
int32_t g_fpsCounter = 0;

// When the last frame was due (µs, with the fraction a rate that does not divide a second
// leaves). The next frame is due one period later, however late this one woke, so a late
// wake-up shortens the next wait instead of delaying every frame after it.
double g_frameDue = 0.0;

// The frame's rate; rateBased is false when the newer mode's timer has no target rate.
int32_t FrameRate(bool* rateBased) {
    *rateBased = true;
    if (g_GameHeader.version2) {
        CFrameTimer::Update();
        if (CFrameTimer::GetTargetFPS() <= 0.0) {
            *rateBased = false;
            return kDefaultRate;
        }
        // A rate below one frame a second still waits at most a second.
        const int32_t fps = Number_SaturateToInt32(CFrameTimer::GetFPS());
        return fps < 1 ? 1 : fps;
    }
    if (!CurrentRoom) return kDefaultRate;
    int32_t speed = Room_GetSpeed(CurrentRoom);
    if (speed <= 0) {
        speed = 1;
        Room_SetSpeed(CurrentRoom, speed);
    }
    return speed;
}

// When the display rate is close to a small whole multiple of the game rate, presenting
// waits that many vertical blanks instead of sleeping (true); only when the display really
// accepted a swap interval, or frames would go unpaced.
bool PaceWithVerticalBlanks(int32_t rate) {
    g_VsyncInterval = g_VsyncEnabled ? 1 : 0;
    if (!g_SwapIntervalAccepted || rate <= 0) return false;
    const double r = g_DisplayRefreshRate / rate;
    double t = std::floor(r);
    double u = r - t;
    if (1.0 - u < u) {
        u = 1.0 - u;
        t = std::ceil(r);
    }
    // t of 0 would present without waiting at all.
    if (u < 0.1 && t >= 1.0 && t < 5.0) {
        const int blanks = static_cast<int>(t);
        if (blanks > g_VsyncInterval) g_VsyncInterval = blanks;
        return true;
    }
    return false;
}

// The frame's start on the frame clock: on time, the time it was due; a whole period or more
// off (a hitch, a clock that jumped, or pacing that did not sleep), now, so that missed
// frames are not made up in a burst.
void SetFrameStart(bool sleptToTheRate, double period, int64_t now) {
    const double due = g_frameDue + period;
    const double late = static_cast<double>(now) - due;
    g_frameDue = sleptToTheRate && late < period && late > -period ? due : static_cast<double>(now);
    g_LastFrameEnd = static_cast<int64_t>(g_frameDue);
}

void CountFrame(int64_t now) {
    if (now < g_fpsSecondStart) g_fpsSecondStart = now;
    if (now / 1000000 > g_fpsSecondStart / 1000000) {
        g_MeasuredFps = g_fpsCounter;
        g_fpsSecondStart = now;
        g_fpsCounter = 0;
    }
    ++g_fpsCounter;
}

}  // namespace

int32_t Run_Frame() {
    ScratchArena_Reset();
    MemoryManager_FrameTick();
    const int64_t profilerTime = Profiler::FrameStart();

    const int64_t now = Timing_GetMicroseconds();
    if (now < g_LastFrameEnd) {
        g_LastFrameEnd = now;
        g_frameDue = static_cast<double>(now);
    }

    bool rateBased = true;
    const int32_t rate = FrameRate(&rateBased);
    g_FrameRateInUse = rate;
    g_FrameElapsed = now - g_LastFrameEnd;
    if (g_ProfilerOn) {
        // The profiler's own time does not count against the frame.
        g_FrameElapsed -= profilerTime;
        g_frameDue += static_cast<double>(profilerTime);
    }

    const float period = 1000000.0f / static_cast<float>(rate);
    int64_t wait = 0;
    bool sleptToTheRate = false;
    if (rateBased) {
        float w = period - static_cast<float>(static_cast<double>(now) - g_frameDue);
        w = w < 0.0f ? 0.0f : (w > static_cast<float>(kMaxWait) ? static_cast<float>(kMaxWait) : w);
        wait = Number_SaturateToInt64(w);
        sleptToTheRate = !PaceWithVerticalBlanks(rate);
        if (!sleptToTheRate) wait = 0;
    }
    g_FrameWait = wait;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_ROOM_SPEED_SYNC);
    Timing_Sleep(wait);
    if (g_ProfilerOn) Profiler::End();

    if (g_RunState == 0) {
        Profiler::FrameEnd();
        return kDefaultRate;
    }

    const int64_t woke = Timing_GetMicroseconds();
    SetFrameStart(sleptToTheRate, period, woke);
    CountFrame(woke);

    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SOUND_TICK);
    Sound_Tick();
    if (g_ProfilerOn) Profiler::End();

    if (g_DisplayResetCountdown > 1) {
        GR_Display_ResetCountdownStep();
        --g_DisplayResetCountdown;
    } else if (g_DisplayResetCountdown == 1) {
        Window_ApplyDisplayReset();
        GR_Display_Reset();
        g_DisplayResetCountdown = 0;
    }

    Start_Frame();
    Profiler::StepBegin();
    DoAStep();
    Profiler::StepEnd();
    IO_DrawVirtualKeys();
    End_Frame(g_NewRoomRequest < 0 && g_DrawingEnabled);
    Display_ShowWindowOnce();
    ++g_FrameCount;

    RoomChange_Process();
    Profiler::FrameEnd();

    if (g_GameHeader.version2) {
        return rateBased ? Number_SaturateToInt32(CFrameTimer::GetFPS()) : kDefaultRate;
    }
    return CurrentRoom ? Room_GetSpeed(CurrentRoom) : kDefaultRate;
}

void ProcessMessages() {
    Window_ProcessMessages();
    Platform_PumpMessages();
    if (g_QuitPosted) g_RunState = 0;
}

void EnterMainLoop() {
    const int64_t now = Timing_GetMicroseconds();
    g_LastFrameEnd = now;
    g_frameDue = static_cast<double>(now);
    g_fpsSecondStart = now;
    g_fpsCounter = 0;
    g_MeasuredFps = 0;
    g_FrameCount = 0;
    ProcessMessages();
    g_OutputConsole->Output("**********************************.\n");
    g_OutputConsole->Output("Entering main loop.\n");
    g_OutputConsole->Output("**********************************.\n");
    g_StepStartTime = Timing_GetMicroseconds();
}

void Run_Start() {
    if (g_RunState == 0) {
        g_RunState = 1;
        StartGame();
    }
    g_RunState = 1;
    EnterMainLoop();
    if (!g_GameHeader.debuggerDisabled) Profiler::Setup(g_ProfileDumpFile, g_ProfileDumpPeriod);
}

void MainLoop_Pass() {
    IO_StartFrame();
    Run_Frame();
    ProcessMessages();
}

void MainLoop_Run() {
    while (g_RunState != 0) MainLoop_Pass();
}
