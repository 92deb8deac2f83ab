#include "engine/Files/Script/JSObject.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Script/JSConvert.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Script/JSArray.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSInternal.h"
#include "engine/Platform/MemoryManager.h"

ZQObjectBase* g_JSObjectPrototype = nullptr;
ZQObjectBase* g_JSFunctionPrototype = nullptr;
ZQObjectBase* g_JSArrayPrototype = nullptr;

namespace {

bool g_runtimeOn = false;

// The name a member's slot id has: global slots of the global object while the collector is
// off, else the shared instance names. Null for internal ids and unnamed slots.
const char* MemberName(ZQObjectBase* object, int32_t slot) {
    if (slot < 0) return nullptr;
    if (object == g_GlobalObject && !gcEnabled) return GlobalNameList_Get(slot);
    return slot < InstanceNameList.count ? InstanceNameList.names[slot] : nullptr;
}

ScriptValue* CellOf(ZQObjectBase* object, int32_t slot) {
    if (object->slots && slot >= 0 && static_cast<uint32_t>(slot) < object->slotCapacity) return &object->slots[slot];
    if (!object->slotMap) return nullptr;
    HashMapEntry* e = HashMap_Find(object->slotMap, slot);
    return e ? e->value : nullptr;
}

// Releases a cell's content and stores a copy of value with the flags; the object is the
// owner the write barrier records. The copy is taken first: value may live in the cell.
void StoreCell(ZQObjectBase* owner, ScriptValue* cell, const ScriptValue* value, uint32_t flags) {
    ScriptValue copy;
    ContextStack_Push(owner);
    ScriptValue_Copy(&copy, value);
    ContextStack_Pop();
    ScriptValue_Free(cell);
    *cell = copy;
    cell->flags = (cell->flags & VALUE_FLAG_OWNED) | (flags & JS_PROP_ALL);
}

GetOwnPropertyHook FindGetHook(ZQObjectBase* object) {
    for (ZQObjectBase* o = object; o; o = o->prototype) {
        if (o->getOwnProperty) return o->getOwnProperty;
    }
    return JS_Object_GetOwnProperty;
}

DefineOwnPropertyHook FindDefineHook(ZQObjectBase* object) {
    for (ZQObjectBase* o = object; o; o = o->prototype) {
        if (o->defineOwnProperty) return o->defineOwnProperty;
    }
    return JS_Object_DefineOwnProperty;
}

DeletePropertyHook FindDeleteHook(ZQObjectBase* object) {
    for (ZQObjectBase* o = object; o; o = o->prototype) {
        if (o->deleteProperty) return o->deleteProperty;
    }
    return JS_Object_Delete;
}

bool IsAbsentOrUndefined(const ScriptValue* v) { return v->Kind() == VALUE_UNSET || v->Kind() == VALUE_UNDEFINED; }

ZQObjectBase* AccessorHalf(const ScriptValue* accessor, int32_t half) {
    ScriptValue* cell = CellOf(accessor->obj, half);
    if (!cell) return nullptr;
    const uint32_t k = cell->Kind();
    return (k == VALUE_OBJECT || k == VALUE_ACCESSOR) ? cell->obj : nullptr;
}

bool HasClass(const ZQObjectBase* object, const char* name) {
    return object->className && std::strcmp(object->className, name) == 0;
}

// The truth of a descriptor attribute.
bool Truth(const ScriptValue* v) { return JS_ToBoolean(const_cast<ScriptValue*>(v)); }

void CollectRuntimeRoots(GCRootList* roots, void*) {
    GC_RootList_Add(roots, g_JSObjectPrototype);
    GC_RootList_Add(roots, g_JSFunctionPrototype);
    GC_RootList_Add(roots, g_JSArrayPrototype);
}

ZQObjectBase* NewPrototype(ZQObjectBase* prototype, const char* className) {
    ZQObjectBase* o = ZQObjectBase_Create(JS_ObjectSlotCount(), OBJECT_DEFAULT_KIND_UNSET, false);
    o->prototype = prototype;
    o->className = className;
    return o;
}

}  // namespace

