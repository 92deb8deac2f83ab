// The call path of a built-in (by registry index, through a game-code wrapper, and the name
// look-up that binds both at load), the math family's string built-ins on long texts (their
// cost should grow linearly with the text where the operation allows it) and the random
// generator's calls per second.
#include <benchmark/benchmark.h>

#include <string>

#include "GameBuiltins.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Files/Function/Random.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// The math family registered and the facade's names bound once, as a loaded game has them.
bool Registered() {
    static const bool registered = [] {
        MemoryManager_EnablePools();
        Variable_InitNameTables(16, 16);
        g_InstanceSlotCount = 16;
        GlobalObject_Create(16);
        Builtin_Shutdown();
        InitCallstackFunctions();
        InitMathFunctions();
        return tsl::LinkGame();
    }();
    return registered;
}

int32_t IndexOf(const char* name) {
    Registered();
    int32_t id = -1;
    Code_FindFunction(name, &id);
    return id;
}

// ---- The call path -------------------------------------------------------------------------------

void BM_CallThroughRegistry(benchmark::State& state) {
    const int32_t index = IndexOf("abs");
    ScriptValue value, result;
    ScriptValue_SetReal(&value, -2.5);
    ScriptValue_SetUndefined(&result);
    ScriptValue* args[] = {&value};
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
        benchmark::DoNotOptimize(result.real);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallThroughRegistry);

void BM_CallThroughWrapper(benchmark::State& state) {
    if (!Registered()) state.SkipWithError("the facade's names did not bind");
    static CInstance* self = new CInstance(0, 0, 100001, 0, false);
    tsl::Frame frame("bench", self, self);
    const tsl::Value value = -2.5;
    for (auto _ : state) {
        tsl::Value r = tsl::abs(value);
        benchmark::DoNotOptimize(r.Raw()->real);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallThroughWrapper);

// Binding a name at load: a name registered after 2,100 others.
void BM_FindFunctionByName(benchmark::State& state) {
    Registered();
    static const bool filled = [] {
        for (int32_t i = 0; i < 2000; ++i) Builtin_Register(("bench_filler_" + std::to_string(i)).c_str(), nullptr, 0);
        return true;
    }();
    (void)filled;
    int32_t id = -1;
    for (auto _ : state) {
        Code_FindFunction("bench_filler_1999", &id);
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindFunctionByName);

// ---- Strings -------------------------------------------------------------------------------------

// A text of n characters, two bytes each, with "xyz" at the end.
std::string LongText(int64_t n) {
    std::string text;
    text.reserve(static_cast<size_t>(2 * n + 3));
    for (int64_t i = 0; i < n; ++i) text += "é";
    return text + "xyz";
}

struct Args {
    ScriptValue values[3];
    ScriptValue* pointers[3];
    int32_t count = 0;
    Args() {
        for (int i = 0; i < 3; ++i) pointers[i] = &values[i];
    }
    ~Args() {
        for (int i = 0; i < count; ++i) ScriptValue_Free(&values[i]);
    }
    Args& Text(const std::string& text) {
        ScriptValue_SetUndefined(&values[count]);
        ScriptValue_SetString(&values[count++], text.c_str());
        return *this;
    }
    Args& Number(double d) {
        ScriptValue_SetReal(&values[count++], d);
        return *this;
    }
};

void Run(benchmark::State& state, const char* name, Args& args) {
    const int32_t index = IndexOf(name);
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, &result, args.count, index, args.pointers);
        benchmark::DoNotOptimize(result);
    }
    ScriptValue_Free(&result);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * state.range(0));
}

void BM_StringLength(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0)));
    Run(state, "string_length", args);
}

void BM_StringPosAtTheEnd(benchmark::State& state) {
    Args args;
    args.Text("xyz").Text(LongText(state.range(0)));
    Run(state, "string_pos", args);
}

void BM_StringCount(benchmark::State& state) {
    Args args;
    args.Text("é").Text(LongText(state.range(0)));
    Run(state, "string_count", args);
}

void BM_StringCopyHalf(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0))).Number(static_cast<double>(state.range(0) / 2)).Number(1e9);
    Run(state, "string_copy", args);
}

void BM_StringCharAtTheEnd(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0))).Number(static_cast<double>(state.range(0)));
    Run(state, "string_char_at", args);
}

void BM_StringReplaceAll(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0))).Text("é").Text("ab");
    Run(state, "string_replace_all", args);
}

void BM_StringInsertInTheMiddle(benchmark::State& state) {
    Args args;
    args.Text("X").Text(LongText(state.range(0))).Number(static_cast<double>(state.range(0) / 2));
    Run(state, "string_insert", args);
}

void BM_StringDeleteInTheMiddle(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0))).Number(static_cast<double>(state.range(0) / 2)).Number(10);
    Run(state, "string_delete", args);
}

void BM_StringUpper(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0)));
    Run(state, "string_upper", args);
}

void BM_StringHashToNewline(benchmark::State& state) {
    Args args;
    args.Text(LongText(state.range(0)) + "#");
    Run(state, "string_hash_to_newline", args);
}

#define TEXT_BENCH(fn) BENCHMARK(fn)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN)
TEXT_BENCH(BM_StringLength);
TEXT_BENCH(BM_StringPosAtTheEnd);
TEXT_BENCH(BM_StringCount);
TEXT_BENCH(BM_StringCopyHalf);
TEXT_BENCH(BM_StringCharAtTheEnd);
TEXT_BENCH(BM_StringReplaceAll);
TEXT_BENCH(BM_StringInsertInTheMiddle);
TEXT_BENCH(BM_StringDeleteInTheMiddle);
TEXT_BENCH(BM_StringUpper);
TEXT_BENCH(BM_StringHashToNewline);

// ---- Random numbers ------------------------------------------------------------------------------

void BM_RandomNext32(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Random_Next32());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomNext32);

void BM_RandomDirect(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(F_Random_Direct(100.0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomDirect);

void BM_IRandomRangeDirect(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(F_IRandomRange_Direct(-50, 50));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IRandomRangeDirect);

void BM_RandomBuiltin(benchmark::State& state) {
    Args args;
    args.Number(100);
    const int32_t index = IndexOf("random");
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args.pointers);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomBuiltin);

void BM_ChooseBuiltin(benchmark::State& state) {
    Args args;
    args.Number(1).Text("two").Number(3);
    const int32_t index = IndexOf("choose");
    ScriptValue result;
    ScriptValue_SetUndefined(&result);
    for (auto _ : state) {
        Builtin_CallByIndex(nullptr, nullptr, &result, 3, index, args.pointers);
        benchmark::DoNotOptimize(result);
    }
    ScriptValue_Free(&result);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooseBuiltin);

}  // namespace
