#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

ArrayBoundsErrorRecord ArrayBoundsError;

namespace {

constexpr const char* kCodeTag = "Files/Code/Code_Main";
// A packed index never addresses more columns than the stride, nor rows past INT32_MAX / stride.
constexpr int32_t kMaxColumns = ARRAY_ROW_STRIDE;
constexpr int32_t kMaxRows = INT32_MAX / ARRAY_ROW_STRIDE + 1;

inline void Unpack(int32_t packed, int32_t* row, int32_t* column) {
    *row = packed / ARRAY_ROW_STRIDE;
    *column = packed % ARRAY_ROW_STRIDE;
}

inline void MakeNumberZero(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

void FillBoundsError(int32_t row, int32_t column, const ScriptArray* a) {
    ArrayBoundsError.pending = true;
    ArrayBoundsError.row = row;
    ArrayBoundsError.column = column;
    ArrayBoundsError.rowCount = a ? a->rowCount : 0;
    ArrayBoundsError.rowLength = (a && row >= 0 && row < a->rowCount) ? a->rows[row].length : -1;
}

// The cell of an existing element, or null.
inline ScriptValue* ExistingCell(ScriptArray* a, int32_t row, int32_t column) {
    if (!a || row < 0 || row >= a->rowCount) return nullptr;
    ArrayRow& r = a->rows[row];
    if (column < 0 || column >= r.length) return nullptr;
    return &r.values[column];
}

// Destroys arrays whose last reference is gone. Nested arrays that die with them are queued
// through their owner field (unused once the count is 0), so any nesting depth is released
// without recursion. The value lock is held by the caller.
void DestroyArrays(ScriptArray* first) {
    first->owner = nullptr;
    ScriptArray* pending = first;
    while (pending) {
        ScriptArray* a = pending;
        pending = reinterpret_cast<ScriptArray*>(a->owner);
        for (int32_t r = 0; r < a->rowCount; ++r) {
            ArrayRow& row = a->rows[r];
            for (int32_t i = 0; i < row.length; ++i) {
                ScriptValue* cell = &row.values[i];
                const uint32_t kind = cell->Kind();
                if (kind == VALUE_ARRAY) {
                    if (ScriptArray* inner = cell->arr) {
                        const int32_t before = inner->refCount--;
                        if (inner->owner == cell) inner->owner = nullptr;
                        if (before <= 1) {
                            inner->owner = reinterpret_cast<ScriptValue*>(pending);
                            pending = inner;
                        }
                    }
                } else if (kind >= VALUE_STRING && kind <= VALUE_VEC3) {
                    ScriptValue_Free(cell);
                }
                cell->i64 = 0;
                cell->flags = 0;
                cell->kind = VALUE_UNDEFINED;
            }
            MemoryManager_Free(row.values);
            row.values = nullptr;
        }
        MemoryManager_Free(a->rows);
        a->rows = nullptr;
        MemoryManager_Free(a);
    }
}

// Moving a row's block moves the values that own arrays; their owner pointers follow, or a
// stale owner could later match an unrelated value at the recycled address.
void FollowMovedOwners(ScriptValue* cells, int32_t count, uintptr_t oldBase) {
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue* cell = &cells[i];
        if (cell->Kind() != VALUE_ARRAY || !cell->arr) continue;
        if (reinterpret_cast<uintptr_t>(cell->arr->owner) == oldBase + i * sizeof(ScriptValue))
            cell->arr->owner = cell;
    }
}

// Row count becomes need; the table keeps spare capacity so repeated growth stays linear.
bool GrowRowTable(ScriptArray* a, int32_t need) {
    if (need > a->rowCapacity) {
        const int32_t cap = a->rowCapacity;
        int32_t newCap = cap > kMaxRows / 2 ? kMaxRows : cap * 2;
        if (newCap < need) newCap = need;
        auto* rows = static_cast<ArrayRow*>(
            MemoryManager_Realloc(a->rows, static_cast<size_t>(newCap) * sizeof(ArrayRow), kCodeTag, 1438));
        if (!rows) return false;
        // Rows hold pointers to their blocks, so moving the table moves no values.
        std::memset(static_cast<void*>(rows + cap), 0, static_cast<size_t>(newCap - cap) * sizeof(ArrayRow));
        a->rows = rows;
        a->rowCapacity = newCap;
    }
    a->rowCount = need;
    return true;
}

// Row length becomes need; new elements are the number 0 (zero bytes).
bool GrowRow(ArrayRow* r, int32_t need) {
    if (need > r->capacity) {
        const int32_t cap = r->capacity;
        int32_t newCap = cap > kMaxColumns / 2 ? kMaxColumns : cap * 2;
        if (newCap < need) newCap = need;
        const uintptr_t oldBase = reinterpret_cast<uintptr_t>(r->values);
        auto* values = static_cast<ScriptValue*>(MemoryManager_Realloc(
            r->values, static_cast<size_t>(newCap) * sizeof(ScriptValue), kCodeTag, 1438));
        if (!values) return false;
        std::memset(static_cast<void*>(values + cap), 0, static_cast<size_t>(newCap - cap) * sizeof(ScriptValue));
        if (reinterpret_cast<uintptr_t>(values) != oldBase) FollowMovedOwners(values, r->length, oldBase);
        r->values = values;
        r->capacity = newCap;
    }
    r->length = need;
    return true;
}

// Grows the table and the row so that [row, column] exists. Null for a negative row or column
// (the table still grows for a non-negative row) or when memory ran out.
ScriptValue* GrowToCell(ScriptArray* a, int32_t row, int32_t column) {
    if (row >= a->rowCount && !GrowRowTable(a, row + 1)) return nullptr;
    if (row < 0) return nullptr;
    ArrayRow* r = &a->rows[row];
    if (column >= r->length && !GrowRow(r, column + 1)) return nullptr;
    if (column < 0) return nullptr;
    return &r->values[column];
}

}  // namespace