// ---- Runtime --------------------------------------------------------------------------------

void JS_Runtime_Start() {
    JS_Runtime_Stop();
    g_runtimeOn = true;
    g_JSObjectPrototype = NewPrototype(nullptr, "[[Object]]");
    g_JSFunctionPrototype = NewPrototype(g_JSObjectPrototype, "Function");
    g_JSArrayPrototype = NewPrototype(g_JSObjectPrototype, "Array");
    GC_AddRootProvider(CollectRuntimeRoots, nullptr);
}

void JS_Runtime_Stop() {
    JS_ResetExceptions();
    JS_ForInCloseAll();
    GC_RemoveRootProvider(CollectRuntimeRoots, nullptr);
    // The objects themselves go with the collector's exit or its next collection.
    g_JSObjectPrototype = g_JSFunctionPrototype = g_JSArrayPrototype = nullptr;
    g_runtimeOn = false;
}

bool JS_Runtime_IsOn() { return g_runtimeOn; }

// ---- Objects --------------------------------------------------------------------------------

uint32_t JS_ObjectSlotCount() { return g_InstanceSlotCount > 0 ? static_cast<uint32_t>(g_InstanceSlotCount) : 1; }

ZQObjectBase* JS_NewPlainObject() {
    ZQObjectBase* o = ZQObjectBase_Create(JS_ObjectSlotCount(), OBJECT_DEFAULT_KIND_UNSET, false);
    o->prototype = g_JSObjectPrototype;
    o->className = "Object";
    o->flags |= OBJECT_FLAG_EXTENSIBLE;
    return o;
}

void JS_SetObject(ScriptValue* result, ZQObjectBase* object) {
    result->obj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

ZQObjectBase* JS_ObjectOf(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT ? value->obj : nullptr;
}

ScriptValue* JS_InternalSlot(ZQObjectBase* object, int32_t id) {
    if (!object->slotMap) return nullptr;
    HashMapEntry* e = HashMap_Find(object->slotMap, id);
    return e ? e->value : nullptr;
}

void JS_SetInternalSlot(ZQObjectBase* object, int32_t id, const ScriptValue* value, uint32_t flags) {
    StoreCell(object, object->GetOrCreateSlot(id), value, flags);
}

ZQObjectBase* JS_InternalObject(ZQObjectBase* object, int32_t id) {
    ScriptValue* cell = JS_InternalSlot(object, id);
    return cell && cell->Kind() == VALUE_OBJECT ? cell->obj : nullptr;
}

ScriptValue* JS_FindMember(ZQObjectBase* object, const char* name) {
    const int32_t slot = Variable_FindSlot(object, name ? name : "");
    return slot < 0 ? nullptr : CellOf(object, slot);
}

// ---- Property internal methods --------------------------------------------------------------

void JS_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    FindGetHook(object)(object, result, name);
}

void JS_Object_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    ScriptValue_InitUnset(result);
    // A name never defined is not entered in the shared table: reads of ever new names
    // would otherwise grow it without bound.
    if (const ScriptValue* cell = JS_FindMember(object, name)) *result = *cell;
}

void JS_Object_GetProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    ScriptValue_InitUnset(result);
    for (ZQObjectBase* o = object; o; o = o->prototype) {
        FindGetHook(o)(o, result, name);
        if (result->Kind() != VALUE_UNSET) return;
    }
}

bool JS_Object_CanPut(ZQObjectBase* object, const char* name) {
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    if (IsAbsentOrUndefined(&own)) {
        if (!object->prototype) return object->IsExtensible();
        ScriptValue inherited;
        JS_Object_GetProperty(object->prototype, &inherited, name);
        if (IsAbsentOrUndefined(&inherited) || JS_IsAccessor(&inherited)) return object->IsExtensible();
        return (inherited.flags & JS_PROP_WRITABLE) != 0;
    }
    if (JS_IsAccessor(&own)) return AccessorHalf(&own, 1) != nullptr;
    return (own.flags & JS_PROP_WRITABLE) != 0;
}

