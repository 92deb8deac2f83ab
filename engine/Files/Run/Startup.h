// The process body: start-up, the main loop's run, shutdown and the relaunch that follows
// a game change.
#pragma once

#include <cstdint>

// The program's arguments, its own name first, as it was given them (memory-manager copies,
// null-terminated); the options are read from these. A relaunch replaces them with its own.
extern char** g_ProgramArguments;
extern int32_t g_ProgramArgumentCount;
// The whole command line, the arguments joined (memory-manager text); replaced by the
// relaunch text on a restart.
extern char* g_CommandLine;
// The command line as the process received it, kept for the life of the process.
extern char* g_CommandLineCopy;
// Set by PrepareRelaunch: the program starts again with g_ProgramArguments.
extern bool g_RestartFlag;
// True until the first pass of the process ends (across relaunches too).
extern bool g_FirstRun;
// A game change asked for by a running game: the game file and its optional exit argument
// (memory-manager texts, null when not set). Consumed at shutdown.
extern char* g_PendingLaunchGame;
extern char* g_PendingLaunchExit;

// Moves every flattened file ("a@b@name" becomes a/b/name) in folder into its sub-folders.
void UnpackFlattenedFiles(const char* folder);
// One flattened file of folder; false when the name has no '@', would leave folder, or the
// move failed (an existing file is never replaced).
bool Platform_MoveFlattenedFile(const char* folder, const char* name);

bool InitSubsystems();
void RunnerState_Reset();
void StartupSequence();
bool PrepareGame();
// Each resource kind's prepare step, logged; a failing step's message is shown and the result
// is false.
bool PrepareResources();
void FinaliseSubsystems();

// The start-up the program and the test harness share: the consoles, the subsystems and the
// logged steps up to the first room (without a window when headless). True when the game
// started, so the main loop may run.
bool Startup_Begin();
// The end both share after the main loop: the game's end once the run state is 0, the profile
// report and every subsystem's finaliser.
void Startup_Finish();
void PrepareRelaunch();
void FreeStartupStrings();

// The crash report of a headless run; exits with code 1. Async-signal-safe.
void HeadlessExceptionFilter(int code, const void* address);

// Keeps a copy of the arguments (the program's name first) and makes g_CommandLine their line.
void Startup_SetArguments(int32_t count, const char* const* arguments);
// Frees the arguments and g_CommandLine.
void Startup_FreeArguments();

// One pass of the process body over g_ProgramArguments; returns the exit code.
int32_t Startup_RunBody();
// The process entry: takes the program's arguments, runs the body (and re-executes the
// program when a relaunch was asked for); returns the exit code.
int Startup_Main(int argc, char** argv);

// The command line a relaunch starts with (memory-manager text): -game "game" -exit "exit",
// or -game "game" without an exit argument.
char* Startup_RelaunchCommandLine(const char* game, const char* exitArgument);
