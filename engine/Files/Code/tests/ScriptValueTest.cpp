#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/NumberConvert.h"

namespace {

// A variable that releases what it holds when the test ends, so a failed check leaks nothing.
struct Var {
    ScriptValue v;
    Var() { ScriptValue_InitUnset(&v); }
    explicit Var(const char* text) {
        ScriptValue_InitUnset(&v);
        ScriptValue_SetString(&v, text);
    }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
    ~Var() { ScriptValue_Free(&v); }
    ScriptValue* operator&() { return &v; }
    ScriptValue* operator->() { return &v; }
};

// Holds an extra reference to a string so its count can be read after the values let go.
struct StringWatch {
    ScriptString* s;
    explicit StringWatch(ScriptString* record) : s(record) { ++s->refCount; }
    ~StringWatch() { ScriptString_Release(s); }
    int32_t holders() const { return s->refCount - 1; }  // not counting the watch itself
};

ScriptValue Raw(uint32_t kind, uint32_t flags, int64_t payload) {
    ScriptValue v;
    v.i64 = payload;
    v.flags = flags;
    v.kind = kind;
    return v;
}

struct CountedTarget : COwnedObject {
    static int deletions;
    ~CountedTarget() override { ++deletions; }
};
int CountedTarget::deletions = 0;

// ---- Double-to-integer helpers --------------------------------------------------------------

TEST(NumberConvert, EveryInputHasADefinedResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double d;
        int32_t trunc32, round32, sat32;
        int64_t trunc64, round64, sat64;
    };
    const Case cases[] = {
        {0.0, 0, 0, 0, 0, 0, 0},
        {-0.0, 0, 0, 0, 0, 0, 0},
        {0.5, 0, 0, 0, 0, 0, 0},
        {1.5, 1, 2, 1, 1, 2, 1},
        {2.5, 2, 2, 2, 2, 2, 2},
        {-0.5, 0, 0, 0, 0, 0, 0},
        {-1.5, -1, -2, -1, -1, -2, -1},
        {-2.5, -2, -2, -2, -2, -2, -2},
        {2.4999999999999996, 2, 2, 2, 2, 2, 2},
        {-7.9, -7, -8, -7, -7, -8, -7},
        {2147483647.0, INT32_MAX, INT32_MAX, INT32_MAX, 2147483647, 2147483647, 2147483647},
        // rounds up to 2^31 (even), which no longer fits
        {2147483647.5, INT32_MAX, INT32_MIN, INT32_MAX, 2147483647, 2147483648, 2147483647},
        {2147483648.0, INT32_MIN, INT32_MIN, INT32_MAX, 2147483648, 2147483648, 2147483648},
        {-2147483648.5, INT32_MIN, INT32_MIN, INT32_MIN, -2147483648, -2147483648, -2147483648},
        {-2147483649.0, INT32_MIN, INT32_MIN, INT32_MIN, -2147483649, -2147483649, -2147483649},
        {0x1p62, INT32_MIN, INT32_MIN, INT32_MAX, INT64_C(1) << 62, INT64_C(1) << 62, INT64_C(1) << 62},
        {-0x1p63, INT32_MIN, INT32_MIN, INT32_MIN, INT64_MIN, INT64_MIN, INT64_MIN},
        {0x1p63, INT32_MIN, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MIN, INT64_MAX},
        {1e300, INT32_MIN, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MIN, INT64_MAX},
        {inf, INT32_MIN, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MIN, INT64_MAX},
        {-inf, INT32_MIN, INT32_MIN, INT32_MIN, INT64_MIN, INT64_MIN, INT64_MIN},
        {nan, INT32_MIN, INT32_MIN, 0, INT64_MIN, INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.d);
        EXPECT_EQ(Number_TruncToInt32(c.d), c.trunc32);
        EXPECT_EQ(Number_RoundToInt32(c.d), c.round32);
        EXPECT_EQ(Number_SaturateToInt32(c.d), c.sat32);
        EXPECT_EQ(Number_TruncToInt64(c.d), c.trunc64);
        EXPECT_EQ(Number_RoundToInt64(c.d), c.round64);
        EXPECT_EQ(Number_SaturateToInt64(c.d), c.sat64);
    }
}

