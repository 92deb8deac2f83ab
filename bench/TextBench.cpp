// Printing values as text: the path every string concatenation and message takes.
#include <benchmark/benchmark.h>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"

namespace {

void PrintInto(benchmark::State& state, const ScriptValue* v) {
    int32_t capacity = 1024;
    char* base = static_cast<char*>(Code_Alloc(static_cast<size_t>(capacity)));
    for (auto _ : state) {
        char* cursor = base;
        *cursor = 0;
        ScriptValue_AppendText(&cursor, &base, &capacity, v);
        benchmark::DoNotOptimize(cursor);
    }
    Code_Free(base);
}

void BM_TextWholeNumber(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetReal(&v, 123456);
    PrintInto(state, &v);
}
BENCHMARK(BM_TextWholeNumber);

void BM_TextFraction(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetReal(&v, 3.14159);
    PrintInto(state, &v);
}
BENCHMARK(BM_TextFraction);

void BM_TextString(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetString(&v, "the quick brown fox");
    PrintInto(state, &v);
    ScriptValue_Free(&v);
}
BENCHMARK(BM_TextString);

void BM_TextArray100(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetUndefined(&v);
    for (int i = 0; i < 100; ++i) {
        ScriptValue element;
        ScriptValue_SetReal(&element, i);
        ScriptValue_SetIndexed(&v, &element, i);
    }
    PrintInto(state, &v);
    ScriptValue_Free(&v);
}
BENCHMARK(BM_TextArray100);

void BM_BuilderAppendNumber(benchmark::State& state) {
    ScriptValue v;
    ScriptValue_SetReal(&v, 42);
    for (auto _ : state) {
        StringBuilder b;
        for (int i = 0; i < 16; ++i) b.AppendValue(&v);
        benchmark::DoNotOptimize(b.Text());
    }
}
BENCHMARK(BM_BuilderAppendNumber);

}  // namespace
