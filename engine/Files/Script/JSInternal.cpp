#include "engine/Files/Script/JSInternal.h"

#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Script/JSArray.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Platform/MemoryManager.h"

namespace {

ZQObjectBase* AsObject(CInstance* instance) { return reinterpret_cast<ZQObjectBase*>(instance); }

WL_BUILTIN(F_JS_Print) {
    const char* text = argc > 0 ? ScriptValue_GetText(&args[0]) : nullptr;
    g_DebugConsole->Output("%s\n", text ? text : "");
}

WL_BUILTIN(F_JS_Fail) {
    const char* text = argc > 0 ? ScriptValue_GetText(&args[0]) : nullptr;
    Error_Raise("%s", text ? text : "");
}

WL_BUILTIN(F_JS_Delete) {
    if (argc > 0) ScriptValue_FreeAndReset(&args[0]);
}

// No bytecode frame runs in this program, so no try record is ever pushed or popped.
WL_BUILTIN(F_JS_TryHook) {}
WL_BUILTIN(F_JS_TryUnhook) {}

WL_BUILTIN(F_JS_ThrowBuiltin) {
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    JS_Throw(argc > 0 ? &args[0] : &undefined);
}

WL_BUILTIN(F_JS_FinishCatch) {
    ScriptValue dropped;
    ScriptValue_InitUnset(&dropped);
    JS_TakeException(&dropped);
    ScriptValue_Free(&dropped);
}

WL_BUILTIN(F_JS_FinishFinally) {
    if (!g_JSException.pending) return;
    ScriptValue_Copy(result, &g_JSException.value);
    JS_DispatchException();
}


WL_BUILTIN(F_JS_This) { JS_SetObject(result, AsObject(self)); }
WL_BUILTIN(F_JS_Other) { JS_SetObject(result, AsObject(other)); }
WL_BUILTIN(F_JS_Null) {
    result->i64 = 0;
    result->flags = 0;
    result->kind = VALUE_NULL;
}
WL_BUILTIN(F_JS_GlobalScope) { JS_SetObject(result, g_GlobalObject); }

WL_BUILTIN(F_JS_NewArrayBuiltin) { JS_NewArrayFromElements(result, argc, args); }

WL_BUILTIN(F_JS_NewProperty) {
    ZQObjectBase* accessor = ZQObjectBase_Create(2, OBJECT_DEFAULT_KIND_UNSET, false);
    accessor->objectKind = OBJECT_KIND_ACCESSOR;
    // Argument 0 is the setter, argument 1 the getter.
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t from = half == 0 ? 1 : 0;
        ZQObjectBase* f = from < argc ? JS_ObjectOf(&args[from]) : nullptr;
        if (!f) continue;
        GC_WriteBarrier(accessor, f);
        ScriptValue* cell = accessor->GetOrCreateSlot(half);
        cell->obj = f;
        cell->flags = 0;
        cell->kind = VALUE_ACCESSOR;
    }
    JS_SetObject(result, accessor);
}

// ---- for-in ---------------------------------------------------------------------------------
// Walks are numbered from 1; an iterator value carries its walk's number.
struct WalkTable {
    PropertyIterator** walks;
    int32_t count;
    int32_t capacity;
};
WalkTable g_walks = {nullptr, 0, 0};

void CollectWalkRoots(GCRootList* roots, void*) {
    for (int32_t i = 0; i < g_walks.count; ++i) {
        if (g_walks.walks[i]) PropertyIterator_CollectRoots(g_walks.walks[i], roots);
    }
}

int32_t OpenWalk(ZQObjectBase* object) {
    int32_t at = 0;
    while (at < g_walks.count && g_walks.walks[at]) ++at;
    if (at == g_walks.count) {
        if (g_walks.count == g_walks.capacity) {
            const int32_t capacity = g_walks.capacity ? g_walks.capacity * 2 : 8;
            const size_t bytes = sizeof(PropertyIterator*) * static_cast<size_t>(capacity);
            void* p = MemoryManager_Realloc(g_walks.walks, bytes, __FILE__, __LINE__);
            if (!p) Engine_OutOfMemoryHandler(bytes);
            g_walks.walks = static_cast<PropertyIterator**>(p);
            g_walks.capacity = capacity;
        }
        if (g_walks.count == 0) GC_AddRootProvider(CollectWalkRoots, nullptr);
        ++g_walks.count;
    }
    auto* it = static_cast<PropertyIterator*>(MemoryManager_Alloc(sizeof(PropertyIterator), __FILE__, __LINE__, true));
    if (!it) Engine_OutOfMemoryHandler(sizeof(PropertyIterator));
    PropertyIterator_InitEnumerable(it, object);
    it->walkPrototypes = true;
    g_walks.walks[at] = it;
    return at + 1;
}

