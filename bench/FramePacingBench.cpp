// Frame pacing on the real clock: 600 frames of a 60-steps-a-second room. Reports the mean
// frame interval, its spread and the process's CPU use over the run; the goal is 16.67 ms
// ± 0.3 ms while using under 5 % of a core (the wait sleeps instead of spinning).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Support/Support.h"

namespace {

constexpr int kFrames = 600;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Quiet(const char*, size_t) {}

void BM_FramePacing60(benchmark::State& state) {
    Console_SetStdoutSink(Quiet);
    CRoom room;
    Room_SetSpeed(&room, 60);
    CurrentRoom = &room;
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
    double sum = 0.0;
    for (double v : intervals) sum += v;
    const double mean = sum / static_cast<double>(intervals.size());
    double squares = 0.0;
    for (double v : intervals) squares += (v - mean) * (v - mean);
    state.counters["interval_mean_ms"] = mean;
    state.counters["interval_stddev_ms"] = std::sqrt(squares / static_cast<double>(intervals.size()));
    state.counters["cpu_percent_of_core"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    g_RunState = 0;
    CurrentRoom = nullptr;
    Room_Clear(&room);
    Console_SetStdoutSink(nullptr);
}

BENCHMARK(BM_FramePacing60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
