// The main loop and one frame of the game: the wait for the frame's time, the step, the
// present and the room change the step asked for.
#pragma once

#include <cstdint>

// 1 while the main loop runs.
extern uint8_t g_RunState;

extern int64_t g_LastFrameEnd;     // µs: when the previous frame was due (its start when it was
                                   // a period or more off)
extern int64_t g_FrameElapsed;     // µs since the last frame end, at the frame's start
extern int64_t g_FrameWait;        // µs this frame waited (or was to wait)
extern int64_t g_FrameCount;       // frames run since Run_Start

// One frame; returns the frame rate in use (60 when none).
int32_t Run_Frame();
// Starts the game after the prepare step and enters the main loop.
void Run_Start();
// Resets the frame clock and writes the main-loop banner.
void EnterMainLoop();
// The window's message pump; the quit it may post ends the loop.
void ProcessMessages();
// One pass of the main loop: the input's previous-frame copy, a frame, the messages.
void MainLoop_Pass();
// Runs passes until the run state clears.
void MainLoop_Run();