ScriptArray* ScriptArray_Create(ScriptValue* owner) {
    auto* a = static_cast<ScriptArray*>(MemoryManager_Alloc(sizeof(ScriptArray), kCodeTag, 580, true));
    if (!a) return nullptr;
    a->refCount = 1;
    a->owner = owner;
    return a;
}

void ScriptArray_Release(ScriptArray* array, ScriptValue* holder) {
    MemoryManager_Lock();
    const int32_t before = array->refCount--;
    if (array->owner == holder) array->owner = nullptr;
    if (before <= 1) DestroyArrays(array);
    MemoryManager_Unlock();
}

ScriptArray* ScriptArray_Clone(ScriptArray* array, ScriptValue* newOwner) {
    if (!array) return nullptr;
    ScriptArray* c = ScriptArray_Create(newOwner);
    if (!c) return nullptr;
    if (array->rowCount > 0) {
        c->rows = static_cast<ArrayRow*>(MemoryManager_Alloc(
            static_cast<size_t>(array->rowCount) * sizeof(ArrayRow), kCodeTag, 1433, true));
        if (c->rows) c->rowCount = c->rowCapacity = array->rowCount;
    }
    for (int32_t r = 0; r < c->rowCount; ++r) {
        const ArrayRow& from = array->rows[r];
        ArrayRow& to = c->rows[r];
        if (from.length <= 0) continue;
        to.values = static_cast<ScriptValue*>(MemoryManager_Alloc(
            static_cast<size_t>(from.length) * sizeof(ScriptValue), kCodeTag, 1433, false));
        if (!to.values) continue;
        for (int32_t i = 0; i < from.length; ++i) ScriptValue_Copy(&to.values[i], &from.values[i]);
        to.length = to.capacity = from.length;
    }
    // newOwner now holds the clone instead of the original.
    ScriptArray_Release(array, newOwner);
    return c;
}

void ScriptArray_SetValue(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t packedIndex) {
    int32_t row, column;
    Unpack(packedIndex, &row, &column);
    ScriptArray* a = arrayValue->Kind() == VALUE_ARRAY ? arrayValue->arr : nullptr;
    if (!a) {
        FillBoundsError(row, column, nullptr);
        return;
    }
    if (row < 0 || column < 0) {
        if (row >= a->rowCount) GrowRowTable(a, row + 1);
        FillBoundsError(row, column, a);
        return;
    }
    // The new value may live in this very array, or under the old cell's content: take the
    // copy before growth moves blocks and before the old content is released.
    ScriptValue copy;
    ScriptValue_Copy(&copy, newValue);
    ScriptValue* cell = GrowToCell(a, row, column);
    if (!cell) {
        ScriptValue_Free(&copy);
        FillBoundsError(row, column, a);
        return;
    }
    ScriptValue_Free(cell);
    *cell = copy;
    // A cleared owner means the source value went with the old content; the cell holds it now.
    if (cell->Kind() == VALUE_ARRAY && cell->arr && !cell->arr->owner) cell->arr->owner = cell;
}