// ---- Copy -----------------------------------------------------------------------------------

TEST(ScriptValueCopy, CarriesThePayloadByKind) {
    const int64_t pattern = INT64_C(0x7EADBEEF12345678);
    struct Case {
        uint32_t kind;
        int64_t expectedPayload;
    };
    const Case cases[] = {
        {VALUE_REAL, pattern},
        {VALUE_INT64, pattern},
        {VALUE_BOOL, pattern},
        {VALUE_PTR, pattern},  // pointers keep all 64 bits
        {VALUE_INT32, 0x12345678},
        {VALUE_ITERATOR, 0x12345678},
        {VALUE_VEC3, 0},
        {VALUE_UNDEFINED, 0},
        {VALUE_VEC4, 0},
        {VALUE_VEC44, 0},
        {VALUE_ACCESSOR, 0},
        {VALUE_NULL, 0},
        {VALUE_UNSET, 0},
        {0x2A, 0},  // out of range: nothing to carry
        {0x07000000u | VALUE_INT32, 0x12345678},  // the high byte of the kind word travels too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind word 0x" << std::hex << c.kind);
        const ScriptValue src = Raw(c.kind, VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE, pattern);
        ScriptValue dest = Raw(VALUE_REAL, 0, -1);
        EXPECT_EQ(ScriptValue_Copy(&dest, &src), &dest);
        EXPECT_EQ(dest.kind, c.kind);
        EXPECT_EQ(dest.flags, uint32_t(VALUE_FLAG_ENUMERABLE | VALUE_FLAG_WRITABLE));
        EXPECT_EQ(dest.i64, c.expectedPayload);
    }
}

TEST(ScriptValueCopy, StringGainsAReferenceAndNullRecordStaysNull) {
    Var a("text");
    StringWatch watch(a->str);
    {
        Var b;
        ScriptValue_Copy(&b, &a);
        EXPECT_EQ(b->str, a->str);
        EXPECT_EQ(watch.holders(), 2);
    }
    EXPECT_EQ(watch.holders(), 1);

    ScriptValue none = Raw(VALUE_STRING, 0, 0), copy;
    ScriptValue_Copy(&copy, &none);
    EXPECT_EQ(copy.str, nullptr);
    EXPECT_EQ(ScriptValue_GetText(&copy), nullptr);
}

TEST(ScriptValueCopy, OwnedPointerIsDeletedOnceByTheOriginal) {
    CountedTarget::deletions = 0;
    ScriptValue original = Raw(VALUE_PTR, VALUE_FLAG_OWNED | VALUE_FLAG_WRITABLE, 0);
    original.ptr = new CountedTarget;
    ScriptValue copy, assigned = Raw(VALUE_REAL, 0, 0);
    ScriptValue_Copy(&copy, &original);
    ScriptValue_Assign(&assigned, &original);
    for (ScriptValue* borrowed : {&copy, &assigned}) {
        EXPECT_EQ(borrowed->ptr, original.ptr);
        EXPECT_EQ(borrowed->flags, uint32_t(VALUE_FLAG_WRITABLE));
        ScriptValue_Free(borrowed);
    }
    EXPECT_EQ(CountedTarget::deletions, 0);
    ScriptValue_Free(&original);
    EXPECT_EQ(CountedTarget::deletions, 1);
    EXPECT_EQ(original.ptr, nullptr);
    ScriptValue_Free(&original);  // a repeated release finds nothing left to delete
    EXPECT_EQ(CountedTarget::deletions, 1);
}

// ---- Assign ---------------------------------------------------------------------------------

