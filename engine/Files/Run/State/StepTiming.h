// Step and frame timing that scripts and the display read; the main loop keeps it.
#pragma once

#include <cstdint>

// Microseconds between the starts of the last two steps.
extern int64_t g_DeltaTimeMicros;
extern int32_t g_FrameRateInUse;  // frames per second of the current frame
extern int32_t g_MeasuredFps;     // fps, counted once per clock second