int32_t JS_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor, bool throwOnFail) {
    return FindDefineHook(object)(object, name, descriptor, throwOnFail);
}

int32_t JS_DefineOwnPropertyByValue(ZQObjectBase* object, const ScriptValue* name, ScriptValue* descriptor,
                                    bool throwOnFail) {
    const char* text = ScriptValue_GetText(name);
    return JS_DefineOwnProperty(object, text ? text : "", descriptor, throwOnFail);
}

int32_t JS_Object_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor,
                                    bool throwOnFail) {
    const int32_t reject = throwOnFail ? JS_THROWN : JS_REJECTED;
    ScriptValue current;
    JS_GetOwnProperty(object, &current, name);
    uint32_t flags = descriptor->flags & JS_PROP_ALL;
    if (IsAbsentOrUndefined(&current)) {
        if (!object->IsExtensible()) return reject;
        StoreCell(object, object->SlotAt(Variable_SlotForName(object, name)), descriptor, flags);
        return JS_DONE;
    }
    const uint32_t have = current.flags & JS_PROP_ALL;
    if (descriptor->Kind() == VALUE_UNSET || (JS_SameValue(descriptor, &current) && flags == have)) return JS_DONE;
    const bool configurable = (have & JS_PROP_CONFIGURABLE) != 0;
    if (!configurable) {
        if (flags & JS_PROP_CONFIGURABLE) return reject;
        if ((flags & JS_PROP_ENUMERABLE) && !(have & JS_PROP_ENUMERABLE)) return reject;
    }
    const bool newAccessor = JS_IsAccessor(descriptor), oldAccessor = JS_IsAccessor(&current);
    if (newAccessor != oldAccessor) {
        if (!configurable) return reject;
        flags = (flags & JS_PROP_WRITABLE) | (flags & have & (JS_PROP_ENUMERABLE | JS_PROP_CONFIGURABLE));
    } else if (!newAccessor) {
        if (!configurable && !(have & JS_PROP_WRITABLE)) {
            if (flags & JS_PROP_WRITABLE) return reject;
            if (!JS_SameValue(descriptor, &current)) return reject;
        }
    } else if (!configurable) {
        // Both accessors: a fixed accessor keeps its getter and setter.
        if (AccessorHalf(descriptor, 0) != AccessorHalf(&current, 0) ||
            AccessorHalf(descriptor, 1) != AccessorHalf(&current, 1)) {
            return reject;
        }
    }
    const int32_t slot = Variable_FindSlot(object, name);
    ScriptValue* cell = slot < 0 ? nullptr : CellOf(object, slot);
    if (!cell) {
        // The own property came from a hook, not a cell of this object.
        object->DefineValue(name, descriptor, flags);
        return JS_DONE;
    }
    StoreCell(object, cell, descriptor, flags);
    return JS_DONE;
}

int32_t JS_Object_Put(ZQObjectBase* object, ScriptValue* value, const char* name, bool throwOnFail) {
    // The common case in one look-up: an own writable data member of an ordinary object,
    // which the steps below would overwrite keeping its flags.
    if (FindGetHook(object) == JS_Object_GetOwnProperty && FindDefineHook(object) == JS_Object_DefineOwnProperty) {
        ScriptValue* cell = JS_FindMember(object, name);
        if (cell && (cell->flags & JS_PROP_WRITABLE) && !IsAbsentOrUndefined(cell) && !JS_IsAccessor(cell)) {
            StoreCell(object, cell, value, cell->flags);
            return JS_DONE;
        }
    }
    if (!JS_Object_CanPut(object, name)) {
        if (!throwOnFail) return JS_REJECTED;
        JS_ThrowTypeError("NoMessage");
        return JS_THROWN;
    }
    ScriptValue own;
    JS_GetOwnProperty(object, &own, name);
    ScriptValue descriptor = *value;
    if (own.Kind() == VALUE_UNSET || JS_IsAccessor(&own)) {
        ScriptValue found;
        JS_Object_GetProperty(object, &found, name);
        if (JS_IsAccessor(&found)) return JS_AccessorSet(object, value, &found) == 2 ? JS_THROWN : JS_DONE;
        descriptor.flags = JS_PROP_ALL;
    } else {
        descriptor.flags = own.flags & JS_PROP_ALL;
        if (HasClass(object, "Array")) return JS_Array_PutByName(object, &descriptor, name);
        if (HasClass(object, "Arguments")) return JS_Arguments_PutByName(object, &descriptor, name);
    }
    return JS_DefineOwnProperty(object, name, &descriptor, throwOnFail);
}