TEST(ScriptValueAssign, SelfAssignmentTouchesNothing) {
    Var s("same");
    Var arr;
    ScriptValue_SetReal(ScriptValue_IndexForWrite(&arr, 0), 1.0);
    Var holder;
    ScriptValue_Copy(&holder, &arr);  // shared, owner stays arr
    for (ScriptValue* v : {&s.v, &arr.v, &holder.v}) {
        const ScriptValue before = *v;
        const int32_t count = v->Kind() == VALUE_STRING ? v->str->refCount : v->arr->refCount;
        EXPECT_EQ(ScriptValue_Assign(v, v), v);
        EXPECT_EQ(std::memcmp(&before, v, sizeof before), 0);
        EXPECT_EQ(v->Kind() == VALUE_STRING ? v->str->refCount : v->arr->refCount, count);
    }
    EXPECT_EQ(arr->arr->owner, &arr.v);
}

// Numbers, int64 and bools over a destination that holds nothing: every word is taken as it is.
TEST(ScriptValueAssign, PlainNumbersTakeTheWholeValue) {
    const int64_t pattern = INT64_C(0x7EADBEEF12345678);
    for (uint32_t srcKind : {uint32_t(VALUE_REAL), uint32_t(VALUE_INT64), uint32_t(VALUE_BOOL), 0x05000000u | VALUE_REAL}) {
        for (uint32_t destKind : {VALUE_REAL, VALUE_INT32, VALUE_VEC3, VALUE_UNDEFINED, VALUE_UNSET}) {
            SCOPED_TRACE(testing::Message() << std::hex << "source 0x" << srcKind << " over 0x" << destKind);
            const ScriptValue src = Raw(srcKind, VALUE_FLAG_WRITABLE, pattern);
            ScriptValue dest = Raw(destKind, VALUE_FLAG_ENUMERABLE, -1);
            EXPECT_EQ(ScriptValue_Assign(&dest, &src), &dest);
            EXPECT_EQ(std::memcmp(&dest, &src, sizeof src), 0);
        }
    }
}

TEST(ScriptValueAssign, ReleasesOnlyKindsThatOwnSomething) {
    CountedTarget::deletions = 0;
    Var text("old");
    StringWatch watch(text->str);
    ScriptValue number = Raw(VALUE_REAL, 0, 0);
    ScriptValue_Assign(&text, &number);
    EXPECT_EQ(watch.holders(), 0);
    EXPECT_EQ(text->Kind(), uint32_t(VALUE_REAL));

    ScriptValue owned = Raw(VALUE_PTR, VALUE_FLAG_OWNED, 0);
    owned.ptr = new CountedTarget;
    ScriptValue_Assign(&owned, &number);
    EXPECT_EQ(CountedTarget::deletions, 1);
}

TEST(ScriptValueAssign, ElementOfTheArrayTheVariableHoldsSurvives) {
    // x holds the last reference to its array; x = x[0] and x = x[1] must not free the element.
    Var x;
    ScriptValue_SetString(ScriptValue_IndexForWrite(&x, 1), "inner text");
    ScriptValue_SetReal(ScriptValue_IndexForWrite(ScriptValue_IndexForWrite(&x, 0), 2), 7.0);
    ScriptValue* innerCell = ScriptValue_IndexForRead(&x, 0);
    ScriptArray* inner = innerCell->arr;
    ASSERT_EQ(inner->owner, innerCell);

    Var y;
    ScriptValue_Copy(&y, &x);  // keep the outer array for the second case
    ScriptValue_Assign(&x, innerCell);
    EXPECT_EQ(x->arr, inner);
    EXPECT_EQ(inner->refCount, 2);

    ScriptValue_Free(&x);
    ScriptValue_SetUndefined(&x);
    ScriptValue_Assign(&x, &y);
    ScriptValue_Free(&y);
    ScriptValue_SetUndefined(&y);
    ASSERT_EQ(x->arr->refCount, 1);

    ScriptValue_Assign(&x, ScriptValue_IndexForRead(&x, 1));
    ASSERT_EQ(x->Kind(), uint32_t(VALUE_STRING));
    EXPECT_STREQ(ScriptValue_GetText(&x), "inner text");
    EXPECT_EQ(x->str->refCount, 1);

    // Now the nested array as the last-reference case: the cell it came from is gone, so the
    // variable (not the dead cell) becomes its owner.
    ScriptValue_FreeAndReset(&x);
    ScriptValue_SetReal(ScriptValue_IndexForWrite(ScriptValue_IndexForWrite(&x, 0), 0), 3.0);
    inner = ScriptValue_IndexForRead(&x, 0)->arr;
    ScriptValue_Assign(&x, ScriptValue_IndexForRead(&x, 0));
    EXPECT_EQ(x->arr, inner);
    EXPECT_EQ(inner->refCount, 1);
    EXPECT_EQ(inner->owner, &x.v);
}

