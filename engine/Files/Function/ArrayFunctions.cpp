#include "engine/Files/Function/ArrayFunctions.h"

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"

namespace {

// The argument cells are the call's own copies, so an unowned array must not keep one of
// them as its owner once the access is over.
struct OwnerGuard {
    ScriptArray* array;
    ScriptValue* before;
    explicit OwnerGuard(const ScriptValue* v)
        : array(v->Kind() == VALUE_ARRAY ? v->arr : nullptr), before(array ? array->owner : nullptr) {}
    ~OwnerGuard() {
        if (array && !before) array->owner = nullptr;
    }
};

bool IsArray(const ScriptValue* v) { return v->Kind() == VALUE_ARRAY; }

// Copies the element into result; false (the bounds record filled) when it does not exist.
bool ReadElement(ScriptValue* result, ScriptValue* arrayValue, int32_t packed) {
    OwnerGuard guard(arrayValue);
    ArrayBoundsError.pending = false;
    ScriptValue_GetIndexed(result, arrayValue, packed);
    return !ArrayBoundsError.pending;
}

// Stores a copy of value; false (the bounds record filled) when there is no such cell.
bool WriteElement(ScriptValue* arrayValue, const ScriptValue* value, int32_t packed) {
    ArrayBoundsError.pending = false;
    ScriptArray_SetValue(arrayValue, value, packed);
    return !ArrayBoundsError.pending;
}

void RaiseBounds(const char* format) {
    Error_Raise(format, ArrayBoundsError.row, ArrayBoundsError.column, ArrayBoundsError.rowCount,
                ArrayBoundsError.rowLength);
}

// The packed index of [row, column], wrapping as 32-bit arithmetic does.
int32_t Pack(int32_t row, int32_t column) {
    return static_cast<int32_t>(static_cast<uint32_t>(row) * static_cast<uint32_t>(ARRAY_ROW_STRIDE) +
                                static_cast<uint32_t>(column));
}

const ArrayRow* RowsOf(const ScriptValue* v, int32_t* rowCount) {
    *rowCount = 0;
    if (!IsArray(v) || !v->arr) return nullptr;
    *rowCount = v->arr->rowCount;
    return v->arr->rows;
}

// The count and kind checks of the array built-ins: false when one of them raised.
bool CheckArray(ScriptValue* args, int32_t argc, int32_t expected, const char* countMessage,
                const char* kindMessage) {
    if (!IsArray(&args[0])) {
        Error_Raise("%s", kindMessage);
        return false;
    }
    if (argc != expected) {
        Error_Raise("%s", countMessage);
        return false;
    }
    return true;
}

// What a set built-in gives: nothing, the stored value or the element it replaced.
enum class SetResult { None, Stored, Old };

void Set(ScriptValue* result, int32_t argc, ScriptValue* args, SetResult kind) {
    if (!CheckArray(args, argc, 3, "array_set :: takes 3 arguments", "array_set :: argument 0 is not an array")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    if (!WriteElement(&args[0], &args[2], index)) {
        RaiseBounds(kind == SetResult::Stored ? "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]"
                                              : "array_set :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    if (kind == SetResult::Stored) Builtin_CopyResult(result, &args[2]);
}

void Set2D(ScriptValue* result, int32_t argc, ScriptValue* args, SetResult kind) {
    if (!CheckArray(args, argc, 4, "array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array"))
        return;
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    const int32_t packed = Pack(row, column);
    if (kind == SetResult::Old) {
        if (!ReadElement(result, &args[0], packed)) {
            RaiseBounds("array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]");
            return;
        }
    }
    if (!WriteElement(&args[0], &args[3], packed)) {
        RaiseBounds(kind == SetResult::Stored ? "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]"
                                              : "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    if (kind == SetResult::Stored) Builtin_CopyResult(result, &args[3]);
}

}  // namespace

// ---- Direct entries ---------------------------------------------------------------------------

ScriptValue* F_ArrayGet_Direct(ScriptValue* result, ScriptValue* array, int32_t packedIndex) {
    if (!IsArray(array) || !array->arr) {
        ScriptValue_FreeAndReset(result);
        return result;
    }
    if (!ReadElement(result, array, packedIndex)) RaiseBounds("array_get :: Index [%d,%d] out of range [%d,%d]");
    return result;
}

void F_ArraySet_Direct(ScriptValue* array, int32_t packedIndex, const ScriptValue* value) {
    if (!IsArray(array)) {
        Error_Raise("array_set :: argument 0 is not an array");
        return;
    }
    if (!WriteElement(array, value, packedIndex)) {
        RaiseBounds("array_set :: variable Index [%d,%d] out of range [%d,%d]");
    }
}

// ---- Built-ins --------------------------------------------------------------------------------

WL_BUILTIN(F_ArrayLength1d) {
    int32_t rows;
    const ArrayRow* r = RowsOf(&args[0], &rows);
    Builtin_SetReal(result, rows > 0 ? r[0].length : 0);
}

WL_BUILTIN(F_ArrayHeight2d) {
    int32_t rows;
    RowsOf(&args[0], &rows);
    Builtin_SetReal(result, argc == 1 ? rows : 0);
}

WL_BUILTIN(F_ArrayLength2d) {
    int32_t rows;
    const ArrayRow* r = RowsOf(&args[0], &rows);
    const int32_t row = IsArray(&args[0]) ? Arg_GetInt32(args, 1) : -1;
    Builtin_SetReal(result, row >= 0 && row < rows ? r[row].length : 0);
}

WL_BUILTIN(F_ArrayGet) {
    if (!CheckArray(args, argc, 2, "array_get :: takes 2 arguments", "array_get :: argument 0 is not an array")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    if (!ReadElement(result, &args[0], index)) RaiseBounds("array_get :: Index [%d,%d] out of range [%d,%d]");
}

WL_BUILTIN(F_ArraySet) { Set(result, argc, args, SetResult::None); }
WL_BUILTIN(F_ArraySetPre) { Set(result, argc, args, SetResult::Stored); }

WL_BUILTIN(F_ArraySetPost) {
    const int32_t index = Arg_GetInt32(args, 1);
    if (!IsArray(&args[0])) {
        ScriptValue_GetIndexed(result, &args[0], index);  // raises the indexing error
        return;
    }
    if (!ReadElement(result, &args[0], index)) {
        RaiseBounds("array_set_post :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    WriteElement(&args[0], &args[2], index);
}

WL_BUILTIN(F_ArrayGet2D) {
    if (!CheckArray(args, argc, 3, "array_get_2D :: takes 3 arguments", "array_get_2D :: argument 0 is not an array"))
        return;
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    if (!ReadElement(result, &args[0], Pack(row, column)))
        RaiseBounds("array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

WL_BUILTIN(F_ArraySet2D) { Set2D(result, argc, args, SetResult::None); }
WL_BUILTIN(F_ArraySet2DPre) { Set2D(result, argc, args, SetResult::Stored); }
WL_BUILTIN(F_ArraySet2DPost) { Set2D(result, argc, args, SetResult::Old); }

WL_BUILTIN(F_ArrayEquals) {
    if (argc != 2) {
        Error_Raise("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArray(&args[0])) {
        Error_Raise("array_equals :: argument 0 is not an array");
        return;
    }
    if (!IsArray(&args[1])) {
        Error_Raise("array_equals :: argument 1 is not an array");
        return;
    }
    int32_t rowsA, rowsB;
    const ArrayRow* a = RowsOf(&args[0], &rowsA);
    const ArrayRow* b = RowsOf(&args[1], &rowsB);
    bool equal = rowsA == rowsB;
    for (int32_t r = 0; equal && r < rowsA; ++r) {
        equal = a[r].length == b[r].length;
        for (int32_t c = 0; equal && c < a[r].length; ++c) {
            equal = ScriptValue_Compare(&a[r].values[c], &b[r].values[c], g_CompareEpsilon, false) == 0;
        }
    }
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, equal);
}

WL_BUILTIN(F_ArrayCreate) {
    const int32_t size = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    ScriptValue_Free(result);
    result->flags = 0;
    result->i64 = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    if (size <= 0) return;
    if (argc > 1) {
        // The last element first: the row grows once.
        for (int32_t i = size - 1; i >= 0; --i) {
            if (!WriteElement(result, &args[1], i)) break;
        }
    } else {
        ScriptValue zero;
        ScriptValue_SetReal(&zero, 0);
        WriteElement(result, &zero, size - 1);
    }
}

WL_BUILTIN(F_ArrayCopy) {
    if (argc != 5) {
        Error_Raise("array_copy :: takes 5 arguments");
        return;
    }
    if (!IsArray(&args[0])) {
        Error_Raise("array_copy :: argument 0 is not an array");
        return;
    }
    if (!IsArray(&args[2])) {
        Error_Raise("array_copy :: argument 2 is not an array");
        return;
    }
    const int64_t destination = Arg_GetInt32(args, 1);
    const int64_t source = Arg_GetInt32(args, 3);
    int64_t length = Arg_GetInt32(args, 4);
    if (length <= 0) return;
    // No element lies at or beyond the source's last row's end of packed indexes: the copy
    // stops there instead of trying each missing index.
    int32_t rows;
    RowsOf(&args[2], &rows);
    const int64_t sourceEnd = static_cast<int64_t>(rows) * ARRAY_ROW_STRIDE;
    if (source + length > sourceEnd) length = sourceEnd - source;
    OwnerGuard sourceGuard(&args[2]);
    for (int64_t k = length - 1; k >= 0; --k) {
        const int64_t from = source + k;
        const int64_t to = destination + k;
        if (from < INT32_MIN || to < INT32_MIN || to > INT32_MAX) continue;
        ScriptValue element;
        ScriptValue_SetUndefined(&element);
        if (ReadElement(&element, &args[2], static_cast<int32_t>(from))) {
            WriteElement(&args[0], &element, static_cast<int32_t>(to));
        }
        ScriptValue_Free(&element);
    }
}
