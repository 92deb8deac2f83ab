#include "engine/Files/Run/Harness.h"

#include <string>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/Startup.h"
#include "engine/Files/Support/Support.h"

namespace {

struct HarnessState {
    int64_t now = 0;
    int32_t sleeps = 0;
    int64_t overshoot = 0;
    std::string console;
    std::string messages;
    std::string errors;
    int32_t exits = 0;
    int32_t lastExit = -1;
    GameLinkRecord link = {};
    bool begun = false;  // start-up ran: Harness_Stop shuts down
};

HarnessState& State() {
    static HarnessState state;
    return state;
}

const GameLinkRecord* g_game = nullptr;

int64_t FakeNow() { return State().now; }

void FakeSleep(int64_t microseconds) {
    ++State().sleeps;
    State().now += microseconds + State().overshoot;
}

const TimingSource kFakeClock = {FakeNow, FakeSleep};

void CaptureStdout(const char* text, size_t length) { State().console.append(text, length); }

int CaptureMessage(const char* caption, const char* text) {
    if (caption && *caption) State().messages.append(caption).append(": ");
    State().messages.append(text ? text : "").append("\n");
    return 1;
}

void CaptureReport(const char* message) { State().errors.append(message ? message : "").append("\n"); }

// A fatal exit ends the game instead of the process.
void CaptureExit(int code) {
    ++State().exits;
    State().lastExit = code;
    g_RunState = 0;
}

}  // namespace

void Harness_SetGame(const GameLinkRecord* game) { g_game = game; }

bool Harness_Start(const uint8_t* image, size_t size) {
    HarnessState& s = State();
    s = HarnessState{};
    Timing_SetSource(&kFakeClock);
    Console_SetStdoutSink(CaptureStdout);
    Platform_SetMessageHandler(CaptureMessage);
    Error_SetReportHandler(CaptureReport);
    FatalExit_SetExitFunction(CaptureExit);
    // The program's -headless start-up, but the game goes on past its first room.
    g_Headless = true;
    g_HeadlessExit = false;

    s.link.embeddedImage = image;
    s.link.embeddedImageSize = size;
    if (g_game) {
        s.link.scriptTable = g_game->scriptTable;
        s.link.scriptCount = g_game->scriptCount;
        s.link.variableRefs = g_game->variableRefs;
        s.link.functionRefs = g_game->functionRefs;
        s.link.callstackTop = g_game->callstackTop;
    }
    g_GameLink = &s.link;
    s.begun = true;
    return Startup_Begin();
}

int32_t Harness_RunFrames(int32_t count) {
    int32_t run = 0;
    while (run < count && g_RunState != 0) {
        MainLoop_Pass();
        ++run;
    }
    return run;
}

void Harness_Stop() {
    HarnessState& s = State();
    if (s.begun) {
        g_RunState = 0;  // the game ends as after the main loop
        Startup_Finish();
        FreeStartupStrings();
        s.begun = false;
    }
    // The process goes on: what the shutdown left for a process end is taken back.
    g_GameLink = nullptr;
    g_QuitPosted = false;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    g_ErrorGameEnding = false;  // the next game may report errors again
    g_Headless = false;
    FatalExit_SetExitFunction(nullptr);
    Error_SetReportHandler(nullptr);
    Platform_SetMessageHandler(nullptr);
    Console_SetStdoutSink(nullptr);
    Timing_SetSource(nullptr);
}

int64_t Harness_Now() { return State().now; }
int32_t Harness_SleepCount() { return State().sleeps; }
void Harness_AdvanceClock(int64_t microseconds) { State().now += microseconds; }
void Harness_SetSleepOvershoot(int64_t microseconds) { State().overshoot = microseconds; }

const char* Harness_ConsoleText() { return State().console.c_str(); }
const char* Harness_MessageText() { return State().messages.c_str(); }
const char* Harness_ErrorText() { return State().errors.c_str(); }
int32_t Harness_ExitCount() { return State().exits; }
int32_t Harness_LastExitCode() { return State().lastExit; }
