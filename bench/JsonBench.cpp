// json_decode and json_encode of a save-like document of about 100 KB and 10 MB: objects of
// numbers, texts and nested lists, in bytes of JSON text a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/Files/Function/Json.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

// An object of `items` entries, each an object with a few fields and a list, about 120 bytes.
std::string Document(size_t bytes) {
    std::string text = "{\"items\":[";
    for (int64_t i = 0; text.size() < bytes; ++i) {
        if (i) text += ",";
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"item number " + std::to_string(i) +
                "\",\"weight\":" + std::to_string(i * 0.25) + ",\"tags\":[\"a\",\"b\",3],\"owned\":true}";
    }
    return text + "],\"version\":3}";
}

void BM_JsonDecode(benchmark::State& state) {
    const std::string text = Document(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const int32_t map = Json_Decode(text.c_str());
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        DS_DestroyAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonDecode)->Arg(100 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_JsonEncode(benchmark::State& state) {
    const int32_t map = Json_Decode(Document(static_cast<size_t>(state.range(0))).c_str());
    size_t bytes = 0;
    for (auto _ : state) {
        char* text = Json_EncodeMap(map);
        bytes += std::char_traits<char>::length(text);
        MemoryManager_Free(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    DS_DestroyAll();
}
BENCHMARK(BM_JsonEncode)->Arg(100 << 10)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