void JS_Delete(ZQObjectBase* object, bool* result, const char* name, bool strict) {
    FindDeleteHook(object)(object, result, name, strict);
}

void JS_Object_Delete(ZQObjectBase* object, bool* result, const char* name, bool strict) {
    const int32_t index = JS_IndexName(name);
    if (index >= 0 && (HasClass(object, "Array") || HasClass(object, "Arguments"))) {
        ZQObjectBase* store = JS_ElementStore(object);
        *result = store && static_cast<uint32_t>(index) < store->slotCount;
        if (*result) {
            if (ScriptValue* cell = ArrayStore_Cell(store, static_cast<uint32_t>(index))) ScriptValue_FreeAndReset(cell);
        }
        return;
    }
    *result = true;
    ScriptValue* cell = JS_FindMember(object, name);
    if (!cell || cell->Kind() == VALUE_UNSET) return;
    if (!(cell->flags & JS_PROP_CONFIGURABLE)) {
        if (strict) JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
        *result = false;
        return;
    }
    ScriptValue_Free(cell);
    ScriptValue_InitUnset(cell);
}

int32_t JS_IndexName(const char* name) {
    if (!name || !*name) return -1;
    int64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        if (value <= INT32_MAX) value = value * 10 + (*p - '0');
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

void JS_Array_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    const int32_t index = JS_IndexName(name);
    if (index < 0) return JS_Object_GetOwnProperty(object, result, name);
    ScriptValue_InitUnset(result);
    ZQObjectBase* store = JS_ElementStore(object);
    if (!store || static_cast<uint32_t>(index) >= store->slotCount) return;
    const ScriptValue* cell = ArrayStore_Cell(store, static_cast<uint32_t>(index));
    if (cell) {
        *result = *cell;
    } else {
        ScriptValue_SetUndefined(result);  // within the length, past the cells allocated
    }
}

int32_t JS_Array_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor,
                                   bool throwOnFail) {
    const int32_t index = JS_IndexName(name);
    if (index < 0) return JS_Object_DefineOwnProperty(object, name, descriptor, throwOnFail);
    ZQObjectBase* store = JS_ElementStore(object);
    if (!store || !ArrayStore_Set(store, static_cast<uint32_t>(index), descriptor)) {
        return throwOnFail ? JS_THROWN : JS_REJECTED;
    }
    return JS_DONE;
}

int32_t JS_Array_PutByName(ZQObjectBase* object, ScriptValue* descriptor, const char* name) {
    const int32_t index = JS_IndexName(name);
    if (index < 0) return JS_DefineOwnProperty(object, name, descriptor, false);
    ZQObjectBase* store = JS_ElementStore(object);
    return store && ArrayStore_Set(store, static_cast<uint32_t>(index), descriptor) ? JS_DONE : JS_REJECTED;
}

void JS_Arguments_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name) {
    const int32_t index = JS_IndexName(name);
    ZQObjectBase* store = JS_ElementStore(object);
    if (index < 0 || !store || static_cast<uint32_t>(index) >= store->slotCount) {
        return JS_Object_GetOwnProperty(object, result, name);
    }
    ScriptValue_InitUnset(result);
    if (const ScriptValue* cell = ArrayStore_Cell(store, static_cast<uint32_t>(index))) *result = *cell;
}

