#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Buffer/ValueState.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

using valuetest::At;
using valuetest::PutReal;
using valuetest::Var;

void PutText(ScriptValue* array, int32_t packed, const char* text) {
    Var tmp;
    ScriptValue_SetString(&tmp, text);
    ScriptValue_SetIndexed(array, &tmp, packed);
}

std::string Print(const ScriptValue* v) {
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    ScriptValue_AppendText(&cursor, &base, &capacity, v);
    std::string text = base ? std::string(base, cursor) : std::string();
    if (base) Code_Free(base);
    return text;
}

Bytes Save(const ScriptValue* v, bool* ok = nullptr) {
    Buffer_Standard b(16, BUFFER_GROW, 1);
    const bool saved = ScriptValue_SaveState(v, &b);
    if (ok) *ok = saved;
    return Bytes(b.data, b.data + b.position);
}

// Loads from a buffer over a copy of the bytes (so reading past them is caught) and reports
// whether the whole stream was consumed.
bool Load(const Bytes& bytes, ScriptValue* out, bool* consumedAll = nullptr) {
    auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(bytes.size() + 1, "test", __LINE__, false));
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    Buffer_Standard b(copy, static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1, true);
    const bool ok = ScriptValue_LoadState(out, &b);
    if (consumedAll) *consumedAll = b.position == b.size;
    return ok;
}

