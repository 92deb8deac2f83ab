// Array objects (class "Array"): the element store in internal slot JS_SLOT_ELEMENTS, the
// "length" accessor, the Array constructor and the comparators of sort.
//
// The store is an object whose dense slots are the elements: slotCount is the length and
// slotCapacity the cells allocated. A length may run past the cells (new Array(n) allocates
// lazily): elements there read as undefined. Cells of the unset kind are holes.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"

class ZQObjectBase;
struct ScriptValue;

// The most cells one store allocates; a write past it is refused (ArrayStore_Set false).
constexpr uint32_t JS_ARRAY_MAX_CELLS = 1u << 22;
// Cells new Array(n) allocates at once; the rest come when written.
constexpr uint32_t JS_ARRAY_EAGER_CELLS = 64;

// The result becomes a new empty Array object whose store has room for capacity cells.
void JS_NewArrayObject(ScriptValue* result, uint32_t capacity);
ZQObjectBase* JS_NewArray(uint32_t capacity);
// The store of an Array or Arguments object, else null.
ZQObjectBase* JS_ElementStore(ZQObjectBase* object);
// A new element store: length 0, capacity cells, unset.
ZQObjectBase* ArrayStore_Create(uint32_t capacity);
// Element i: its cell, or null past the cells (undefined within the length, absent beyond).
ScriptValue* ArrayStore_Cell(ZQObjectBase* store, uint32_t index);
// Stores a copy of value at index with flags 6, growing the store; false when the index lies
// beyond JS_ARRAY_MAX_CELLS (nothing stored).
bool ArrayStore_Set(ZQObjectBase* store, uint32_t index, const ScriptValue* value);
// Sets the length as the length setter does.
void ArrayStore_SetLength(ZQObjectBase* store, uint32_t length);

// "length" of an Array object (0 for anything else).
uint32_t JS_ArrayLength(ZQObjectBase* array);

// The Array constructor's call and construct entry, and Array.isArray.
void F_JS_Array(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_JS_Array_IsArray(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
// "@@NewArray@@": capacity max(n, 8), element i argument i with flags 7.
void JS_NewArrayFromElements(ScriptValue* result, int32_t argc, const ScriptValue* args);

// Comparators of sort: -1, 0, 1; -5 a conversion failed or F is no function, -4 thrown.
int32_t JS_SortCompareDefault(void* context, const ScriptValue* a, const ScriptValue* b);
int32_t JS_SortCompareWith(const ScriptValue* function, const ScriptValue* a, const ScriptValue* b);