ScriptValue* ScriptValue_IndexForWrite(ScriptValue* v, int32_t packedIndex) {
    int32_t row, column;
    Unpack(packedIndex, &row, &column);
    if (v->Kind() == VALUE_ARRAY && v->arr) {
        if (v->arr->owner != v && v->arr->refCount != 1) v->arr = ScriptArray_Clone(v->arr, v);
    } else {
        ScriptValue_Free(v);
        v->flags = 0;
        v->i64 = 0;
        v->kind = VALUE_ARRAY;
        v->arr = ScriptArray_Create(v);
    }
    if (!v->arr) return nullptr;
    return GrowToCell(v->arr, row, column);
}

ScriptValue* ScriptValue_IndexForRead(ScriptValue* v, int32_t packedIndex) {
    if (v->Kind() == VALUE_UNSET) {
        Error_Raise("ARRAY argument is unset");
        return nullptr;
    }
    if (v->Kind() != VALUE_ARRAY || !v->arr) return nullptr;
    if (!v->arr->owner) v->arr->owner = v;
    int32_t row, column;
    Unpack(packedIndex, &row, &column);
    return ExistingCell(v->arr, row, column);
}

ScriptValue* ScriptValue_Index(ScriptValue* v, int32_t packedIndex) {
    if (v->Kind() != VALUE_ARRAY || !v->arr) {
        Error_Raise("trying to index variable that is not an array");
        return v;
    }
    ScriptArray* a = v->arr;
    int32_t row, column;
    Unpack(packedIndex, &row, &column);
    if (!a->owner) a->owner = v;
    if (row < 0 || row >= a->rowCount) {
        Error_Raise("first index out of bounds request %d maximum size is %d", row, a->rowCount);
        return nullptr;
    }
    const ArrayRow& r = a->rows[row];
    if (column < 0 || column >= r.length) {
        Error_Raise("second index out of bounds request %d,%d maximum size is %d", row, column, a->rowCount);
        return nullptr;
    }
    return &r.values[column];
}

void ScriptValue_GetIndexedGeneral(ScriptValue* result, ScriptValue* source, int32_t packedIndex) {
    if (source->Kind() != VALUE_ARRAY) {
        if (packedIndex != ARRAY_INDEX_NONE) Error_Raise("trying to index a variable which is not an array");
        ScriptValue_Assign(result, source);
        return;
    }
    ScriptArray* a = source->arr;
    if (a && !a->owner) a->owner = source;
    if (packedIndex == ARRAY_INDEX_NONE) {
        ScriptValue_Assign(result, source);
        return;
    }
    int32_t row, column;
    Unpack(packedIndex, &row, &column);
    if (ScriptValue* cell = ExistingCell(a, row, column)) {
        // Assign keeps the element alive even when result held the last reference to source.
        ScriptValue_Assign(result, cell);
        return;
    }
    FillBoundsError(row, column, a);
    ScriptValue_Free(result);
    MakeNumberZero(result);
}

void ScriptValue_SetIndexedGeneral(ScriptValue* target, const ScriptValue* newValue, int32_t packedIndex) {
    if (packedIndex == ARRAY_INDEX_NONE) {
        if (newValue->Kind() == VALUE_ARRAY && newValue->arr && !newValue->arr->owner)
            newValue->arr->owner = const_cast<ScriptValue*>(newValue);
        ScriptValue_Assign(target, newValue);
        return;
    }
    if (target->Kind() != VALUE_ARRAY) {
        ScriptValue_Free(target);
        target->i64 = 0;
        target->kind = VALUE_ARRAY;
    }
    if (!target->arr) {
        target->arr = ScriptArray_Create(target);
    } else if (target->arr->owner != target && target->arr->refCount != 1) {
        target->arr = ScriptArray_Clone(target->arr, target);
    }
    ScriptArray_SetValue(target, newValue, packedIndex);
}

void ArgumentList_CopyInit(ArgumentList* list, int32_t count, ScriptValue* const* sources,
                           ScriptValue* destinationCells, ScriptValue** pointerTable) {
    list->count = count;
    list->values = pointerTable;
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue_Copy(&destinationCells[i], sources[i]);
        pointerTable[i] = &destinationCells[i];
    }
}