void Le32(Bytes* out, int32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A fixture that holds every saved kind: rows of numbers, texts, integers, pointers and a
// nested array holding a text.
void BuildMixed(ScriptValue* v) {
    PutReal(v, At(0, 0), 1.5);
    PutText(v, At(0, 1), "first");
    Var i32, i64, ptr, b, inner;
    ScriptValue_SetInt32(&i32, -12);
    ScriptValue_SetIndexed(v, &i32, At(0, 2));
    ScriptValue_SetInt64(&i64, -5000000000LL);
    ScriptValue_SetIndexed(v, &i64, At(1, 0));
    ptr.v.kind = VALUE_PTR;
    ptr.v.i64 = static_cast<int64_t>(0x8000123456789abcULL);
    ScriptValue_SetIndexed(v, &ptr, At(1, 1));
    ScriptValue_SetBool(&b, true);
    ScriptValue_SetIndexed(v, &b, At(1, 2));
    PutText(&inner, At(0, 0), "deep");
    PutReal(&inner, At(1, 0), 7);
    ScriptValue_SetIndexed(v, &inner, At(2, 0));
}

// ---- Round trips ----------------------------------------------------------------------------

TEST(ValueStateTest, EachKindRoundTrips) {
    struct Case {
        const char* name;
        uint32_t kind;
        int64_t payload;
    };
    double oneAndHalf = 1.5, minusZero = -0.0, nan = std::nan("");
    int64_t bits15, bitsMz, bitsNan;
    std::memcpy(&bits15, &oneAndHalf, 8);
    std::memcpy(&bitsMz, &minusZero, 8);
    std::memcpy(&bitsNan, &nan, 8);
    const Case cases[] = {
        {"number", VALUE_REAL, bits15},
        {"minus zero", VALUE_REAL, bitsMz},
        {"NaN", VALUE_REAL, bitsNan},
        {"bool", VALUE_BOOL, bits15},
        {"int32", VALUE_INT32, static_cast<uint32_t>(-77)},
        {"int64", VALUE_INT64, INT64_MIN + 1},
        {"ptr keeps 64 bits", VALUE_PTR, static_cast<int64_t>(0xfedcba9876543210ULL)},
        {"undefined", VALUE_UNDEFINED, 0},
        {"null", VALUE_NULL, 0},
        {"vec3 keeps no payload", VALUE_VEC3, 0},
        {"unset", VALUE_UNSET, 0},
        {"iterator", VALUE_ITERATOR, 0},
    };
    for (const Case& c : cases) {
        ScriptValue v;
        v.kind = c.kind;
        v.flags = 0;
        v.i64 = c.payload;
        ScriptValue back;
        back.flags = 0;
        ASSERT_TRUE(Load(Save(&v), &back)) << c.name;
        EXPECT_EQ(back.kind, c.kind) << c.name;
        EXPECT_EQ(back.i64, c.payload) << c.name;
    }
}

TEST(ValueStateTest, StringsRoundTrip) {
    for (const char* text : {"", "hello", "with space and \xc3\xa9"}) {
        Var v, back;
        ScriptValue_SetString(&v, text);
        ASSERT_TRUE(Load(Save(&v), &back));
        ASSERT_EQ(back.v.Kind(), VALUE_STRING);
        EXPECT_STREQ(ScriptValue_GetText(&back), text);
    }
}

TEST(ValueStateTest, NestedArraysKeepShapeAndTexts) {
    Var v, back;
    BuildMixed(&v);
    bool saved = false, consumed = false;
    const Bytes bytes = Save(&v, &saved);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(Load(bytes, &back, &consumed));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(Print(&back), Print(&v));
    ASSERT_EQ(back.v.Kind(), VALUE_ARRAY);
    EXPECT_EQ(back.v.arr->owner, &back.v);
    ScriptValue* deep = ScriptValue_IndexForRead(ScriptValue_IndexForRead(&back, At(2, 0)), At(0, 0));
    ASSERT_NE(deep, nullptr);
    EXPECT_STREQ(ScriptValue_GetText(deep), "deep");
    // The loaded array is independent of the saved one.
    EXPECT_NE(back.v.arr, v.v.arr);
}

TEST(ValueStateTest, ExactBytes) {
    struct Case {
        const char* name;
        ScriptValue value;
        Bytes bytes;
    };
    ScriptValue number, undefined, i32;
    ScriptValue_SetReal(&number, 1.5);
    ScriptValue_SetUndefined(&undefined);
    ScriptValue_SetInt32(&i32, 7);
    ScriptValue noRecord;
    noRecord.kind = VALUE_ARRAY;
    noRecord.flags = 0;
    noRecord.arr = nullptr;
    const Case cases[] = {
        {"number 1.5: s32 0, f64 1.5", number, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f}},
        {"undefined: its kind only", undefined, {5, 0, 0, 0}},
        {"int32", i32, {7, 0, 0, 0, 7, 0, 0, 0}},
        {"array without a record: no rows", noRecord, {2, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(Save(&c.value), c.bytes) << c.name;

    Var text, row;
    ScriptValue_SetString(&text, "ab");
    EXPECT_EQ(Save(&text), (Bytes{1, 0, 0, 0, 'a', 'b', 0}));
    PutReal(&row, At(0, 0), 1);
    EXPECT_EQ(Save(&row), (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
}

TEST(ValueStateTest, KindWordTravelsWhole) {
    // High bits make the word no kind the format knows: only the word is written and read.
    ScriptValue v;
    v.kind = 0x01000000u | VALUE_REAL;
    v.flags = 0;
    v.real = 2.0;
    const Bytes bytes = Save(&v);
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 1}));
    ScriptValue back;
    back.flags = 0;
    ASSERT_TRUE(Load(bytes, &back));
    EXPECT_EQ(back.kind, v.kind);
    EXPECT_EQ(back.i64, 0);
}

TEST(ValueStateTest, LoadKeepsFlagsButNeverOwnership) {
    ScriptValue v;
    v.kind = VALUE_PTR;
    v.flags = 0;
    v.i64 = 0x1000;
    const Bytes bytes = Save(&v);
    ScriptValue back;
    back.flags = VALUE_FLAG_ENUMERABLE | VALUE_FLAG_OWNED;
    ASSERT_TRUE(Load(bytes, &back));
    EXPECT_EQ(back.flags, static_cast<uint32_t>(VALUE_FLAG_ENUMERABLE));
    ScriptValue_Free(&back);  // must not delete the saved address
}

TEST(ValueStateTest, AlignedBufferRoundTrips) {
    Var v, back;
    BuildMixed(&v);
    Buffer_Standard b(8, BUFFER_GROW, 8);
    ASSERT_TRUE(ScriptValue_SaveState(&v, &b));
    b.position = 0;
    ASSERT_TRUE(ScriptValue_LoadState(&back, &b));
    EXPECT_EQ(Print(&back), Print(&v));
}

// ---- What cannot be saved whole -------------------------------------------------------------

TEST(ValueStateTest, SelfContainingArraySavesItsInnerOccurrenceEmpty) {
    Var a, back;
    PutReal(&a, At(0, 0), 3);
    ScriptValue_SetIndexed(&a, &a, At(0, 1));
    bool saved = true;
    const Bytes bytes = Save(&a, &saved);
    EXPECT_FALSE(saved);
    ASSERT_TRUE(Load(bytes, &back));
    EXPECT_EQ(Print(&back), "{ { 3,{  } },  }");
    PutReal(&a, At(0, 1), 0);  // breaks the reference cycle
}

TEST(ValueStateTest, SameInnerArrayTwiceIsSavedTwice) {
    Var inner, outer, back;
    PutReal(&inner, At(0, 0), 4);
    ScriptValue_SetIndexed(&outer, &inner, At(0, 0));
    ScriptValue_SetIndexed(&outer, &inner, At(0, 1));
    bool saved = false;
    ASSERT_TRUE(Load(Save(&outer, &saved), &back));
    EXPECT_TRUE(saved);
    EXPECT_EQ(Print(&back), "{ { { { 4 },  },{ { 4 },  } },  }");
}

TEST(ValueStateTest, NestingPastTheLimitIsCutOnSave) {
    struct Case {
        int levels;  // arrays inside one another, each holding the next (the innermost a number)
        bool savedWhole;
    };
    const Case cases[] = {{kValueStateMaxNesting, true}, {kValueStateMaxNesting + 1, false}};
    for (const Case& c : cases) {
        Var v, back;
        PutReal(&v, At(0, 0), 9);
        for (int i = 1; i < c.levels; ++i) {
            Var wrapper;
            ScriptValue_SetIndexed(&wrapper, &v, At(0, 0));
            ScriptValue_Assign(&v, &wrapper);
        }
        bool saved = !c.savedWhole;
        const Bytes bytes = Save(&v, &saved);
        EXPECT_EQ(saved, c.savedWhole) << c.levels;
        ASSERT_TRUE(Load(bytes, &back)) << c.levels;
        const std::string text = Print(&back);
        EXPECT_EQ(text.find('9') != std::string::npos, c.savedWhole) << c.levels;
    }
}

TEST(ValueStateTest, FullFixedBufferReportsFailure) {
    Var v;
    BuildMixed(&v);
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    EXPECT_FALSE(ScriptValue_SaveState(&v, &b));
}

// ---- Corrupt saves --------------------------------------------------------------------------

TEST(ValueStateTest, EveryPrefixOfASaveFailsCleanly) {
    Var mixed, text, number;
    BuildMixed(&mixed);
    ScriptValue_SetString(&text, "hello");  // a text cut short must not pass for a shorter one
    ScriptValue_SetReal(&number, 1.5);
    for (ScriptValue* fixture : {&mixed.v, &text.v, &number.v}) {
        const Bytes bytes = Save(fixture);
        for (size_t n = 0; n < bytes.size(); ++n) {
            ScriptValue back;
            back.flags = 0;
            EXPECT_FALSE(Load(Bytes(bytes.begin(), bytes.begin() + n), &back)) << "prefix " << n;
            EXPECT_EQ(back.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << "prefix " << n;
            EXPECT_EQ(back.i64, 0) << "prefix " << n;
        }
    }
}

TEST(ValueStateTest, ImpossibleCountsFail) {
    auto array = [](std::initializer_list<int32_t> words) {
        Bytes b;
        Le32(&b, VALUE_ARRAY);
        for (int32_t w : words) Le32(&b, w);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes manyRowsLittleData = array({60000});
    manyRowsLittleData.resize(manyRowsLittleData.size() + 1000);
    const Case cases[] = {
        {"negative row count", array({-1})},
        {"row count past any packed index", array({67110, 0})},
        {"largest row count", array({INT32_MAX})},
        {"rows without the bytes for them", manyRowsLittleData},
        {"negative row length", array({1, -5})},
        {"row longer than a packed index reaches", array({1, 32001})},
        {"elements without the bytes for them", array({1, 30000, 5, 5, 5})},
        {"second row missing", array({2, 1, VALUE_UNDEFINED})},
        {"string without terminator", Bytes{1, 0, 0, 0, 'a', 'b'}},
    };
    for (const Case& c : cases) {
        ScriptValue back;
        back.flags = 0;
        EXPECT_FALSE(Load(c.bytes, &back)) << c.name;
        EXPECT_EQ(back.kind, static_cast<uint32_t>(VALUE_UNDEFINED)) << c.name;
    }
}

TEST(ValueStateTest, ForgedCountsAtEveryLevelFailBeforeAllocating) {
    // Each level claims the most rows and columns a packed index allows and nests one more
    // level in its first cell. Each claim alone would fit in the bytes left; together they
    // do not, so the load fails at the first level instead of allocating megabytes per level.
    Bytes b;
    for (int level = 0; level < 1000; ++level) {
        Le32(&b, VALUE_ARRAY);
        Le32(&b, 67109);
        Le32(&b, 32000);
    }
    b.resize(300 * 1024);
    const uint64_t before = MemoryManager_GetStats().heapBytes;
    ScriptValue back;
    back.flags = 0;
    EXPECT_FALSE(Load(b, &back));
    EXPECT_EQ(back.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(MemoryManager_GetStats().heapBytes, before);
}

TEST(ValueStateTest, NestingPastTheLimitFailsOnLoad) {
    Bytes b;
    for (int level = 0; level <= kValueStateMaxNesting; ++level) {
        Le32(&b, VALUE_ARRAY);
        Le32(&b, 1);
        Le32(&b, 1);
    }
    // Pad so that the byte checks pass and only the depth can fail.
    b.resize(b.size() + 64 * 1024);
    ScriptValue back;
    back.flags = 0;
    EXPECT_FALSE(Load(b, &back));
    EXPECT_EQ(back.kind, static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST(ValueStateTest, WriteInt32IsFourLittleEndianBytes) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    EXPECT_EQ(Buffer_WriteInt32(&b, -2), 0);
    EXPECT_EQ(Buffer_WriteInt32(&b, 0x01020304), 0);
    EXPECT_EQ(Bytes(b.data, b.data + b.position), (Bytes{0xfe, 0xff, 0xff, 0xff, 4, 3, 2, 1}));
}

}  // namespace
