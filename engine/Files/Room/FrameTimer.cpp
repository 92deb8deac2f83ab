#include "engine/Files/Room/FrameTimer.h"

#include "engine/Files/Support/Support.h"

namespace {
int64_t g_elapsed = 0;
int64_t g_reference = 0;
double g_fps = 0.0;
int64_t g_lastFrameMicros = 0;
}  // namespace

double CFrameTimer::GetFPS() {
    if (g_fps > 0.0) return g_fps;
    if (g_lastFrameMicros > 0) return 1e6 / static_cast<double>(g_lastFrameMicros);
    return 30.0;
}

double CFrameTimer::GetTargetFPS() { return g_fps; }

void CFrameTimer::SetFPS(double fps) {
    g_fps = fps;
    Restart();
}

void CFrameTimer::Restart() {
    g_elapsed = 0;
    if (g_fps > 0.0) g_reference = Timing_GetMicroseconds();
}

void CFrameTimer::Update() {
    const int64_t now = Timing_GetMicroseconds();
    g_lastFrameMicros = now - g_reference;
    g_elapsed += g_lastFrameMicros;
    g_reference = now;
}
