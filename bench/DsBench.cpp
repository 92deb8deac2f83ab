// The data structures scripts use most: map add and find by number and by text key, a walk
// over a whole map the way scripts walk it (find first, then find next of each key), and
// sorting a list of numbers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

// n keys: numbers 0, 7, 14, ... or the texts "item0", "item1", ...
std::vector<ScriptValue> Keys(int64_t n, bool text) {
    std::vector<ScriptValue> keys(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        ScriptValue_InitUnset(&keys[i]);
        if (text) {
            ScriptValue_SetString(&keys[i], ("item" + std::to_string(i)).c_str());
        } else {
            ScriptValue_SetReal(&keys[i], static_cast<double>(i * 7));
        }
    }
    return keys;
}

void FreeKeys(std::vector<ScriptValue>& keys) {
    for (ScriptValue& k : keys) ScriptValue_Free(&k);
}

// Time per add: a default map (256 buckets) filled with n keys.
void BM_MapAdd(benchmark::State& state) {
    std::vector<ScriptValue> keys = Keys(state.range(0), state.range(1) != 0);
    ScriptValue value;
    ScriptValue_SetReal(&value, 1);
    for (auto _ : state) {
        CDS_Map map;
        for (const ScriptValue& k : keys) map.Add(&k, &value);
        benchmark::DoNotOptimize(map.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    FreeKeys(keys);
}
BENCHMARK(BM_MapAdd)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->ArgNames({"keys", "text"});

// Time per find, every key of a map of n keys in turn.
void BM_MapFind(benchmark::State& state) {
    std::vector<ScriptValue> keys = Keys(state.range(0), state.range(1) != 0);
    ScriptValue value;
    ScriptValue_SetReal(&value, 1);
    CDS_Map map;
    for (const ScriptValue& k : keys) map.Add(&k, &value);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.Find(&keys[i]));
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    FreeKeys(keys);
}
BENCHMARK(BM_MapFind)->ArgsProduct({{100, 1000, 10000}, {0, 1}})->ArgNames({"keys", "text"});

// A whole map walked with find first and find next, per entry.
void BM_MapIterate(benchmark::State& state) {
    std::vector<ScriptValue> keys = Keys(state.range(0), state.range(1) != 0);
    ScriptValue value;
    ScriptValue_SetReal(&value, 1);
    CDS_Map map;
    for (const ScriptValue& k : keys) map.Add(&k, &value);
    for (auto _ : state) {
        int64_t visited = 0;
        for (const CDS_MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key)) ++visited;
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    FreeKeys(keys);
}
BENCHMARK(BM_MapIterate)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"keys", "text"});

// Sorting n random numbers ascending (refilling is not timed).
void BM_ListSort(benchmark::State& state) {
    std::mt19937 random(1);
    std::vector<double> numbers(static_cast<size_t>(state.range(0)));
    for (double& d : numbers) d = static_cast<double>(random() % 1000000) / 7.0;
    ScriptValue v;
    ScriptValue_SetReal(&v, 0);
    CDS_List list;
    for (auto _ : state) {
        state.PauseTiming();
        list.Clear();
        for (double d : numbers) {
            v.real = d;
            list.Add(&v);
        }
        state.ResumeTiming();
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListSort)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
