// The support interface compiled code calls on every statement that leaves self: a built-in
// call by index, a read through a target, and a with-loop over the room.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Compiled/WithIterator.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

void Add(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, args[0].real + args[1].real);
}

void BM_BuiltinCallByIndex(benchmark::State& state) {
    Builtin_Shutdown();
    Builtin_Register("add", Add, 2);
    ScriptValue a, b, result;
    ScriptValue_SetReal(&a, 1);
    ScriptValue_SetReal(&b, 2);
    ScriptValue_SetReal(&result, 0);
    ScriptValue* args[] = {&a, &b};
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, &result, 2, 0, args);
        benchmark::DoNotOptimize(result.real);
    }
    Builtin_Shutdown();
}
BENCHMARK(BM_BuiltinCallByIndex);

// A room of n instances, each with slot 0 set.
struct Room {
    CRoom room;
    std::vector<CInstance*> instances;
    explicit Room(int32_t n) {
        Startup_InstallHooks();
        g_InstanceSlotCount = 4;
        for (int32_t i = 0; i < n; ++i) {
            auto* inst = new CInstance(0, 0, 100000 + i, 0, false);
            ScriptValue_SetReal(inst->SlotAt(0), i);
            g_InstanceIdMap.Insert(inst->id, inst);
            InstanceList_InsertByDepth(&room.active, inst);
            instances.push_back(inst);
        }
        CurrentRoom = &room;
    }
    ~Room() {
        CurrentRoom = nullptr;
        for (CInstance* i : instances) {
            InstanceList_Remove(&room.active, i);  // the room would delete what it still holds
            g_InstanceIdMap.Delete(i->id);
            delete i;
        }
    }
};

void BM_ReadTargetById(benchmark::State& state) {
    Room world(1000);
    ScriptValue result;
    ScriptValue_InitUnset(&result);
    int32_t id = 100000;
    for (auto _ : state) {
        Variable_ReadTarget(id, VARIABLE_SLOT_BASE, ARRAY_INDEX_NONE, &result);
        benchmark::DoNotOptimize(result.real);
        id = id == 100999 ? 100000 : id + 1;
    }
}
BENCHMARK(BM_ReadTargetById);

void BM_WithAllInstances(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Room world(n);
    CInstance* self = world.instances[0];
    CInstance* other = self;
    double sum = 0;
    for (auto _ : state) {
        WithIterator it;
        if (WithIterator_Begin(&it, &self, &other, TARGET_ALL) > 0) {
            do sum += self->SlotAt(0)->real;
            while (WithIterator_Next(&it, &self));
        }
        WithIterator_End(&it, &self, &other);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WithAllInstances)->Arg(10)->Arg(1000);

}  // namespace
