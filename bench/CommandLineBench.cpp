// Taking a long command line: joining the program's arguments into the line scripts read and
// parsing the options from them. Both are one pass, so time grows with the argument count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Files/Run/CommandLine.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void BM_JoinAndParseArguments(benchmark::State& state) {
    std::vector<std::string> arguments = {"wendlark"};
    for (int64_t i = 1; i < state.range(0); ++i) arguments.push_back(i % 2 ? "-noaudio" : "an argument " + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    const int32_t count = static_cast<int32_t>(pointers.size());
    for (auto _ : state) {
        char* line = CommandLine_Join(count, pointers.data());
        ParseCommandLine(line, count, pointers.data());
        benchmark::DoNotOptimize(line);
        MemoryManager_Free(line);
    }
    CommandLine_Free();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_JoinAndParseArguments)->RangeMultiplier(10)->Range(1000, 100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
