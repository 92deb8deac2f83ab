// The object runtime's hot paths: property get and put on structs of 4 and 64 members, a
// method call through a function object, array store and element read, all in the steady
// state (the objects and names exist before timing starts).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSArray.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSObject.h"

namespace {

struct Runtime {
    Runtime() {
        Variable_InitNameTables(0, 0);
        GlobalObject_Create(0);
        JS_Runtime_Start();
    }
    ~Runtime() {
        JS_Runtime_Stop();
        GC_Shutdown();
        ZQObjectBase_FreePool();
    }
};

// A struct with n members m0 .. m(n-1), rooted in the global object.
ZQObjectBase* StructOf(int n, std::vector<std::string>& names) {
    ZQObjectBase* o = JS_NewPlainObject();
    ScriptValue v;
    for (int i = 0; i < n; ++i) {
        names.push_back("m" + std::to_string(i));
        ScriptValue_SetReal(&v, i);
        o->DefineValue(names.back().c_str(), &v, JS_PROP_ALL);
    }
    JS_SetObject(&v, o);
    g_GlobalObject->DefineValue("held", &v, JS_PROP_ALL);
    return o;
}

void BM_PropertyGet(benchmark::State& state) {
    Runtime runtime;
    std::vector<std::string> names;
    ZQObjectBase* o = StructOf(static_cast<int>(state.range(0)), names);
    size_t i = 0;
    for (auto _ : state) {
        ScriptValue v;
        JS_Object_GetProperty(o, &v, names[i++ % names.size()].c_str());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PropertyGet)->Arg(4)->Arg(64);

void BM_PropertyPut(benchmark::State& state) {
    Runtime runtime;
    std::vector<std::string> names;
    ZQObjectBase* o = StructOf(static_cast<int>(state.range(0)), names);
    ScriptValue v;
    ScriptValue_SetReal(&v, 1.5);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(JS_Object_Put(o, &v, names[i++ % names.size()].c_str(), false));
}
BENCHMARK(BM_PropertyPut)->Arg(4)->Arg(64);

void ReturnSelfCount(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue*) {
    ScriptValue_SetReal(result, argc);
}

void BM_MethodCall(benchmark::State& state) {
    Runtime runtime;
    std::vector<std::string> names;
    ZQObjectBase* o = StructOf(4, names);
    ScriptValue f;
    JS_SetObject(&f, JS_NewFunctionObject(ReturnSelfCount, 1));
    o->DefineValue("method", &f, JS_PROP_ALL);
    ScriptValue arg;
    ScriptValue_SetReal(&arg, 2);
    for (auto _ : state) {
        ScriptValue method, result;
        ScriptValue_InitUnset(&result);
        JS_GetWithAccessor(o, &method, "method");
        JS_CallIfFunction(o, &result, &method, 1, &arg);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MethodCall);

void BM_ArrayPush(benchmark::State& state) {
    Runtime runtime;
    ScriptValue array, v;
    JS_NewArrayObject(&array, 8);
    g_GlobalObject->DefineValue("array", &array, JS_PROP_ALL);
    ZQObjectBase* store = JS_ElementStore(array.obj);
    ScriptValue_SetReal(&v, 3);
    for (auto _ : state) {
        // Push up to 4096 elements, then start again at length 0 (cells kept, as the length
        // setter keeps them allocated).
        if (store->slotCount == 4096) {
            state.PauseTiming();
            ArrayStore_SetLength(store, 0);
            state.ResumeTiming();
        }
        ArrayStore_Set(store, store->slotCount, &v);
    }
}
BENCHMARK(BM_ArrayPush);

void BM_ArrayIndex(benchmark::State& state) {
    Runtime runtime;
    ScriptValue array, v, key, out;
    JS_NewArrayObject(&array, 1024);
    g_GlobalObject->DefineValue("array", &array, JS_PROP_ALL);
    ScriptValue_SetReal(&v, 3);
    for (uint32_t i = 0; i < 1024; ++i) ArrayStore_Set(JS_ElementStore(array.obj), i, &v);
    uint32_t i = 0;
    for (auto _ : state) {
        ScriptValue_SetReal(&key, i++ & 1023);
        JS_GetByKey(&array, &key, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ArrayIndex);

}  // namespace

BENCHMARK_MAIN();
