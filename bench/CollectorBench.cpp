// Struct churn under the collector: every frame makes 1,000 structs, a tenth of them replacing
// members of a live set of fixed size and the rest garbage at once (some in short chains).
// Reports the pause of GC_FrameStep per frame and what stays allocated after 60 and 600
// frames, which must not grow while the live set stays the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ValueCellPool.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

constexpr int32_t kFrames = 600;
constexpr int32_t kEarlyFrame = 60;
constexpr int32_t kPerFrame = 1000;
constexpr int32_t kLinkedPerFrame = 100;
constexpr int32_t kRowLength = 1000;

struct Memory {
    double heapBytes;
    double poolBlocks;
    double liveCells;  // value cells holding members
    double objects;    // registered
    double pooledObjects;
};

Memory Measure() {
    const MemoryManagerStats stats = MemoryManager_GetStats();
    int32_t blocks = 0;
    for (size_t cell : {8, 16, 32, 64, 128, 256, 512, 16384}) blocks += MemoryManager_PoolBlockCount(cell);
    int32_t pooled = 0;
    for (ZQObjectBase* o = g_ObjectFreePool; o; o = o->nextFree) ++pooled;
    return Memory{static_cast<double>(stats.heapBytes), static_cast<double>(blocks),
                  static_cast<double>(ValueCellPool_CellsInUse() - ValueCellPool_FreedCount()),
                  static_cast<double>(g_ObjectTable.count), static_cast<double>(pooled)};
}

ZQObjectBase* NewStruct(int32_t n) {
    ZQObjectBase* o = ZQObjectBase_Create(0, OBJECT_DEFAULT_KIND_UNSET, false);
    o->DefineReal("x", n, 7);
    o->DefineReal("y", -n, 7);
    o->DefineString("name", "churn", 7);
    return o;
}

int32_t PackedIndex(int32_t i) { return (i / kRowLength) * ARRAY_ROW_STRIDE + i % kRowLength; }

// Stores into the global object's array the way compiled code does: the owner is on the
// context stack while the value is copied.
void StoreLive(ZQObjectBase* global, ScriptValue* cell, int32_t i, ZQObjectBase* o) {
    ScriptValue v;
    v.obj = o;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    ContextStack_Push(global);
    ScriptValue_SetIndexed(cell, &v, PackedIndex(i));
    ContextStack_Pop();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

void BM_StructChurn(benchmark::State& state) {
    const int32_t live = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        gcEnabled = true;
        Variable_InitNameTables(0, 0);
        GC_Reset();
        ZQObjectBase* global = GlobalObject_Create(0);
        ScriptValue* set = global->FindOrAddValue("live");
        for (int32_t i = 0; i < live; ++i) StoreLive(global, set, i, NewStruct(i));

        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> slot(0, live - 1);
        std::vector<double> pauses;
        pauses.reserve(kFrames);
        Memory early{}, late{};
        for (int32_t frame = 1; frame <= kFrames; ++frame) {
            ZQObjectBase* chain = nullptr;
            for (int32_t n = 0; n < kPerFrame; ++n) {
                ZQObjectBase* o = NewStruct(n);
                if (n < kLinkedPerFrame) {
                    StoreLive(global, set, slot(rng), o);
                } else if (n % 4 == 0) {
                    chain = nullptr;  // garbage on its own
                } else {
                    if (chain) o->DefineObject("next", chain, 7);
                    chain = o;
                }
            }
            const auto start = std::chrono::steady_clock::now();
            GC_FrameStep();
            const auto stop = std::chrono::steady_clock::now();
            pauses.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
            if (frame == kEarlyFrame) early = Measure();
        }
        late = Measure();

        state.counters["pause_median_us"] = Percentile(pauses, 0.5);
        state.counters["pause_p99_us"] = Percentile(pauses, 0.99);
        state.counters["pause_max_us"] = *std::max_element(pauses.begin(), pauses.end());
        state.counters["heap_bytes_60"] = early.heapBytes;
        state.counters["heap_bytes_600"] = late.heapBytes;
        state.counters["pool_blocks_60"] = early.poolBlocks;
        state.counters["pool_blocks_600"] = late.poolBlocks;
        state.counters["live_cells_60"] = early.liveCells;
        state.counters["live_cells_600"] = late.liveCells;
        state.counters["objects_60"] = early.objects;
        state.counters["objects_600"] = late.objects;
        state.counters["pooled_objects_60"] = early.pooledObjects;
        state.counters["pooled_objects_600"] = late.pooledObjects;

        GC_Shutdown();
        GC_Reset();
        ZQObjectBase_FreePool();
        gcEnabled = false;
    }
}

BENCHMARK(BM_StructChurn)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
