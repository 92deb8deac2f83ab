// Leaving the process after a fatal error: threads that could still touch engine state are
// stopped and the logs flushed before the exit.
#pragma once

// Run (newest first) before a fatal exit; the audio mixer and the collector register their
// thread stops here. False when the list is full.
using FatalExitHook = void (*)();
bool FatalExit_AddHook(FatalExitHook hook);

// Runs the hooks, flushes every C stream, then exits with code through the exit function.
// Returns only when a test replaced that function.
void FatalExit_Exit(int code);

// Ends the run after a failure that the game cannot go on from: only the game (as game_end
// does) when another game launched this run, else the process, through FatalExit_Exit.
void FatalExit_EndRun(int code);

// Replaces std::exit (tests record the code and return). Null restores std::exit.
using FatalExitFunction = void (*)(int code);
FatalExitFunction FatalExit_SetExitFunction(FatalExitFunction exit);