TEST(ScriptValueAssign, SharedArrayPassesOwnershipToTheSource) {
    Var a, b;
    ScriptValue_SetReal(ScriptValue_IndexForWrite(&a, 0), 1.0);
    ScriptValue_Copy(&b, &a);
    ScriptArray* shared = a->arr;
    ASSERT_EQ(shared->owner, &a.v);
    // a lets go as owner while it is overwritten; b, the source, takes over.
    ScriptValue_Assign(&a, &b);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->owner, &b.v);
}

// ---- Release --------------------------------------------------------------------------------

TEST(ScriptValueFree, ClearsThePayloadAndLeavesKindAndFlags) {
    ScriptValue s = Raw(0x03000000u | VALUE_STRING, VALUE_FLAG_CONFIGURABLE, 0);
    s.str = ScriptString_Create("abc");
    ScriptValue_Free(&s);
    EXPECT_EQ(s.str, nullptr);
    EXPECT_EQ(s.kind, 0x03000000u | VALUE_STRING);
    EXPECT_EQ(s.flags, uint32_t(VALUE_FLAG_CONFIGURABLE));

    Var a;
    ScriptValue_IndexForWrite(&a, 0);
    ScriptValue_Free(&a);
    EXPECT_EQ(a->arr, nullptr);
    EXPECT_EQ(a->Kind(), uint32_t(VALUE_ARRAY));
}

// ---- Strings and text -----------------------------------------------------------------------

TEST(ScriptString, MakeAndSetMeasureOnceAndKeepFlagsAsSpecified) {
    ScriptValue fresh = Raw(0x7F000000u, VALUE_FLAG_WRITABLE, 0);
    ScriptValue_MakeString(&fresh, "h\xC3\xA9llo");
    EXPECT_EQ(fresh.kind, uint32_t(VALUE_STRING));
    EXPECT_EQ(fresh.flags, uint32_t(VALUE_FLAG_WRITABLE));  // MakeString leaves the flags
    EXPECT_EQ(fresh.str->refCount, 1);
    EXPECT_EQ(fresh.str->length, 6);  // bytes, not characters

    ScriptValue_SetString(&fresh, "");
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_STREQ(ScriptValue_GetText(&fresh), "");
    EXPECT_EQ(fresh.str->length, 0);

    ScriptValue_SetString(&fresh, nullptr);
    EXPECT_NE(fresh.str, nullptr);
    EXPECT_EQ(ScriptValue_GetText(&fresh), nullptr);
    EXPECT_EQ(fresh.str->length, 0);
    ScriptValue_Free(&fresh);
}

TEST(ScriptString, SetStringFromTextTheValueItselfHolds) {
    // The text lives in the record (or array) being released; it must be copied first.
    Var v("self text");
    ScriptValue_SetString(&v, ScriptValue_GetText(&v));
    EXPECT_STREQ(ScriptValue_GetText(&v), "self text");
    EXPECT_EQ(v->str->refCount, 1);

    Var arr;
    ScriptValue_SetString(ScriptValue_IndexForWrite(&arr, 3), "from element");
    ScriptValue_SetString(&arr, ScriptValue_GetText(ScriptValue_IndexForRead(&arr, 3)));
    EXPECT_STREQ(ScriptValue_GetText(&arr), "from element");
}

