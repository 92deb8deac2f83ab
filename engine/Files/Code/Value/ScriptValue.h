// The 16-byte tagged script value and the reference-counted strings and arrays it can hold.
// Copy, assign and release here are the rules every other part of the runtime follows.
#pragma once

#include <cstddef>
#include <cstdint>

class ZQObjectBase;
struct ScriptValue;

enum ValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0xFFFFFF,
};
constexpr uint32_t VALUE_KIND_MASK = 0xFFFFFF;

enum ValueFlags : uint32_t {
    VALUE_FLAG_ENUMERABLE = 1,
    VALUE_FLAG_CONFIGURABLE = 2,
    VALUE_FLAG_WRITABLE = 4,
    VALUE_FLAG_OWNED = 8,  // a kind-3 value owns (and deletes) its target
};

// Target of an owned kind-3 value: released through its virtual destructor.
class COwnedObject {
public:
    virtual ~COwnedObject() = default;
};

// Immutable, reference-counted text. text may be null (length 0 then).
struct ScriptString {
    char* text;
    int32_t refCount;
    int32_t length;
};

// One row of an array. capacity >= length; the cells past length are not part of the array.
struct ArrayRow {
    int32_t length;
    int32_t capacity;
    ScriptValue* values;
};

// Reference-counted two-level array. rowCapacity >= rowCount; rows past rowCount are empty.
struct ScriptArray {
    int32_t refCount;
    ArrayRow* rows;
    ScriptValue* owner;  // the value allowed to write in place, or null
    int32_t visitStamp;
    int32_t rowCount;
    int32_t rowCapacity;
    uint32_t markStamp;  // the collector's own visit mark (zero when created)
};

struct ScriptValue {
    union {
        double real;
        int64_t i64;
        int32_t i32;
        ScriptString* str;
        ScriptArray* arr;
        void* ptr;
        ZQObjectBase* obj;
    };
    uint32_t flags;
    uint32_t kind;  // low 24 bits: ValueKind; the whole word travels with copies

    uint32_t Kind() const { return kind & VALUE_KIND_MASK; }
};
static_assert(sizeof(ScriptValue) == 16, "script values are 16 bytes");

// ---- Core operations ------------------------------------------------------------------------
// Plain numbers take the inline paths below; only kinds that own or share something (strings,
// arrays, pointers, objects and the rest) call out.

// Strings, arrays and pointers: the kinds whose release can do something.
inline bool ScriptValue_HoldsReference(const ScriptValue* v) { return v->Kind() - VALUE_STRING <= VALUE_PTR - VALUE_STRING; }
// Numbers, 64-bit integers and bools: their 16 bytes copy as they are.
inline bool ScriptValue_IsPlainNumber(const ScriptValue* v) {
    const uint32_t k = v->Kind();
    return k == VALUE_REAL || k == VALUE_INT64 || k == VALUE_BOOL;
}

ScriptValue* ScriptValue_CopyGeneral(ScriptValue* dest, const ScriptValue* src);
ScriptValue* ScriptValue_AssignGeneral(ScriptValue* dest, const ScriptValue* src);
void ScriptValue_FreeGeneral(ScriptValue* v);

inline void ScriptValue_InitUnset(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNSET;
}
inline ScriptValue* ScriptValue_Copy(ScriptValue* dest, const ScriptValue* src) {
    if (!ScriptValue_IsPlainNumber(src)) return ScriptValue_CopyGeneral(dest, src);
    *dest = *src;
    return dest;
}
inline ScriptValue* ScriptValue_Assign(ScriptValue* dest, const ScriptValue* src) {
    if (!ScriptValue_IsPlainNumber(src) || ScriptValue_HoldsReference(dest)) return ScriptValue_AssignGeneral(dest, src);
    *dest = *src;
    return dest;
}
inline void ScriptValue_Free(ScriptValue* v) {
    if (ScriptValue_HoldsReference(v)) ScriptValue_FreeGeneral(v);
}
const char* ScriptValue_GetText(const ScriptValue* v);
const char* ScriptValue_KindName(const ScriptValue* v);
void ScriptValue_MakeString(ScriptValue* v, const char* text);
void ScriptValue_SetString(ScriptValue* v, const char* text);

