// The per-step input update with a typing, clicking player, and parsing the mapping database.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"

namespace {

void BM_InputStep(benchmark::State& state) {
    IO_SetRecording(nullptr, nullptr);
    IO_Init();
    int32_t n = 0;
    for (auto _ : state) {
        IO_OnKeyDown('A' + n % 26, false);
        IO_OnChar('a' + n % 26);
        IO_OnMouseMove(n % 640, n % 480);
        if (n % 2) IO_OnMouseDown(1, 0, 0);
        else IO_OnMouseUp(1, 0, 0);
        IO_OnKeyUp('A' + (n + 13) % 26);
        IO_Update();
        benchmark::DoNotOptimize(IO_KeyDown('A'));
        ++n;
    }
    IO_Shutdown();
}
BENCHMARK(BM_InputStep);

void BM_ParseMappingDatabase(benchmark::State& state) {
    const int32_t length = static_cast<int32_t>(std::strlen(kGamepadBuiltinMappings));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gamepad_ParseMappingText(kGamepadBuiltinMappings, length));
        Gamepad_ClearDatabase();
    }
    state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_ParseMappingDatabase);

}  // namespace

BENCHMARK_MAIN();