PropertyIterator* WalkOf(const ScriptValue* value) {
    if (value->Kind() != VALUE_ITERATOR) return nullptr;
    const int32_t n = value->i32;
    return n >= 1 && n <= g_walks.count ? g_walks.walks[n - 1] : nullptr;
}

void CloseWalk(const ScriptValue* value) {
    PropertyIterator* it = WalkOf(value);
    if (!it) return;
    PropertyIterator_Release(it);
    MemoryManager_Free(it);
    g_walks.walks[value->i32 - 1] = nullptr;
}

constexpr const char* kForInImbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

WL_BUILTIN(F_JS_ForInIterator) {
    const uint32_t k = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    if (k == VALUE_UNDEFINED || k == VALUE_NULL || k == VALUE_UNSET) {
        ScriptValue_SetUndefined(result);
        return;
    }
    ZQObjectBase* object = JS_ObjectOf(&args[0]);
    if (!object) return JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
    result->i64 = 0;
    result->i32 = OpenWalk(object);
    result->flags = 0;
    result->kind = VALUE_ITERATOR;
}

WL_BUILTIN(F_JS_ForInNext) {
    PropertyIterator* it = argc > 0 ? WalkOf(&args[0]) : nullptr;
    if (!it) {
        Error_Raise("%s", kForInImbalance);
        return;
    }
    if (!PropertyIterator_Next(it, result)) {
        ScriptValue_Free(result);
        ScriptValue_SetUndefined(result);
    }
}

WL_BUILTIN(F_JS_ForInDelete) {
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) return;
    if (args[0].Kind() != VALUE_ITERATOR) {
        Error_Raise("%s", kForInImbalance);
        return;
    }
    CloseWalk(&args[0]);
}

const BuiltinRow kRuntimeRows[] = {
    {"$PRINT", F_JS_Print, 1},
    {"$FAIL", F_JS_Fail, 1},
    {"$ERROR", F_JS_Fail, 1},
    {"ERROR", F_JS_Fail, 1},
    {"testFailed", F_JS_Fail, 1},
    {"@@typeof@@", F_JS_TypeOf, 1},
    {"@@new@@", F_JS_New, 1},
    {"@@delete@@", F_JS_Delete, 1},
    {"@@try_hook@@", F_JS_TryHook, 2},
    {"@@try_unhook@@", F_JS_TryUnhook, 0},
    {"@@throw@@", F_JS_ThrowBuiltin, 1},
    {"@@finish_catch@@", F_JS_FinishCatch, 0},
    {"@@finish_finally@@", F_JS_FinishFinally, 0},
    {"@@script_ref@@", F_JS_ScriptRef, 0},
    {"@@instanceof@@", F_JS_InstanceOf, 2},
    {"@@This@@", F_JS_This, 0},
    {"@@Null@@", F_JS_Null, 0},
    {"@@Other@@", F_JS_Other, 0},
    {"@@GlobalScope@@", F_JS_GlobalScope, 0},
    {"@@NewTSLArray@@", F_JS_NewTSLArray, 0},
    {"@@NewArray@@", F_JS_NewArrayBuiltin, 0},
    {"@@NewObject@@", F_JS_NewObject, 0},
    {"@@NewProperty@@", F_JS_NewProperty, 0},
    {"@@ForInIterator@@", F_JS_ForInIterator, 0},
    {"@@ForInIteratorGetNext@@", F_JS_ForInNext, 0},
    {"@@ForInIteratorDelete@@", F_JS_ForInDelete, 0},
};

}  // namespace

WL_BUILTIN(F_JS_NewObject) {
    ZQObjectBase* object = JS_NewPlainObject();
    JS_SetObject(result, object);
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    ContextStack_Push(object);
    for (int32_t i = 0; i < argc; i += 2) {
        const char* name = ScriptValue_GetText(&args[i]);
        // An odd count leaves the last name without a value: it is defined as undefined.
        object->DefineValue(name ? name : "", i + 1 < argc ? &args[i + 1] : &undefined, JS_PROP_ALL);
    }
    ContextStack_Pop();
}

WL_BUILTIN(F_JS_New) {
    const ScriptValue* c = argc > 0 ? &args[0] : nullptr;
    if (c && c->Kind() == VALUE_OBJECT && c->obj) {
        if (!JS_Object_IsFunction(c->obj)) return JS_ThrowTypeError("Trying to construct something that isn't a function");
        auto* f = static_cast<CScriptRef*>(c->obj);
        if (!f->construct) return JS_ThrowTypeError("Trying to construct something that does not have a constructor");
        ContextStack_Push(f);
        f->construct(result, f, AsObject(other), argc - 1, args + 1);
        ContextStack_Pop();
        return;
    }
    if (!c || c->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    JS_ThrowTypeError("Trying to construct something which isn't an object");
}

WL_BUILTIN(F_JS_TypeOf) {
    const char* name = "[[unknown]]";
    switch (argc > 0 ? args[0].Kind() : VALUE_UNDEFINED) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: name = "number"; break;
        case VALUE_STRING: name = "string"; break;
        case VALUE_UNDEFINED:
        case VALUE_UNSET: name = "undefined"; break;
        case VALUE_OBJECT: name = JS_Object_IsFunction(args[0].obj) ? "function" : "object"; break;
        case VALUE_NULL: name = "object"; break;
        case VALUE_BOOL: name = "boolean"; break;
        default: break;
    }
    ScriptValue_SetString(result, name);
}

WL_BUILTIN(F_JS_InstanceOf) {
    const ScriptValue* f = argc > 0 ? &args[0] : nullptr;
    const ScriptValue* v = argc > 1 ? &args[1] : nullptr;
    if (!v || v->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("lhs of instanceof does not exist");
    if (!f || f->Kind() == VALUE_UNSET) return JS_ThrowReferenceError("rhs of instanceof does not exist");
    ScriptValue_SetBool(result, false);
    if (f->Kind() != VALUE_OBJECT || !f->obj) {
        return JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
    }
    if (!JS_Object_IsFunction(f->obj)) {
        return JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
    }
    auto* function = static_cast<CScriptRef*>(f->obj);
    if (!function->hasInstance) {
        return JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
    }
    const int32_t answer = function->hasInstance(function, v);
    if (answer == 2) return JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    ScriptValue_SetBool(result, answer == 1);
}

WL_BUILTIN(F_JS_ScriptRef) {
    if (argc > 0) JS_MakeScriptFunction(result, ScriptValue_AsInt32(&args[0]));
}

void F_JS_NewTSLArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    ScriptValue_Free(result);
    result->i64 = 0;
    result->flags = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    // The elements belong to no object: the stores record no owner for the collector.
    ContextStack_Push(nullptr);
    for (int32_t i = 0; i < argc; ++i) ScriptArray_SetValue(result, &args[i], i);
    ContextStack_Pop();
}

void InitScriptRuntimeFunctions() { Builtin_RegisterRows(kRuntimeRows); }

void JS_ForInCloseAll() {
    for (int32_t i = 0; i < g_walks.count; ++i) {
        if (!g_walks.walks[i]) continue;
        PropertyIterator_Release(g_walks.walks[i]);
        MemoryManager_Free(g_walks.walks[i]);
    }
    if (g_walks.count > 0) GC_RemoveRootProvider(CollectWalkRoots, nullptr);
    MemoryManager_Free(g_walks.walks);
    g_walks = WalkTable{nullptr, 0, 0};
}

int32_t JS_ForInOpenCount() {
    int32_t open = 0;
    for (int32_t i = 0; i < g_walks.count; ++i) open += g_walks.walks[i] ? 1 : 0;
    return open;
}
