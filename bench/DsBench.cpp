// The data structures scripts use most: map add and find by number and by text key, a walk
// over a whole map the way scripts walk it (find first, then find next of each key), sorting a
// list of numbers, and a grid's cells read and written by game code, through the facade and
// through the registry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Facade/GameDataStructures.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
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

// A 64 x 64 grid of numbers, registered built-ins, and the runtime checks on (range 1) or off.
class GridAccess : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override {
        Builtin_Shutdown();
        InitDataStructureFunctions();
        DsGrid_SelectAccessors(state.range(0) != 0);
        grid = DsGrid_Create(kSize, kSize);
    }
    void TearDown(benchmark::State&) override {
        DsGrid_SelectAccessors(true);
        DS_DestroyAll();
        Builtin_Shutdown();
    }
    static int32_t Index(const char* name) {
        int32_t id = -1;
        Code_FindFunction(name, &id);
        return id;
    }

    static constexpr int32_t kSize = 64;
    int32_t grid = -1;
};

// The coordinates as game code holds them: numbers in values.
std::vector<tsl::Value> Coordinates(int32_t n) {
    std::vector<tsl::Value> values;
    for (int32_t i = 0; i < n; ++i) values.emplace_back(static_cast<double>(i));
    return values;
}

// Per cell: value = grid[# x, y] in game code.
BENCHMARK_DEFINE_F(GridAccess, GetFacade)(benchmark::State& state) {
    const tsl::Value g = grid;
    const std::vector<tsl::Value> at = Coordinates(kSize);
    for (auto _ : state) {
        for (const tsl::Value& x : at)
            for (const tsl::Value& y : at) {
                tsl::Value v = tsl::GridAt(g, x, y);
                benchmark::DoNotOptimize(v.Raw()->real);
            }
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK_REGISTER_F(GridAccess, GetFacade)->Arg(1)->Arg(0)->ArgName("checks");

// Per cell: grid[# x, y] = value in game code.
BENCHMARK_DEFINE_F(GridAccess, SetFacade)(benchmark::State& state) {
    const tsl::Value g = grid, v = 2.5;
    const std::vector<tsl::Value> at = Coordinates(kSize);
    for (auto _ : state) {
        for (const tsl::Value& x : at)
            for (const tsl::Value& y : at) tsl::GridAt(g, x, y) = v;
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK_REGISTER_F(GridAccess, SetFacade)->Arg(1)->Arg(0)->ArgName("checks");

// Per cell: ds_grid_get(grid, x, y) by its registry index.
BENCHMARK_DEFINE_F(GridAccess, GetRegistry)(benchmark::State& state) {
    const int32_t index = Index("ds_grid_get");
    ScriptValue args[3], result;
    ScriptValue_SetReal(&args[0], grid);
    ScriptValue_SetReal(&args[1], 0);
    ScriptValue_SetReal(&args[2], 0);
    ScriptValue_SetUndefined(&result);
    ScriptValue* pointers[] = {&args[0], &args[1], &args[2]};
    for (auto _ : state) {
        for (int x = 0; x < kSize; ++x) {
            args[1].real = x;
            for (int y = 0; y < kSize; ++y) {
                args[2].real = y;
                Builtin_CallByIndex(nullptr, nullptr, &result, 3, index, pointers);
            }
        }
    }
    benchmark::DoNotOptimize(result.real);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK_REGISTER_F(GridAccess, GetRegistry)->Arg(1)->Arg(0)->ArgName("checks");

// Per cell: ds_grid_set(grid, x, y, value) by its registry index.
BENCHMARK_DEFINE_F(GridAccess, SetRegistry)(benchmark::State& state) {
    const int32_t index = Index("ds_grid_set");
    ScriptValue args[4], result;
    ScriptValue_SetReal(&args[0], grid);
    ScriptValue_SetReal(&args[1], 0);
    ScriptValue_SetReal(&args[2], 0);
    ScriptValue_SetReal(&args[3], 2.5);
    ScriptValue_SetUndefined(&result);
    ScriptValue* pointers[] = {&args[0], &args[1], &args[2], &args[3]};
    for (auto _ : state) {
        for (int x = 0; x < kSize; ++x) {
            args[1].real = x;
            for (int y = 0; y < kSize; ++y) {
                args[2].real = y;
                Builtin_CallByIndex(nullptr, nullptr, &result, 4, index, pointers);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK_REGISTER_F(GridAccess, SetRegistry)->Arg(1)->Arg(0)->ArgName("checks");

}  // namespace
