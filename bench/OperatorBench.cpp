// Value operators and comparison on mixed kinds, one operation per iteration (ns/op).
#include <benchmark/benchmark.h>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Value/ValueOperators.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// The engine runs with the pools on; so do the figures here.
const bool g_poolsOn = [] {
    MemoryManager_EnablePools();
    return true;
}();

enum Operand { NUMBER, INT32, INT64, STRING_NUMERIC, STRING_TEXT };

void Make(ScriptValue* v, Operand kind) {
    ScriptValue_InitUnset(v);
    switch (kind) {
        case NUMBER: ScriptValue_SetReal(v, 2.5); break;
        case INT32: ScriptValue_SetInt32(v, 7); break;
        case INT64: ScriptValue_SetInt64(v, 1234567890123); break;
        case STRING_NUMERIC: ScriptValue_SetString(v, "2.5"); break;
        case STRING_TEXT: ScriptValue_SetString(v, "a typical script string"); break;
    }
}

// result = left op right, into a result that is reused, as compiled code reuses a temporary.
using BinaryOp = void (*)(ScriptValue*, const ScriptValue*, const ScriptValue*);

void BM_Binary(benchmark::State& state, BinaryOp op, Operand leftKind, Operand rightKind) {
    ScriptValue left, right, result;
    Make(&left, leftKind);
    Make(&right, rightKind);
    ScriptValue_InitUnset(&result);
    for (auto _ : state) {
        op(&result, &left, &right);
        benchmark::DoNotOptimize(result);
    }
    ScriptValue_Free(&result);
    ScriptValue_Free(&left);
    ScriptValue_Free(&right);
}
BENCHMARK_CAPTURE(BM_Binary, number_add_number, ScriptValue_Add, NUMBER, NUMBER);
BENCHMARK_CAPTURE(BM_Binary, int32_add_int32, ScriptValue_Add, INT32, INT32);
BENCHMARK_CAPTURE(BM_Binary, int32_add_number, ScriptValue_Add, INT32, NUMBER);
BENCHMARK_CAPTURE(BM_Binary, int64_mul_int32, ScriptValue_Mul, INT64, INT32);
BENCHMARK_CAPTURE(BM_Binary, string_add_string, ScriptValue_Add, STRING_TEXT, STRING_TEXT);

// The in-place form compiled code uses for x += 1.
void BM_AddAssignIntNumber(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetReal(&v, 0.0);
    for (auto _ : state) {
        ScriptValue_AddAssignInt(&v, 1);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_AddAssignIntNumber);

void BM_Compare(benchmark::State& state, Operand leftKind, Operand rightKind) {
    ScriptValue left, right;
    Make(&left, leftKind);
    Make(&right, rightKind);
    for (auto _ : state) {
        int c = ScriptValue_Compare(&left, &right, g_CompareEpsilon, true);
        benchmark::DoNotOptimize(c);
    }
    ScriptValue_Free(&left);
    ScriptValue_Free(&right);
}
BENCHMARK_CAPTURE(BM_Compare, number_number, NUMBER, NUMBER);
BENCHMARK_CAPTURE(BM_Compare, int32_number, INT32, NUMBER);
BENCHMARK_CAPTURE(BM_Compare, string_string, STRING_TEXT, STRING_TEXT);
BENCHMARK_CAPTURE(BM_Compare, number_string, NUMBER, STRING_NUMERIC);

}  // namespace
