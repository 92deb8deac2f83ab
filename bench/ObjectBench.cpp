// Instance variables read and written by slot id through the instance's slot map, as compiled
// code reaches self variables of an object without a dense slot array.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

// Slot ids visited in a scattered order, so each access probes a different part of the map.
std::vector<int32_t> VisitOrder(int32_t slots) {
    std::vector<int32_t> order(static_cast<size_t>(slots));
    for (int32_t i = 0; i < slots; ++i) {
        order[static_cast<size_t>(i)] = static_cast<int32_t>((int64_t(i) * 7919) % slots);
    }
    return order;
}

void BM_InstanceVarGet(benchmark::State& state) {
    const int32_t slots = static_cast<int32_t>(state.range(0));
    CInstance* inst = new CInstance(0, 0, 100001, 0, false);
    for (int32_t id = 0; id < slots; ++id) ScriptValue_SetReal(inst->GetOrCreateSlot(id), id);
    const std::vector<int32_t> order = VisitOrder(slots);
    double sum = 0;
    for (auto _ : state) {
        for (int32_t id : order) sum += inst->SlotAt(id)->real;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * slots),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete inst;
}

void BM_InstanceVarSet(benchmark::State& state) {
    const int32_t slots = static_cast<int32_t>(state.range(0));
    CInstance* inst = new CInstance(0, 0, 100001, 0, false);
    for (int32_t id = 0; id < slots; ++id) inst->GetOrCreateSlot(id);
    const std::vector<int32_t> order = VisitOrder(slots);
    double v = 0;
    for (auto _ : state) {
        for (int32_t id : order) ScriptValue_SetReal(inst->GetOrCreateSlot(id), v);
        v += 1;
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_op"] = benchmark::Counter(static_cast<double>(state.iterations() * slots),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete inst;
}

}  // namespace

BENCHMARK(BM_InstanceVarGet)->Arg(20)->Arg(200)->Arg(2000);
BENCHMARK(BM_InstanceVarSet)->Arg(20)->Arg(200)->Arg(2000);
