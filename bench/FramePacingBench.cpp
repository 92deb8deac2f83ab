// Frame pacing on the real clock: 600 frames at 60 steps a second, of an empty room and of the
// engine demo (300 animated sprites) run headless on the recording device, as `-headless` runs
// it, and on the OpenGL device as a window shows it (skipped without an OpenGL context; its
// CPU use counts the software renderer's threads). Reports the mean frame interval, its
// spread, the largest step from one interval to the next (a late frame followed by an early
// one) and the process's CPU use over the run; the goal is 16.67 ms with a spread under 0.3 ms
// on an idle machine while using well under 5 % of a core (the wait sleeps, never spins).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "bench/DemoImage.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/GPU/GPUDevice.h"

namespace {

constexpr int kFrames = 600;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the main loop for kFrames passes per iteration and reports the intervals between them.
void RunAndReport(benchmark::State& state) {
    std::vector<double> intervals;
    intervals.reserve(kFrames);
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        g_RunState = 1;
        EnterMainLoop();
        const double cpuStart = CpuSeconds();
        const int64_t wallStart = Timing_GetMicroseconds();
        int64_t previous = wallStart;
        for (int i = 0; i < kFrames; ++i) {
            MainLoop_Pass();
            const int64_t now = Timing_GetMicroseconds();
            intervals.push_back(static_cast<double>(now - previous) / 1000.0);
            previous = now;
        }
        cpu += CpuSeconds() - cpuStart;
        wall += static_cast<double>(previous - wallStart) / 1e6;
    }
    double sum = 0.0, jump = 0.0;
    for (size_t i = 0; i < intervals.size(); ++i) {
        sum += intervals[i];
        if (i > 0) jump = std::fmax(jump, std::fabs(intervals[i] - intervals[i - 1]));
    }
    const double mean = sum / static_cast<double>(intervals.size());
    double squares = 0.0;
    for (double v : intervals) squares += (v - mean) * (v - mean);
    state.counters["interval_mean_ms"] = mean;
    state.counters["interval_stddev_ms"] = std::sqrt(squares / static_cast<double>(intervals.size()));
    state.counters["interval_jump_max_ms"] = jump;
    state.counters["cpu_percent_of_core"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
}

void Quiet(const char*, size_t) {}

void BM_FramePacing60(benchmark::State& state) {
    Console_SetStdoutSink(Quiet);
    CRoom room;
    Room_SetSpeed(&room, 60);
    CurrentRoom = &room;
    RunAndReport(state);
    g_RunState = 0;
    CurrentRoom = nullptr;
    Room_Clear(&room);
    Console_SetStdoutSink(nullptr);
}
BENCHMARK(BM_FramePacing60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo on device, or on the recording device when device is null.
void DemoPacing(benchmark::State& state, IGPUDevice* device) {
    const std::vector<uint8_t> image = Bench_DemoImage();
    if (image.empty()) {
        state.SkipWithError("the demo manifest could not be built");
        return;
    }
    g_GPU = device;  // start-up keeps a device it finds
    if (!Harness_Start(image.data(), image.size())) {
        state.SkipWithError("the demo did not start");
        Harness_Stop();
        return;
    }
    Timing_SetSource(nullptr);  // the harness's start-up, but the real clock and real sleeps
    RunAndReport(state);
    Harness_Stop();
}

void BM_FramePacingHeadlessDemo(benchmark::State& state) { DemoPacing(state, nullptr); }
BENCHMARK(BM_FramePacingHeadlessDemo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramePacingOpenGLDemo(benchmark::State& state) {
    char error[256] = {};
    IGPUDevice* device = GPUDevice_CreateOpenGLOffscreen(1280, 720, error, sizeof error);
    if (!device) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    DemoPacing(state, device);
}
BENCHMARK(BM_FramePacingOpenGLDemo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
