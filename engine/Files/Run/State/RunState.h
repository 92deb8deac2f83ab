// Process-wide run state that the command line, the frame, the loader and the error path
// share.
#pragma once

#include <cstdint>

// Running without a window: no dialogs, no splash, the recording device. Set by -headless and
// by the test harness.
extern bool g_Headless;
// -headless only: the process ends once a new room's creation code has run. The test harness
// runs headless without it, so its games go on.
extern bool g_HeadlessExit;
// Set by the command line.
extern char* g_OutputFile;        // -output file, or null (a memory-manager text)
extern char* g_DebugOutputFile;   // -debugoutput file, or null (a memory-manager text)

// What the command line decided that no other area's state holds yet; the areas that act on
// these read them from here (CommandLine.h parses it). Texts are memory-manager texts, null
// when not given.
struct CommandLineOptions {
    bool extensionTrace;  // -ext
    bool recording;       // -record
    char* recordFile;
    bool playback;        // -playback
    char* playbackFile;
    bool oldExecution;    // on unless -oldexec
    bool audio;           // off with -noaudio
    bool networkDebug;    // -networkdebug
    bool noDirectInput;   // -nodirectinput
    char* exitGame;       // -exit: the game to run when this one ends
    char* directory;      // -dir
    char* debugPath;      // -zqdebugpath
    char* launchUrlPath;  // from a tsplayer: token
};
extern CommandLineOptions g_CommandLineOptions;

// The loaded game runs the layer runtime (header major version 2 or more): layers, cameras
// and the newer behaviour of instances and rooms. Set by the header reader.
extern bool g_LayerRuntime;

// Set when this run was started by another game: a fatal error ends the game instead of the
// process.
extern bool g_LaunchedFromGame;

// The process's exit code: 0 at entry, set by game_end and by fatal error reports.
extern int32_t g_ExitCode;

// The room change the frame carries out at its end: a room index or one of these codes.
enum : int32_t {
    ROOM_REQUEST_NONE = -1,
    ROOM_REQUEST_END_GAME = -100,
    ROOM_REQUEST_RESTART = -200,
    ROOM_REQUEST_LOAD_GAME = -300,
    ROOM_REQUEST_LAUNCH_GAME = -400,
};
extern int32_t g_NewRoomRequest;

// A quit posted to the main window; the message pump turns it into the end of the main loop.
extern bool g_QuitPosted;
void PostQuitToMainWindow();
