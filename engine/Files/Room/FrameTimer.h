// The game-speed timer of the newer runtime mode.
#pragma once

#include <cstdint>

class CFrameTimer {
public:
    // The set rate when positive, else one frame per last frame's duration, else 30.
    static double GetFPS();
    // Sets the rate and restarts the timer.
    static void SetFPS(double fps);
    static void Restart();
    // Once a frame: measures the last frame's duration.
    static void Update();
    // The rate as set (may be 0 or less: no rate-based wait).
    static double GetTargetFPS();
};
