// Runs the game in-process without a window or the wall clock: loads a data file image from
// memory, steps frames on an injected clock and captures every message channel.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameLinkRecord;

// The compiled game for the next Harness_Start (tsl::RegisterGame): its code bodies, which the
// data file's code entries are bound to by name, and its variable and function references;
// null: a game without code.
void Harness_SetGame(const GameLinkRecord* game);

// Loads the image through the link record's embedded image and the loader, installs the fake
// clock and the captures, and starts the game (Run_Start). False when the load failed (the
// captured exit code says why).
bool Harness_Start(const uint8_t* image, size_t size);
// Runs up to count main-loop passes; fewer when the run state clears. Returns those run.
int32_t Harness_RunFrames(int32_t count);
// Ends the game and the loaded file and restores the real clock and channels.
void Harness_Stop();

// The fake clock (µs) and the number of sleeps the frames asked of it.
int64_t Harness_Now();
int32_t Harness_SleepCount();
// Moves the fake clock on, as time spent working inside a frame would.
void Harness_AdvanceClock(int64_t microseconds);

// Everything the consoles printed, the messages shown to the user, the runtime error reports
// and the fatal exits (the last exit code; -1 when there was none).
const char* Harness_ConsoleText();
const char* Harness_MessageText();
const char* Harness_ErrorText();
int32_t Harness_ExitCount();
int32_t Harness_LastExitCode();
