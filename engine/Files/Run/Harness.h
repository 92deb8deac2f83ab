// Runs the game in-process without a window or the wall clock: the program's start-up and
// shutdown as -headless runs them (the recording device, unless a test installed another),
// but the game goes on past its first room; a data file image from memory, frames stepped on
// an injected clock and every message channel captured.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameLinkRecord;

// The compiled game for the next Harness_Start (tsl::RegisterGame): its code bodies, which the
// data file's code entries are bound to by name, and its variable and function references;
// null: a game without code.
void Harness_SetGame(const GameLinkRecord* game);

// Installs the fake clock and the captures, then runs the program's start-up on the image (the
// link record's embedded image) up to the first room. False when the game did not start (the
// captured messages and exit code say why).
bool Harness_Start(const uint8_t* image, size_t size);
// Runs up to count main-loop passes; fewer when the run state clears. Returns those run.
int32_t Harness_RunFrames(int32_t count);
// Ends the game, runs the program's shutdown and restores the real clock and channels.
void Harness_Stop();

// The fake clock (µs) and the number of sleeps the frames asked of it.
int64_t Harness_Now();
int32_t Harness_SleepCount();
// Moves the fake clock on, as time spent working inside a frame would.
void Harness_AdvanceClock(int64_t microseconds);
// Makes every sleep end that much late, as a loaded system's wake-ups do (until Harness_Start).
void Harness_SetSleepOvershoot(int64_t microseconds);

// Everything the consoles printed, the messages shown to the user, the runtime error reports
// and the fatal exits (the last exit code; -1 when there was none).
const char* Harness_ConsoleText();
const char* Harness_MessageText();
const char* Harness_ErrorText();
int32_t Harness_ExitCount();
int32_t Harness_LastExitCode();