int32_t JS_Arguments_PutByName(ZQObjectBase* object, ScriptValue* descriptor, const char* name) {
    const int32_t index = JS_IndexName(name);
    ZQObjectBase* store = JS_ElementStore(object);
    if (index < 0 || !store || static_cast<uint32_t>(index) >= store->slotCount) {
        return JS_DefineOwnProperty(object, name, descriptor, false);
    }
    ScriptValue* cell = ArrayStore_Cell(store, static_cast<uint32_t>(index));
    if (!cell) return JS_REJECTED;
    StoreCell(store, cell, descriptor, descriptor->flags);
    return JS_DONE;
}

// ---- Predicates -----------------------------------------------------------------------------

bool JS_Object_IsFunction(const ZQObjectBase* object) {
    return object != nullptr && object->objectKind == OBJECT_KIND_METHOD;
}

bool JS_IsCallable(const ScriptValue* value) {
    if (JS_IsPrimitive(value)) return false;
    switch (value->Kind()) {
        case VALUE_OBJECT:
            return JS_Object_IsFunction(value->obj);
        default:
            Error_Raise("unhandled type for JS_IsCallable %d", static_cast<int>(value->Kind()));
            return false;
    }
}

bool JS_IsAccessor(const ScriptValue* value) {
    return value->Kind() == VALUE_OBJECT && value->obj && value->obj->objectKind == OBJECT_KIND_ACCESSOR;
}

bool JS_IsDataValue(const ScriptValue* value) { return value->Kind() != VALUE_UNSET && !JS_IsAccessor(value); }

bool JS_IsUnset(const ScriptValue* value) { return value->Kind() == VALUE_UNSET; }

bool JS_SameValue(const ScriptValue* a, const ScriptValue* b) {
    const uint32_t k = a->Kind();
    if (k != b->Kind() || k > VALUE_NULL) return false;
    switch (k) {
        case VALUE_REAL: return a->real == b->real;
        case VALUE_INT32: return a->i32 == b->i32;
        case VALUE_INT64: return a->i64 == b->i64;
        case VALUE_STRING: {
            const char* x = ScriptValue_GetText(a);
            const char* y = ScriptValue_GetText(b);
            return std::strcmp(x ? x : "", y ? y : "") == 0;
        }
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_OBJECT:
            return a->obj == b->obj;
        default:
            return false;
    }
}

// ---- Accessors and descriptors --------------------------------------------------------------

int32_t JS_GetWithAccessor(ZQObjectBase* object, ScriptValue* result, const char* name) {
    ScriptValue member;
    JS_Object_GetProperty(object, &member, name);
    if (!JS_IsAccessor(&member)) {
        ScriptValue_Copy(result, &member);
        return 0;
    }
    if (!AccessorHalf(&member, 0)) {
        ScriptValue_SetUndefined(result);
        return 0;
    }
    ScriptValue_InitUnset(result);
    return JS_AccessorGet(object, result, &member);
}

void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* member) {
    if (IsAbsentOrUndefined(member)) {
        ScriptValue_SetUndefined(result);
        return;
    }
    ZQObjectBase* d = JS_NewPlainObject();
    JS_SetObject(result, d);
    ScriptValue v;
    auto define = [d](const char* name, ScriptValue* value) {
        value->flags = JS_PROP_ALL;
        JS_DefineOwnProperty(d, name, value, false);
        ScriptValue_Free(value);
    };
    if (JS_IsAccessor(member)) {
        for (int32_t half = 0; half < 2; ++half) {
            ZQObjectBase* f = AccessorHalf(member, half);
            if (f) {
                JS_SetObject(&v, f);
            } else {
                ScriptValue_SetUndefined(&v);
            }
            define(half == 0 ? "get" : "set", &v);
        }
    } else {
        ScriptValue_Copy(&v, member);
        define("value", &v);
        ScriptValue_SetBool(&v, (member->flags & JS_PROP_WRITABLE) != 0);
        define("writable", &v);
    }
    ScriptValue_SetBool(&v, (member->flags & JS_PROP_ENUMERABLE) != 0);
    define("enumerable", &v);
    ScriptValue_SetBool(&v, (member->flags & JS_PROP_CONFIGURABLE) != 0);
    define("configurable", &v);
}

