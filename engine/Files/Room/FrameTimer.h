// The game-speed timer: the rate the newer runtime mode runs at.
#pragma once

#include <cstdint>

class CFrameTimer {
public:
    // The set rate when positive, else one frame per last frame's duration, else 30.
    static double GetFPS();
    // Sets the rate and restarts the timer (reference = now only with a positive rate). A
    // positive rate below 0.5 frames a second becomes 0.5.
    static void SetFPS(double fps);
    // SetFPS with the current rate.
    static void Reset();
    // Once a frame: with a positive rate the frame is a fixed 1,000,000 / rate µs, whatever
    // time passed; else it is the time since the last tick.
    static void Tick();
    // The main loop's name for Tick.
    static void Update() { Tick(); }
    // The rate as set (may be 0 or less: no rate-based wait).
    static double GetTargetFPS();
    static int64_t GetElapsed();  // µs counted while not paused
    static int64_t GetDelta();    // µs of the last frame
};
