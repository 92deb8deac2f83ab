// What game code pays for the facade: a built-in call with 0 to 4 arguments, a script call,
// and reading and writing a variable of self, qualified (self[speed]) and bare (speed).
#include <benchmark/benchmark.h>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void F_Count(ScriptValue* result, CInstance*, CInstance*, int32_t argumentCount, ScriptValue*) {
    ScriptValue_SetReal(result, argumentCount);
}

}  // namespace

namespace tsl::game {

const Builtin bench_count{"bench_count"};

TSL_VAR(speed);

// function Identity(v) { return v; }
TSL_SCRIPT(BenchIdentity, v) { return v; }

}  // namespace tsl::game

namespace {

using namespace tsl;
using namespace tsl::game;

// Links the facade's names once, with one instance to act as self.
struct Game {
    CInstance* self = nullptr;
    Game() {
        MemoryManager_EnablePools();
        Variable_InitNameTables(16, 16);
        g_InstanceSlotCount = 16;
        GlobalObject_Create(16);
        InitCallstackFunctions();
        InitMathFunctions();
        Builtin_Register("bench_count", F_Count, -1);
        LinkGame();
        self = new CInstance(0, 0, 100001, 0, false);
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

// Runs the loop inside a frame whose self is the game's instance, as game code runs.
template <class F>
void InFrame(benchmark::State& state, F&& body) {
    CInstance* self = TheGame().self;
    Frame frame("bench", self, self);
    for (auto _ : state) body(Scope(&frame.self));
}

void BM_BuiltinCall(benchmark::State& state) {
    const Value a = 1.0;
    InFrame(state, [&](Scope) {
        Value r;
        switch (state.range(0)) {
            case 0: r = bench_count(); break;
            case 1: r = bench_count(a); break;
            case 2: r = bench_count(a, a); break;
            case 3: r = bench_count(a, a, a); break;
            default: r = bench_count(a, a, a, a); break;
        }
        benchmark::DoNotOptimize(r.Raw()->real);
    });
}
BENCHMARK(BM_BuiltinCall)->DenseRange(0, 4)->ArgName("args");

void BM_ScriptCall(benchmark::State& state) {
    const Value a = 2.0;
    InFrame(state, [&](Scope) {
        Value r = BenchIdentity(a);
        benchmark::DoNotOptimize(r.Raw()->real);
    });
}
BENCHMARK(BM_ScriptCall);

void BM_SelfVariableRead(benchmark::State& state) {
    InFrame(state, [&](Scope self) {
        static bool once = [&] {
            self[speed] = 3.0;
            return true;
        }();
        (void)once;
        Value v = self[speed];
        benchmark::DoNotOptimize(v.Raw()->real);
    });
}
BENCHMARK(BM_SelfVariableRead);

void BM_SelfVariableWrite(benchmark::State& state) {
    const Value v = 4.0;
    InFrame(state, [&](Scope self) { self[speed] = v; });
}
BENCHMARK(BM_SelfVariableWrite);

void BM_BareVariableRead(benchmark::State& state) {
    InFrame(state, [&](Scope) {
        Value v = speed;
        benchmark::DoNotOptimize(v.Raw()->real);
    });
}
BENCHMARK(BM_BareVariableRead);

void BM_BareVariableWrite(benchmark::State& state) {
    const Value v = 4.0;
    InFrame(state, [&](Scope) { speed = v; });
}
BENCHMARK(BM_BareVariableWrite);

}  // namespace