int32_t JS_ToPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor) {
    ZQObjectBase* d = JS_ObjectOf(descriptor);
    if (!d) return 1;
    ScriptValue_SetUndefined(result);
    uint32_t flags = 0;
    bool data = false;
    ScriptValue a;
    JS_Object_GetProperty(d, &a, "value");
    if (a.Kind() != VALUE_UNSET) {
        ScriptValue_Copy(result, &a);
        data = true;
    }
    static const struct {
        const char* name;
        uint32_t bit;
    } kBits[] = {{"enumerable", JS_PROP_ENUMERABLE}, {"configurable", JS_PROP_CONFIGURABLE}, {"writable", JS_PROP_WRITABLE}};
    for (const auto& b : kBits) {
        JS_Object_GetProperty(d, &a, b.name);
        if (a.Kind() == VALUE_UNSET) continue;
        if (Truth(&a)) flags |= b.bit;
        if (b.bit == JS_PROP_WRITABLE) data = true;
    }
    ZQObjectBase* accessor = nullptr;
    for (int32_t half = 0; half < 2; ++half) {
        JS_Object_GetProperty(d, &a, half == 0 ? "get" : "set");
        if (a.Kind() == VALUE_UNSET) continue;
        const bool callable = a.Kind() == VALUE_OBJECT && JS_Object_IsFunction(a.obj);
        if ((!callable && a.Kind() != VALUE_UNDEFINED) || data) {
            ScriptValue_Free(result);
            ScriptValue_SetUndefined(result);
            return 1;
        }
        if (!accessor) {
            accessor = ZQObjectBase_Create(2, OBJECT_DEFAULT_KIND_UNSET, false);
            accessor->objectKind = OBJECT_KIND_ACCESSOR;
            ScriptValue_Free(result);
            JS_SetObject(result, accessor);
        }
        if (callable) {
            ScriptValue* cell = accessor->GetOrCreateSlot(half);
            cell->obj = a.obj;
            cell->flags = 0;
            cell->kind = VALUE_ACCESSOR;
            GC_WriteBarrier(accessor, a.obj);
        }
    }
    result->flags = (result->flags & VALUE_FLAG_OWNED) | flags;
    return 0;
}

// ---- Keyed access ---------------------------------------------------------------------------

bool JS_GetByKey(const ScriptValue* value, const ScriptValue* key, ScriptValue* result) {
    ZQObjectBase* object = JS_ObjectOf(value);
    if (!object) return false;
    if (!HasClass(object, "Array")) {
        const char* name = ScriptValue_GetText(key);
        const ScriptValue* cell = JS_FindMember(object, name ? name : "");
        if (!cell || cell->Kind() == VALUE_UNSET) return false;
        ScriptValue_Copy(result, cell);
        return true;
    }
    ScriptValue_SetUndefined(result);
    if (key->Kind() == VALUE_UNDEFINED) return true;
    const int32_t index = ScriptValue_AsInt32(key);
    ZQObjectBase* store = JS_ElementStore(object);
    if (index < 0 || !store || static_cast<uint32_t>(index) >= store->slotCount) return true;
    if (const ScriptValue* cell = ArrayStore_Cell(store, static_cast<uint32_t>(index))) ScriptValue_Copy(result, cell);
    return true;
}

bool JS_PutByKey(const ScriptValue* value, const ScriptValue* key, const ScriptValue* stored) {
    ZQObjectBase* object = JS_ObjectOf(value);
    if (!object) return false;
    const uint32_t k = key->Kind();
    if (HasClass(object, "Array") && (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64)) {
        const double d = k == VALUE_REAL ? key->real : k == VALUE_INT32 ? key->i32 : static_cast<double>(key->i64);
        ZQObjectBase* store = JS_ElementStore(object);
        if (d >= 0 && d <= 4294967295.0 && d == static_cast<double>(static_cast<uint32_t>(d)) && store) {
            return ArrayStore_Set(store, static_cast<uint32_t>(d), stored);
        }
    }
    const char* name = ScriptValue_GetText(key);
    if (object->IsExtensible()) StoreCell(object, object->SlotAt(Variable_SlotForName(object, name ? name : "")), stored, 0);
    return false;
}

