#include "engine/Files/Code/Value/ScriptValue.h"

#include <cstring>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kStringTag = "Files/Code/VM_Exec";
constexpr int kStringLine = 11962;
constexpr const char* kCodeTag = "Files/Code/Code_Main";

// Fills in the payload of a value whose 16 bytes were just taken from src, following the copy
// rules. References of strings and arrays are counted by the caller.
inline void FinishPayload(ScriptValue* dest) {
    switch (dest->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_ARRAY:
        case VALUE_INT64:
        case VALUE_BOOL:
            break;
        case VALUE_PTR:
            // A copy never takes ownership, so the target is deleted once, by the original.
            dest->flags &= ~static_cast<uint32_t>(VALUE_FLAG_OWNED);
            break;
        case VALUE_OBJECT:
            if (dest->obj) GC_WriteBarrier(ContextStack_Top(), dest->obj);
            break;
        case VALUE_INT32:
        case VALUE_ITERATOR: {
            int32_t low = dest->i32;
            dest->i64 = 0;
            dest->i32 = low;
            break;
        }
        default:
            dest->i64 = 0;  // kinds that carry no payload
            break;
    }
}

}  // namespace

// ---- Core operations ------------------------------------------------------------------------

ScriptValue* ScriptValue_CopyGeneral(ScriptValue* dest, const ScriptValue* src) {
    *dest = *src;
    switch (src->Kind()) {
        case VALUE_STRING:
            if (src->str) src->str->refCount++;
            break;
        case VALUE_ARRAY:
            if (ScriptArray* a = src->arr) {
                a->refCount++;
                if (!a->owner) a->owner = const_cast<ScriptValue*>(src);
            }
            break;
        default:
            FinishPayload(dest);
            break;
    }
    return dest;
}

ScriptValue* ScriptValue_AssignGeneral(ScriptValue* dest, const ScriptValue* src) {
    if (dest == src) return dest;
    ScriptValue v = *src;
    ScriptValue* srcCell = const_cast<ScriptValue*>(src);
    const uint32_t kind = v.Kind();
    // The extra reference keeps the source's record alive while the destination is released:
    // the destination may hold the only other reference, e.g. x = x[0].
    if (kind == VALUE_STRING) {
        if (v.str) v.str->refCount++;
    } else if (kind == VALUE_ARRAY && v.arr) {
        v.arr->refCount++;
        // Releasing the destination would clear its ownership, and the copy would then hand
        // it to the source: settle that now, so that a cleared owner after the release can
        // only mean the source cell itself was released.
        if (!v.arr->owner || v.arr->owner == dest) v.arr->owner = srcCell;
    }
    const uint32_t destKind = dest->Kind();
    if (destKind >= VALUE_STRING && destKind <= VALUE_VEC3) ScriptValue_Free(dest);
    if (kind == VALUE_ARRAY) {
        // A cleared owner means the source cell was released along with the destination's
        // old array; the destination now holds what it held.
        if (v.arr && !v.arr->owner) v.arr->owner = dest;
    } else {
        FinishPayload(&v);
    }
    *dest = v;
    return dest;
}

void ScriptValue_FreeGeneral(ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_STRING:
            if (v->str) ScriptString_Release(v->str);
            v->str = nullptr;
            break;
        case VALUE_ARRAY:
            if (v->arr) ScriptArray_Release(v->arr, v);
            v->arr = nullptr;
            break;
        case VALUE_PTR:
            if ((v->flags & VALUE_FLAG_OWNED) && v->ptr) {
                // Cleared first so that a second release finds nothing to delete.
                COwnedObject* target = static_cast<COwnedObject*>(v->ptr);
                v->ptr = nullptr;
                delete target;
            }
            break;
        default:
            break;
    }
}

const char* ScriptValue_GetText(const ScriptValue* v) {
    if (v->Kind() == VALUE_STRING && v->str) return v->str->text;
    return nullptr;
}

const char* ScriptValue_KindName(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL: return "number";
        case VALUE_STRING: return "string";
        case VALUE_ARRAY: return "array";
        case VALUE_PTR: return "ptr";
        case VALUE_VEC3: return "vec3";
        case VALUE_UNDEFINED: return "undefined";
        case VALUE_OBJECT: return JS_Object_IsFunction(v->obj) ? "method" : "object";
        case VALUE_INT32: return "int32";
        case VALUE_VEC4: return "vec4";
        case VALUE_VEC44: return "vec44";
        case VALUE_INT64: return "int64";
        case VALUE_ACCESSOR: return "accessor";
        case VALUE_NULL: return "null";
        case VALUE_BOOL: return "bool";
        case VALUE_ITERATOR: return "iterator";
        default: return "unknown";
    }
}

void ScriptValue_MakeString(ScriptValue* v, const char* text) {
    v->str = ScriptString_Create(text);
    v->kind = VALUE_STRING;
}

void ScriptValue_SetString(ScriptValue* v, const char* text) {
    // The text may belong to the old content (v's own string, or an element of the array it
    // holds), so it is copied before that content is released.
    ScriptString* s = ScriptString_Create(text);
    ScriptValue_Free(v);
    v->flags = 0;
    v->i64 = 0;
    v->str = s;
    v->kind = VALUE_STRING;
}

// ---- Text helpers ---------------------------------------------------------------------------

char* String_CopyWithLength(const char* text, int32_t* outLength) {
    if (!text) {
        if (outLength) *outLength = 0;
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (outLength) *outLength = static_cast<int32_t>(length);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kStringTag, kStringLine, false));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

char* String_Duplicate(const char* text) { return String_CopyWithLength(text, nullptr); }

size_t String_LengthBounded(const char* bytes, size_t limit) {
    if (!bytes) return 0;
    const void* zero = std::memchr(bytes, 0, limit);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : limit;
}

// ---- Strings --------------------------------------------------------------------------------

ScriptString* ScriptString_Create(const char* text) {
    auto* s = static_cast<ScriptString*>(
        MemoryManager_Alloc(sizeof(ScriptString), kCodeTag, 1433, false));
    if (!s) return nullptr;
    s->text = String_CopyWithLength(text, &s->length);
    if (!s->text) s->length = 0;
    s->refCount = 1;
    return s;
}

void ScriptString_Release(ScriptString* s) {
    MemoryManager_Lock();
    if (--s->refCount <= 0) {
        MemoryManager_Free(s->text);
        s->text = nullptr;
        s->length = 0;
        MemoryManager_Free(s);
    }
    MemoryManager_Unlock();
}

void ScriptString_ReleaseRef(ScriptString* s) {
    if (s) ScriptString_Release(s);
}

// ---- Allocation entry points ----------------------------------------------------------------

void* Code_Alloc(size_t size) { return MemoryManager_Alloc(size, kCodeTag, 1433, false); }

void Code_Free(void* block) { MemoryManager_Free(block); }

void* Code_Realloc(void* block, size_t size) {
    return MemoryManager_Realloc(block, size, kCodeTag, 1438);
}