// Setters for fresh values (nothing is released): flags 0 and the kind named.
inline void ScriptValue_SetReal(ScriptValue* v, double d) {
    v->real = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}
inline void ScriptValue_SetInt32(ScriptValue* v, int32_t i) {
    v->i64 = 0;
    v->i32 = i;
    v->flags = 0;
    v->kind = VALUE_INT32;
}
inline void ScriptValue_SetInt64(ScriptValue* v, int64_t i) {
    v->i64 = i;
    v->flags = 0;
    v->kind = VALUE_INT64;
}
inline void ScriptValue_SetBool(ScriptValue* v, bool b) {
    v->real = b ? 1.0 : 0.0;
    v->flags = 0;
    v->kind = VALUE_BOOL;
}
inline void ScriptValue_SetUndefined(ScriptValue* v) {
    v->i64 = 0;
    v->flags = 0;
    v->kind = VALUE_UNDEFINED;
}
// Releases what the value owns, then makes it undefined.
inline void ScriptValue_FreeAndReset(ScriptValue* v) {
    ScriptValue_Free(v);
    ScriptValue_SetUndefined(v);
}

char* String_CopyWithLength(const char* text, int32_t* outLength);
char* String_Duplicate(const char* text);
size_t String_LengthBounded(const char* bytes, size_t limit);

ScriptString* ScriptString_Create(const char* text);  // reference count 1
void ScriptString_Release(ScriptString* s);
void ScriptString_ReleaseRef(ScriptString* s);

void* Code_Alloc(size_t size);
void Code_Free(void* block);
void* Code_Realloc(void* block, size_t size);

// ---- Arrays ---------------------------------------------------------------------------------
// Packed index: row * 32000 + column; ARRAY_INDEX_NONE means the whole value.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

struct ArrayBoundsErrorRecord {
    bool pending;
    int32_t row;
    int32_t column;
    int32_t rowCount;   // 0 when there is no array record
    int32_t rowLength;  // -1 when the row was not reached
};
extern ArrayBoundsErrorRecord ArrayBoundsError;

ScriptArray* ScriptArray_Create(ScriptValue* owner);
ScriptArray* ScriptArray_Clone(ScriptArray* array, ScriptValue* newOwner);
// Drops the reference that holder has on the array (clearing the owner when it is holder) and
// destroys the array when that was the last one.
void ScriptArray_Release(ScriptArray* array, ScriptValue* holder);
void ScriptArray_SetValue(ScriptValue* arrayValue, const ScriptValue* newValue, int32_t packedIndex);

ScriptValue* ScriptValue_IndexForWrite(ScriptValue* v, int32_t packedIndex);
ScriptValue* ScriptValue_IndexForRead(ScriptValue* v, int32_t packedIndex);
ScriptValue* ScriptValue_Index(ScriptValue* v, int32_t packedIndex);
void ScriptValue_GetIndexedGeneral(ScriptValue* result, ScriptValue* source, int32_t packedIndex);
void ScriptValue_SetIndexedGeneral(ScriptValue* target, const ScriptValue* newValue, int32_t packedIndex);
// A whole value that is no array is a plain assignment; elements and arrays call out.
inline void ScriptValue_GetIndexed(ScriptValue* result, ScriptValue* source, int32_t packedIndex) {
    if (packedIndex != ARRAY_INDEX_NONE || source->Kind() == VALUE_ARRAY) {
        ScriptValue_GetIndexedGeneral(result, source, packedIndex);
    } else {
        ScriptValue_Assign(result, source);
    }
}
inline void ScriptValue_SetIndexed(ScriptValue* target, const ScriptValue* newValue, int32_t packedIndex) {
    if (packedIndex != ARRAY_INDEX_NONE || newValue->Kind() == VALUE_ARRAY) {
        ScriptValue_SetIndexedGeneral(target, newValue, packedIndex);
    } else {
        ScriptValue_Assign(target, newValue);
    }
}

struct ArgumentList {
    int32_t count;
    ScriptValue** values;
};
void ArgumentList_CopyInit(ArgumentList* list, int32_t count, ScriptValue* const* sources,
                           ScriptValue* destinationCells, ScriptValue** pointerTable);
