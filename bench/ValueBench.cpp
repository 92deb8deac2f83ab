// Script value copy/assign/release by kind, and filling arrays element by element.
#include <benchmark/benchmark.h>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// The engine runs with the pools on; so do the figures here.
const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

void PerItem(benchmark::State& state, const char* name, int64_t itemsPerIteration) {
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * itemsPerIteration),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum MixKind { MIX_NUMBER, MIX_STRING, MIX_ARRAY };

void MakeSource(ScriptValue* v, MixKind kind) {
    ScriptValue_InitUnset(v);
    switch (kind) {
        case MIX_NUMBER: ScriptValue_SetReal(v, 3.25); break;
        case MIX_STRING: ScriptValue_SetString(v, "a typical script string"); break;
        case MIX_ARRAY:
            for (int i = 0; i < 8; ++i) ScriptValue_SetReal(ScriptValue_IndexForWrite(v, i), i);
            break;
    }
}

// One round is what a script statement like `b = a` with a temporary does: copy into the
// temporary, assign it to the variable, release the temporary. per_op is one of those three.
void BM_ValueMix(benchmark::State& state) {
    const auto kind = static_cast<MixKind>(state.range(0));
    state.SetLabel(kind == MIX_NUMBER ? "number" : kind == MIX_STRING ? "string" : "array");
    ScriptValue source, variable, temp;
    MakeSource(&source, kind);
    ScriptValue_InitUnset(&variable);
    for (auto _ : state) {
        ScriptValue_Copy(&temp, &source);
        ScriptValue_Assign(&variable, &temp);
        ScriptValue_Free(&temp);
        benchmark::DoNotOptimize(variable);
    }
    ScriptValue_Free(&variable);
    ScriptValue_Free(&source);
    PerItem(state, "per_op", 3);
}
BENCHMARK(BM_ValueMix)->DenseRange(MIX_NUMBER, MIX_ARRAY);

// A fresh string each round: creation (one text copy) and the last release.
void BM_StringCreateRelease(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_InitUnset(&v);
    for (auto _ : state) {
        ScriptValue_SetString(&v, "a typical script string");
        benchmark::DoNotOptimize(v);
    }
    ScriptValue_Free(&v);
}
BENCHMARK(BM_StringCreateRelease);

// Fills elements 0..N-1 of a fresh variable (packed indexes, so past 32000 the fill carries
// on in the next rows), then releases it. per_element should stay flat as N grows.
void BM_ArrayFillIndexForWrite(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        ScriptValue v;
        ScriptValue_InitUnset(&v);
        for (int32_t i = 0; i < n; ++i) ScriptValue_SetReal(ScriptValue_IndexForWrite(&v, i), i);
        benchmark::DoNotOptimize(v);
        ScriptValue_Free(&v);
    }
    state.SetComplexityN(n);
    PerItem(state, "per_element", n);
}
BENCHMARK(BM_ArrayFillIndexForWrite)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_ArrayFillSetValue(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    ScriptValue element;
    ScriptValue_SetReal(&element, 1.5);
    for (auto _ : state) {
        ScriptValue v;
        ScriptValue_InitUnset(&v);
        ScriptValue_IndexForWrite(&v, 0);
        for (int32_t i = 0; i < n; ++i) ScriptArray_SetValue(&v, &element, i);
        benchmark::DoNotOptimize(v);
        ScriptValue_Free(&v);
    }
    state.SetComplexityN(n);
    PerItem(state, "per_element", n);
}
BENCHMARK(BM_ArrayFillSetValue)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace
