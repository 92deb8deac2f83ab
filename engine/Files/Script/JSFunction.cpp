#include "engine/Files/Script/JSFunction.h"

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSArray.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Internal slots of a bound function: its target and its bound arguments (an element store).
constexpr int32_t kSlotBoundTarget = -4;
constexpr int32_t kSlotBoundArguments = -5;
constexpr int32_t kInlineArguments = 16;

CInstance* AsSelf(ZQObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

CScriptRef* AsFunction(ZQObjectBase* object) {
    return JS_Object_IsFunction(object) ? static_cast<CScriptRef*>(object) : nullptr;
}

// "length" of a function: its own member, as a count of arguments.
int32_t DeclaredLength(ZQObjectBase* function) {
    const ScriptValue* cell = JS_FindMember(function, "length");
    if (!cell) return 0;
    switch (cell->Kind()) {
        case VALUE_REAL: return cell->real > 0 && cell->real < 65536 ? static_cast<int32_t>(cell->real) : 0;
        case VALUE_INT32: return cell->i32 > 0 && cell->i32 < 65536 ? cell->i32 : 0;
        default: return 0;
    }
}

// A call's arguments, padded with undefined to the function's "length".
class PaddedArguments {
public:
    PaddedArguments(int32_t argc, ScriptValue* args, int32_t length) : m_count(argc), m_values(args) {
        if (length <= argc) return;
        m_owned = static_cast<ScriptValue*>(Code_Alloc(sizeof(ScriptValue) * static_cast<size_t>(length)));
        for (int32_t i = 0; i < length; ++i) {
            if (i < argc) {
                m_owned[i] = args[i];  // a view: the caller keeps the references
            } else {
                ScriptValue_SetUndefined(&m_owned[i]);
            }
        }
        m_count = length;
        m_values = m_owned;
    }
    ~PaddedArguments() { Code_Free(m_owned); }
    PaddedArguments(const PaddedArguments&) = delete;
    PaddedArguments& operator=(const PaddedArguments&) = delete;
    int32_t Count() const { return m_count; }
    ScriptValue* Values() const { return m_values; }

private:
    int32_t m_count;
    ScriptValue* m_values;
    ScriptValue* m_owned = nullptr;
};

// A compiled script takes pointers to its arguments.
void CallCompiled(const CScript* script, ZQObjectBase* self, ScriptValue* result, int32_t argc, ScriptValue* args) {
    ScriptValue* inlinePointers[kInlineArguments];
    ScriptValue** pointers = inlinePointers;
    if (argc > kInlineArguments) {
        pointers = static_cast<ScriptValue**>(Code_Alloc(sizeof(ScriptValue*) * static_cast<size_t>(argc)));
    }
    for (int32_t i = 0; i < argc; ++i) pointers[i] = &args[i];
    script->compiled->function(AsSelf(self), AsSelf(self), result, argc, pointers);
    if (pointers != inlinePointers) Code_Free(pointers);
}

int32_t CallBound(CScriptRef* f, ZQObjectBase* self, ScriptValue* result, int32_t argc, ScriptValue* args,
                  bool construct, ZQObjectBase* other) {
    ZQObjectBase* target = JS_InternalObject(f, kSlotBoundTarget);
    ZQObjectBase* bound = JS_InternalObject(f, kSlotBoundArguments);
    const uint32_t boundCount = bound ? bound->slotCount : 0;
    const size_t total = boundCount + static_cast<size_t>(argc > 0 ? argc : 0);
    auto* all = static_cast<ScriptValue*>(Code_Alloc(sizeof(ScriptValue) * (total > 0 ? total : 1)));
    for (uint32_t i = 0; i < boundCount; ++i) {
        const ScriptValue* cell = ArrayStore_Cell(bound, i);
        if (cell) {
            all[i] = *cell;
        } else {
            ScriptValue_SetUndefined(&all[i]);
        }
    }
    for (int32_t i = 0; i < argc; ++i) all[boundCount + static_cast<uint32_t>(i)] = args[i];
    int32_t status = 1;
    CScriptRef* t = AsFunction(target);
    if (construct) {
        if (t && t->construct) {
            ContextStack_Push(t);
            t->construct(result, t, other, static_cast<int32_t>(total), all);
            ContextStack_Pop();
            status = JS_Unwinding() ? 2 : 0;
        }
    } else if (t) {
        status = JS_Call(self, result, t, static_cast<int32_t>(total), all);
    }
    Code_Free(all);
    return status;
}

void ConstructBound(ScriptValue* result, ZQObjectBase* function, ZQObjectBase* other, int32_t argc, ScriptValue* args) {
    if (CScriptRef* f = AsFunction(function)) CallBound(f, nullptr, result, argc, args, true, other);
}

int32_t BoundHasInstance(ZQObjectBase* function, const ScriptValue* value) {
    CScriptRef* t = AsFunction(JS_InternalObject(function, kSlotBoundTarget));
    return t && t->hasInstance ? t->hasInstance(t, value) : 0;
}

void DefineLength(ZQObjectBase* function, int32_t length) {
    ScriptValue n;
    ScriptValue_SetReal(&n, length);
    function->DefineValue("length", &n, 0);
}

}  // namespace

// ---- Calls ----------------------------------------------------------------------------------

int32_t JS_Call(ZQObjectBase* self, ScriptValue* result, ZQObjectBase* function, int32_t argc, ScriptValue* args) {
    CScriptRef* f = AsFunction(function);
    if (!f) return 1;
    if (f->boundThis.Kind() == VALUE_OBJECT) self = f->boundThis.obj;
    if (JS_InternalObject(f, kSlotBoundTarget)) return CallBound(f, self, result, argc, args, false, nullptr);
    if (f->script && f->script->compiled && f->script->compiled->function) {
        PaddedArguments padded(argc, args, DeclaredLength(f));
        CallCompiled(f->script, self, result, padded.Count(), padded.Values());
    } else if (f->nativeFunction) {
        ContextStack_Push(self);
        f->nativeFunction(result, AsSelf(self), AsSelf(self), argc, args);
        ContextStack_Pop();
    } else if (const ScriptValue* entry = JS_FindMember(f, "[[Call_Cpp_Builtin]]"); entry && entry->Kind() == VALUE_PTR) {
        ContextStack_Push(self);
        reinterpret_cast<JSBridgeEntry>(entry->ptr)(self, 0, argc > 0 ? &args[0] : result);
        ContextStack_Pop();
    } else {
        return 1;  // a function object with no body to run
    }
    return JS_Unwinding() ? 2 : 0;
}

int32_t JS_CallIfFunction(ZQObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                          ScriptValue* args) {
    const uint32_t k = function->Kind();
    if ((k != VALUE_OBJECT && k != VALUE_ACCESSOR) || !JS_Object_IsFunction(function->obj)) return 1;
    return JS_Call(self, result, function->obj, argc, args);
}

void JS_MakeArguments(ScriptValue* result, ZQObjectBase* function, int32_t argc, ScriptValue* args, bool strict) {
    ZQObjectBase* a = JS_NewPlainObject();
    a->className = "Arguments";
    a->getOwnProperty = JS_Arguments_GetOwnProperty;
    JS_SetObject(result, a);
    ScriptValue v;
    ScriptValue_SetReal(&v, argc);
    a->DefineValue("length", &v, JS_PROP_HIDDEN);
    const int32_t declared = DeclaredLength(function);
    const uint32_t count = static_cast<uint32_t>(argc > declared ? argc : declared);
    ZQObjectBase* store = ArrayStore_Create(count);
    JS_SetObject(&v, store);
    JS_SetInternalSlot(a, JS_SLOT_ELEMENTS, &v, 0);
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    ContextStack_Push(store);
    for (uint32_t i = count; i-- > 0;) {
        ArrayStore_Set(store, i, i < static_cast<uint32_t>(argc) ? &args[i] : &undefined);
        store->slots[i].flags = (store->slots[i].flags & VALUE_FLAG_OWNED) | JS_PROP_ALL;
    }
    ContextStack_Pop();
    if (!strict && function) {
        JS_SetObject(&v, function);
        v.flags = JS_PROP_HIDDEN;
        JS_DefineOwnProperty(a, "callee", &v, false);
    }
}

int32_t JS_AccessorGet(ZQObjectBase* self, ScriptValue* result, const ScriptValue* member) {
    if (!JS_IsAccessor(member)) return 0;
    const ScriptValue* getter = member->obj->FindSlotCell(0);
    if (!getter || getter->Kind() == VALUE_UNSET) {
        ScriptValue_Free(result);
        ScriptValue_SetUndefined(result);
        return 0;
    }
    return JS_CallIfFunction(self, result, getter, 0, nullptr) == 2 ? 2 : 0;
}

int32_t JS_AccessorSet(ZQObjectBase* self, const ScriptValue* value, const ScriptValue* member) {
    if (!JS_IsAccessor(member)) return 0;
    const ScriptValue* setter = member->obj->FindSlotCell(1);
    if (!setter || setter->Kind() == VALUE_UNSET) return 0;
    ScriptValue argument, scratch;
    ScriptValue_Copy(&argument, value);
    ScriptValue_InitUnset(&scratch);
    const int32_t status = JS_CallIfFunction(self, &scratch, setter, 1, &argument);
    ScriptValue_Free(&argument);
    ScriptValue_Free(&scratch);
    return status == 2 ? 2 : 0;
}

// ---- Function objects -----------------------------------------------------------------------

CScriptRef* JS_NewFunctionObject(BuiltinFunction native, int32_t length) {
    auto* f = new CScriptRef(JS_ObjectSlotCount(), OBJECT_DEFAULT_KIND_UNSET);
    f->prototype = g_JSFunctionPrototype;
    f->className = "Function";
    f->nativeFunction = native;
    f->hasInstance = JS_FunctionHasInstance;
    DefineLength(f, length);
    return f;
}

void JS_MakeScriptFunction(ScriptValue* result, int32_t scriptId) {
    CScript* script = Script_Get(scriptId - CALL_ID_SCRIPT_BASE);
    if (!script) return;
    CScriptRef* f = JS_NewFunctionObject(nullptr, 0);
    f->script = script;
    f->construct = JS_ConstructScriptFunction;
    // No bytecode frame runs here: the function captures no scope.
    f->boundSelf.obj = nullptr;
    f->boundSelf.flags = 0;
    f->boundSelf.kind = VALUE_OBJECT;
    ZQObjectBase* prototype = JS_NewPlainObject();
    prototype->className = "FunctionPrototype";
    ScriptValue v;
    JS_SetObject(&v, f);
    prototype->DefineValue("constructor", &v, JS_PROP_HIDDEN);
    JS_SetObject(&v, prototype);
    JS_SetInternalSlot(f, JS_SLOT_HOLDER, &v, JS_PROP_HIDDEN);
    JS_SetObject(result, f);
}

CScriptRef* JS_MakeBoundFunction(ZQObjectBase* target, const ScriptValue* boundSelf, int32_t argc,
                                 const ScriptValue* args) {
    CScriptRef* f = JS_NewFunctionObject(nullptr, 0);
    CScriptRef* t = AsFunction(target);
    const int32_t length = t ? DeclaredLength(t) - argc : 0;
    DefineLength(f, length > 0 ? length : 0);
    if (t && t->construct) f->construct = ConstructBound;
    f->hasInstance = BoundHasInstance;
    ScriptValue v;
    JS_SetObject(&v, target);
    JS_SetInternalSlot(f, kSlotBoundTarget, &v, 0);
    ZQObjectBase* store = ArrayStore_Create(static_cast<uint32_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) ArrayStore_Set(store, static_cast<uint32_t>(i), &args[i]);
    JS_SetObject(&v, store);
    JS_SetInternalSlot(f, kSlotBoundArguments, &v, 0);
    if (boundSelf) {
        ContextStack_Push(f);
        ScriptValue_Copy(&f->boundThis, boundSelf);
        ContextStack_Pop();
    }
    return f;
}

void JS_ConstructScriptFunction(ScriptValue* result, ZQObjectBase* function, ZQObjectBase*, int32_t argc,
                                ScriptValue* args) {
    ZQObjectBase* made = JS_NewPlainObject();
    JS_SetObject(result, made);
    CScriptRef* f = AsFunction(function);
    if (!f) return;
    made->prototype = JS_InternalObject(f, JS_SLOT_HOLDER);
    if (!f->script) return;
    ScriptValue returned;
    ScriptValue_InitUnset(&returned);
    // The new object is what new gives, whatever the function returns.
    ContextStack_Push(made);
    JS_Call(made, &returned, f, argc, args);
    ContextStack_Pop();
    ScriptValue_Free(&returned);
}

void JS_ConstructPlainObject(ScriptValue* result, ZQObjectBase*, ZQObjectBase*, int32_t, ScriptValue*) {
    JS_SetObject(result, JS_NewPlainObject());
}

int32_t JS_FunctionHasInstance(ZQObjectBase* function, const ScriptValue* value) {
    ZQObjectBase* v = JS_ObjectOf(value);
    if (!v) return 0;
    ZQObjectBase* prototype = JS_InternalObject(function, JS_SLOT_HOLDER);
    if (!prototype) return 2;
    for (ZQObjectBase* o = v->prototype; o; o = o->prototype) {
        if (o == prototype) return 1;
    }
    return 0;
}

CScriptRef* JS_MakeBridgeFunction(JSBridgeEntry entry, int32_t length) {
    auto* f = new CScriptRef(JS_ObjectSlotCount(), OBJECT_DEFAULT_KIND_UNSET);
    f->DefinePtr("[[Call_Cpp_Builtin]]", reinterpret_cast<void*>(entry), 0);
    f->hasInstance = JS_FunctionHasInstance;
    f->construct = JS_ConstructPlainObject;
    DefineLength(f, length);
    return f;
}

namespace {

ZQObjectBase* AccessorOf(CScriptRef* getter, CScriptRef* setter) {
    ZQObjectBase* accessor = ZQObjectBase_Create(2, OBJECT_DEFAULT_KIND_UNSET, false);
    accessor->objectKind = OBJECT_KIND_ACCESSOR;
    CScriptRef* halves[2] = {getter, setter};
    for (int32_t half = 0; half < 2; ++half) {
        if (!halves[half]) continue;
        ScriptValue* cell = accessor->GetOrCreateSlot(half);
        cell->obj = halves[half];
        cell->flags = 0;
        cell->kind = VALUE_ACCESSOR;
        GC_WriteBarrier(accessor, halves[half]);
    }
    return accessor;
}

}  // namespace

ZQObjectBase* JS_MakeBridgeAccessor(JSBridgeEntry get, JSBridgeEntry set) {
    return AccessorOf(get ? JS_MakeBridgeFunction(get, 0) : nullptr, set ? JS_MakeBridgeFunction(set, 1) : nullptr);
}

ZQObjectBase* JS_MakeNativeAccessor(BuiltinFunction get, BuiltinFunction set) {
    return AccessorOf(get ? JS_NewFunctionObject(get, 0) : nullptr, set ? JS_NewFunctionObject(set, 0) : nullptr);
}

void JS_EmptyFunction(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

void JS_ThrowTypeErrorFunction(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {
    JS_ThrowTypeError("NoMessage");
}
