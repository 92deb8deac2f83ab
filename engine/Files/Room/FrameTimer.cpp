#include "engine/Files/Room/FrameTimer.h"

#include "engine/Files/Support/Support.h"
#include "engine/Platform/NumberConvert.h"

namespace {
int64_t g_elapsed = 0;
int64_t g_reference = 0;  // the time of the last tick
bool g_paused = false;
double g_rate = 0.0;
int64_t g_delta = 0;

// Rates come from the data file and scripts. A script sets at least half a frame a second
// (room_speed rounds to 1 or more); the data file's header may ask for less, even a denormal,
// whose frame would be longer than the clock can count.
constexpr double kMinRate = 0.5;
}  // namespace

double CFrameTimer::GetFPS() {
    if (g_rate > 0.0) return g_rate;
    if (g_delta > 0) return 1e6 / static_cast<double>(g_delta);
    return 30.0;
}

double CFrameTimer::GetTargetFPS() { return g_rate; }

void CFrameTimer::SetFPS(double fps) {
    g_elapsed = 0;
    if (fps > 0.0 && fps < kMinRate) fps = kMinRate;
    g_rate = fps;
    g_reference = fps > 0.0 ? Timing_GetMicroseconds() : 0;
    g_delta = 0;
    g_paused = false;
}

void CFrameTimer::Reset() { SetFPS(g_rate); }

void CFrameTimer::Tick() {
    const int64_t now = g_rate > 0.0 ? g_reference + Number_TruncToInt64(1e6 / g_rate) : Timing_GetMicroseconds();
    g_delta = now - g_reference;
    if (!g_paused) g_elapsed += g_delta;
    g_reference = now;
}

int64_t CFrameTimer::GetElapsed() { return g_elapsed; }
int64_t CFrameTimer::GetDelta() { return g_delta; }