TEST(ScriptString, GetTextOnlyForStringsWithARecord) {
    ScriptString nullText{nullptr, 1, 0};
    ScriptValue withNullText = Raw(VALUE_STRING, 0, 0);
    withNullText.str = &nullText;
    const ScriptValue cases[] = {withNullText, Raw(VALUE_STRING, 0, 0), Raw(VALUE_REAL, 0, 0),
                                 Raw(VALUE_UNSET, 0, 0)};
    for (const ScriptValue& v : cases) EXPECT_EQ(ScriptValue_GetText(&v), nullptr);
}

TEST(ScriptString, ReleaseRefIgnoresNullAndLastReleaseFrees) {
    ScriptString_ReleaseRef(nullptr);
    ScriptString* s = ScriptString_Create("shared");
    ++s->refCount;
    ScriptString_ReleaseRef(s);
    EXPECT_EQ(s->refCount, 1);
    EXPECT_STREQ(s->text, "shared");
    ScriptString_Release(s);  // freed here; the sanitizer reports a second free or a leak
}

TEST(StringHelpers, CopyDuplicateAndBoundedLength) {
    int32_t length = -1;
    EXPECT_EQ(String_CopyWithLength(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(String_Duplicate(nullptr), nullptr);

    const char* source = "copy me";
    char* copy = String_CopyWithLength(source, &length);
    EXPECT_EQ(length, 7);
    EXPECT_STREQ(copy, source);
    EXPECT_NE(copy, source);
    Code_Free(copy);
    char* dup = String_Duplicate("");
    EXPECT_STREQ(dup, "");
    Code_Free(dup);

    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    struct Case {
        size_t limit, expected;
    };
    for (const Case& c : {Case{5, 2}, Case{3, 2}, Case{2, 2}, Case{1, 1}, Case{0, 0}})
        EXPECT_EQ(String_LengthBounded(bytes, c.limit), c.expected) << "limit " << c.limit;
    EXPECT_EQ(String_LengthBounded("abc", 3), 3u);
}

TEST(CodeAlloc, ReallocKeepsContents) {
    auto* p = static_cast<char*>(Code_Alloc(8));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, "1234567", 8);
    p = static_cast<char*>(Code_Realloc(p, 4096));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "1234567");
    Code_Free(p);
}

// ---- Kind names -----------------------------------------------------------------------------

TEST(ScriptValueKindName, NamesEveryKindWord) {
    struct Case {
        uint32_t kind;
        const char* name;
    };
    const Case cases[] = {
        {0, "number"},      {1, "string"},    {2, "array"},     {3, "ptr"},
        {4, "vec3"},        {5, "undefined"}, {7, "int32"},     {8, "vec4"},
        {9, "vec44"},       {10, "int64"},    {11, "accessor"}, {12, "null"},
        {13, "bool"},       {14, "iterator"}, {15, "unknown"},  {0xFFFFFE, "unknown"},
        {VALUE_UNSET, "unknown"}, {0xFF000002u, "array"},  // only the low 24 bits count
    };
    for (const Case& c : cases) {
        const ScriptValue v = Raw(c.kind, 0, 0);
        EXPECT_STREQ(ScriptValue_KindName(&v), c.name) << "kind word 0x" << std::hex << c.kind;
    }

    ZQObjectBase plain, method;
    method.objectKind = OBJECT_KIND_METHOD;
    ScriptValue object = Raw(VALUE_OBJECT, 0, 0);
    EXPECT_STREQ(ScriptValue_KindName(&object), "object");
    object.obj = &plain;
    EXPECT_STREQ(ScriptValue_KindName(&object), "object");
    object.obj = &method;
    EXPECT_STREQ(ScriptValue_KindName(&object), "method");
}

}  // namespace
