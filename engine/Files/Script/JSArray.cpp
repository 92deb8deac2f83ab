#include "engine/Files/Script/JSArray.h"

#include <cmath>
#include <cstring>

#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void SetUnset(ScriptValue* cells, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i) ScriptValue_InitUnset(&cells[i]);
}

// Grows the store's cells to capacity; false past the limit.
bool Grow(ZQObjectBase* store, uint32_t capacity) {
    if (capacity <= store->slotCapacity) return true;
    if (capacity > JS_ARRAY_MAX_CELLS) return false;
    const size_t bytes = sizeof(ScriptValue) * capacity;
    void* p = MemoryManager_Realloc(store->slots, bytes, __FILE__, __LINE__);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    store->slots = static_cast<ScriptValue*>(p);
    SetUnset(store->slots, store->slotCapacity, capacity);
    store->slotCapacity = capacity;
    return true;
}

void LengthGetter(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, JS_ArrayLength(reinterpret_cast<ZQObjectBase*>(self)));
}

void LengthSetter(ScriptValue*, CInstance* self, CInstance*, int32_t argc, ScriptValue* args) {
    auto* array = reinterpret_cast<ZQObjectBase*>(self);
    if (argc < 1 || !array || !array->className || std::strcmp(array->className, "Array") != 0) return;
    ZQObjectBase* store = JS_ElementStore(array);
    if (!store) return;
    ScriptValue n;
    ScriptValue_InitUnset(&n);
    F_JS_ToNumber(&n, &args[0]);
    const double d = n.Kind() == VALUE_REAL && std::isfinite(n.real) ? std::trunc(n.real) : 0.0;
    ArrayStore_SetLength(store, static_cast<uint32_t>(static_cast<int64_t>(std::fmod(d, 4294967296.0)) & 0xFFFFFFFF));
}

}  // namespace

ZQObjectBase* ArrayStore_Create(uint32_t capacity) {
    if (capacity > JS_ARRAY_MAX_CELLS) capacity = JS_ARRAY_MAX_CELLS;
    ZQObjectBase* store = ZQObjectBase_Create(capacity, OBJECT_DEFAULT_KIND_UNSET, true);
    store->slotCount = 0;
    return store;
}

ZQObjectBase* JS_NewArray(uint32_t capacity) {
    ZQObjectBase* array = JS_NewPlainObject();
    array->prototype = g_JSArrayPrototype;
    array->className = "Array";
    array->getOwnProperty = JS_Array_GetOwnProperty;
    array->defineOwnProperty = JS_Array_DefineOwnProperty;
    ScriptValue v;
    // The holder of slot 0: an object whose "constructor" is the array.
    ZQObjectBase* holder = JS_NewPlainObject();
    JS_SetObject(&v, array);
    holder->DefineValue("constructor", &v, JS_PROP_HIDDEN);
    JS_SetObject(&v, holder);
    JS_SetInternalSlot(array, JS_SLOT_HOLDER, &v, 0);
    JS_SetObject(&v, ArrayStore_Create(capacity));
    JS_SetInternalSlot(array, JS_SLOT_ELEMENTS, &v, 0);
    JS_SetObject(&v, JS_MakeNativeAccessor(LengthGetter, LengthSetter));
    array->DefineValue("length", &v, JS_PROP_HIDDEN);
    return array;
}

void JS_NewArrayObject(ScriptValue* result, uint32_t capacity) { JS_SetObject(result, JS_NewArray(capacity)); }

ZQObjectBase* JS_ElementStore(ZQObjectBase* object) {
    return object ? JS_InternalObject(object, JS_SLOT_ELEMENTS) : nullptr;
}

ScriptValue* ArrayStore_Cell(ZQObjectBase* store, uint32_t index) {
    return index < store->slotCapacity && store->slots ? &store->slots[index] : nullptr;
}

bool ArrayStore_Set(ZQObjectBase* store, uint32_t index, const ScriptValue* value) {
    const uint32_t capacity = store->slotCapacity;
    if (index >= capacity) {
        const uint64_t grown = static_cast<uint64_t>(capacity) * 3 / 2;
        if (!Grow(store, index < grown ? static_cast<uint32_t>(grown) : index + 1)) {
            // Growing by half again may pass the limit while the index itself fits.
            if (!Grow(store, index + 1)) return false;
        }
    }
    if (index >= store->slotCount) {
        for (uint32_t i = store->slotCount; i < index; ++i) {
            if (store->slots[i].Kind() == VALUE_UNSET) ScriptValue_SetUndefined(&store->slots[i]);
        }
        store->slotCount = index + 1;
    }
    ScriptValue* cell = &store->slots[index];
    ScriptValue copy;
    ContextStack_Push(store);
    ScriptValue_Copy(&copy, value);
    ContextStack_Pop();
    ScriptValue_Free(cell);
    *cell = copy;
    cell->flags = (cell->flags & VALUE_FLAG_OWNED) | JS_PROP_HIDDEN;
    return true;
}