// ---- Own-property walk ----------------------------------------------------------------------

void PropertyIterator_Init(PropertyIterator* it, ZQObjectBase* object, uint32_t requiredFlags) {
    *it = PropertyIterator{object, 0, 0, requiredFlags, false, false, nullptr, nullptr};
    if (!object->slotMap) it->phase = JS_ElementStore(object) ? 1 : 2;
}

void PropertyIterator_InitEnumerable(PropertyIterator* it, ZQObjectBase* object) {
    PropertyIterator_Init(it, object, JS_PROP_ENUMERABLE);
}

void PropertyIterator_Release(PropertyIterator* it) {
    if (!it->child) return;
    PropertyIterator_Release(it->child);
    MemoryManager_Free(it->child);
    it->child = nullptr;
}

void PropertyIterator_CollectRoots(const PropertyIterator* it, GCRootList* roots) {
    for (; it; it = it->child) {
        GC_RootList_Add(roots, it->object);
        GC_RootList_Add(roots, it->origin);
    }
}

namespace {

// Yields the walk's next own member: name into text (or view of a name), its value into
// member. False when the own members are done.
bool NextOwn(PropertyIterator* it, const char** name, char* text, size_t textSize, ScriptValue* member) {
    ZQObjectBase* o = it->object;
    if (it->phase == 0) {
        const HashMap* map = o->slotMap;
        while (map && it->position < map->capacity) {
            const HashMapEntry& e = map->entries[it->position++];
            if (e.hash == 0) continue;
            const char* n = MemberName(o, e.key);
            if (!n) continue;  // internal slots
            *name = n;
            *member = *e.value;
            return true;
        }
        it->phase = 1;
        it->position = 0;
    }
    if (it->phase == 1) {
        ZQObjectBase* store = JS_ElementStore(o);
        if (store && static_cast<uint32_t>(it->position) < store->slotCount) {
            const uint32_t i = static_cast<uint32_t>(it->position++);
            std::snprintf(text, textSize, "%u", i);
            *name = text;
            const ScriptValue* cell = ArrayStore_Cell(store, i);
            if (cell) {
                *member = *cell;
            } else {
                ScriptValue_SetUndefined(member);
            }
            return true;
        }
        it->phase = 2;
    }
    return false;
}

bool Shadowed(PropertyIterator* it, const char* name) {
    ScriptValue a, b;
    JS_Object_GetProperty(it->origin, &a, name);
    JS_Object_GetProperty(it->object, &b, name);
    return a.Kind() != b.Kind() || a.i64 != b.i64;
}

}  // namespace

bool PropertyIterator_Next(PropertyIterator* it, ScriptValue* nameValue) {
    char text[64];
    const char* name = nullptr;
    ScriptValue member;
    while (NextOwn(it, &name, text, sizeof text, &member)) {
        if (!it->includeInternal && name[0] == '[' && name[1] == '[') continue;
        if (member.Kind() == VALUE_UNSET) continue;
        if (it->requiredFlags && !(member.flags & it->requiredFlags)) continue;
        if (it->origin && Shadowed(it, name)) continue;
        ScriptValue_SetString(nameValue, name);
        nameValue->flags = 0;
        return true;
    }
    if (!it->walkPrototypes || !it->object->prototype) return false;
    if (!it->child) {
        it->child = static_cast<PropertyIterator*>(MemoryManager_Alloc(sizeof(PropertyIterator), __FILE__, __LINE__, true));
        if (!it->child) Engine_OutOfMemoryHandler(sizeof(PropertyIterator));
        PropertyIterator_Init(it->child, it->object->prototype, it->requiredFlags);
        it->child->walkPrototypes = true;
        it->child->includeInternal = it->includeInternal;
        it->child->origin = it->origin ? it->origin : it->object;
    }
    return PropertyIterator_Next(it->child, nameValue);
}