void ArrayStore_SetLength(ZQObjectBase* store, uint32_t length) {
    const uint32_t capacity = store->slotCapacity;
    if (length < capacity) {
        for (uint32_t i = length; i < capacity; ++i) {
            ScriptValue_Free(&store->slots[i]);
            ScriptValue_InitUnset(&store->slots[i]);
        }
        store->slotCount = length;
        return;
    }
    // Growing: new elements read as undefined; those past the cells are not allocated, so a
    // huge length costs nothing until its elements are written.
    const uint32_t filled = length < capacity ? length : capacity;
    for (uint32_t i = store->slotCount; i < filled; ++i) {
        if (store->slots[i].Kind() == VALUE_UNSET) ScriptValue_SetUndefined(&store->slots[i]);
    }
    if (length > store->slotCount) store->slotCount = length;
}

uint32_t JS_ArrayLength(ZQObjectBase* array) {
    if (!array || !array->className || std::strcmp(array->className, "Array") != 0) return 0;
    ZQObjectBase* store = JS_ElementStore(array);
    return store ? store->slotCount : 0;
}

void F_JS_Array(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc == 1) {
        const uint32_t k = args[0].Kind();
        if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64) {
            const double d = k == VALUE_REAL ? args[0].real : k == VALUE_INT32 ? args[0].i32 : static_cast<double>(args[0].i64);
            if (!(d >= 0 && d <= 4294967295.0) || d != std::floor(d)) {
                JS_ThrowRangeError("NoMessage");
                return;
            }
            const auto length = static_cast<uint32_t>(d);
            ZQObjectBase* array = JS_NewArray(length < JS_ARRAY_EAGER_CELLS ? length : JS_ARRAY_EAGER_CELLS);
            ArrayStore_SetLength(JS_ElementStore(array), length);
            JS_SetObject(result, array);
            return;
        }
        ZQObjectBase* array = JS_NewArray(1);
        ZQObjectBase* store = JS_ElementStore(array);
        ArrayStore_Set(store, 0, &args[0]);
        store->slots[0].flags = (store->slots[0].flags & VALUE_FLAG_OWNED) | (args[0].flags & JS_PROP_ALL);
        JS_SetObject(result, array);
        return;
    }
    const uint32_t n = argc > 0 ? static_cast<uint32_t>(argc) : 0;
    ZQObjectBase* array = JS_NewArray(n);
    ZQObjectBase* store = JS_ElementStore(array);
    for (uint32_t i = n; i-- > 0;) ArrayStore_Set(store, i, &args[i]);
    JS_SetObject(result, array);
}

void F_JS_Array_IsArray(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const ZQObjectBase* o = argc > 0 ? JS_ObjectOf(&args[0]) : nullptr;
    ScriptValue_SetBool(result, o && o->className && std::strcmp(o->className, "Array") == 0);
}

void JS_NewArrayFromElements(ScriptValue* result, int32_t argc, const ScriptValue* args) {
    const uint32_t n = argc > 0 ? static_cast<uint32_t>(argc) : 0;
    ZQObjectBase* array = JS_NewArray(n > 8 ? n : 8);
    ZQObjectBase* store = JS_ElementStore(array);
    for (uint32_t i = 0; i < n; ++i) {
        ArrayStore_Set(store, i, &args[i]);
        store->slots[i].flags = (store->slots[i].flags & VALUE_FLAG_OWNED) | JS_PROP_ALL;
    }
    JS_SetObject(result, array);
}

int32_t JS_SortCompareDefault(void*, const ScriptValue* a, const ScriptValue* b) {
    if (a->Kind() == VALUE_UNDEFINED) return 1;
    if (b->Kind() == VALUE_UNDEFINED) return -1;
    ScriptValue x, y;
    ScriptValue_InitUnset(&x);
    ScriptValue_InitUnset(&y);
    int status = F_JS_ToString(&x, const_cast<ScriptValue*>(a));
    if (status == 0) status = F_JS_ToString(&y, const_cast<ScriptValue*>(b));
    int32_t order = status == 1 ? -5 : status == 2 ? -4 : 0;
    if (status == 0) {
        const char* p = ScriptValue_GetText(&x);
        const char* q = ScriptValue_GetText(&y);
        const int c = std::strcmp(p ? p : "", q ? q : "");  // compares as unsigned characters
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    ScriptValue_Free(&x);
    ScriptValue_Free(&y);
    return order;
}

int32_t JS_SortCompareWith(const ScriptValue* function, const ScriptValue* a, const ScriptValue* b) {
    if (function->Kind() != VALUE_OBJECT || !JS_Object_IsFunction(function->obj)) return -5;
    ScriptValue args[2], result;
    ScriptValue_Copy(&args[0], a);
    ScriptValue_Copy(&args[1], b);
    ScriptValue_InitUnset(&result);
    const int32_t status = JS_Call(nullptr, &result, function->obj, 2, args);
    int32_t order = status == 1 ? -5 : status == 2 ? -4 : 0;
    if (status == 0) {
        ScriptValue n;
        ScriptValue_InitUnset(&n);
        F_JS_ToNumber(&n, &result);
        const double t = std::isnan(n.real) ? 0.0 : std::trunc(n.real);
        order = t < 0 ? -1 : t > 0 ? 1 : 0;
    }
    ScriptValue_Free(&args[0]);
    ScriptValue_Free(&args[1]);
    ScriptValue_Free(&result);
    return order;
}
