#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"

namespace {

using valuetest::At;
using valuetest::PutReal;
using valuetest::Var;

std::string Print(const ScriptValue* v) {
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    ScriptValue_AppendText(&cursor, &base, &capacity, v);
    std::string text = base ? std::string(base, cursor) : std::string();
    if (base) Code_Free(base);
    return text;
}

class ValueTextTest : public testing::Test {
protected:
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* message) { Messages().push_back(message); }
    void SetUp() override {
        Messages().clear();
        previous_ = Error_SetReportHandler(Record);
    }
    void TearDown() override { Error_SetReportHandler(previous_); }
    ErrorReportHandler previous_ = nullptr;
};

// ---- Scalars --------------------------------------------------------------------------------

TEST_F(ValueTextTest, ScalarsPrintByKind) {
    ZQObjectBase plainObject;
    struct Case {
        const char* name;
        ScriptValue value;
        const char* text;
    };
    auto real = [](double d) { ScriptValue v; ScriptValue_SetReal(&v, d); return v; };
    auto make = [](uint32_t kind, int64_t payload) { ScriptValue v; v.i64 = payload; v.flags = 0; v.kind = kind; return v; };
    auto boolOf = [&](double d) { ScriptValue v = real(d); v.kind = VALUE_BOOL; return v; };
    ScriptValue i32, i64, t, f, object, nullObject;
    ScriptValue_SetInt32(&i32, -7);
    ScriptValue_SetInt64(&i64, 1234567890123LL);
    ScriptValue_SetBool(&t, true);
    ScriptValue_SetBool(&f, false);
    object = make(VALUE_OBJECT, 0);
    object.obj = &plainObject;
    nullObject = make(VALUE_OBJECT, 0);
    const Case cases[] = {
        {"integral double", real(3), "3"},
        {"fraction", real(2.5), "2.50"},
        {"negative fraction", real(-1.25), "-1.25"},
        {"minus zero", real(-0.0), "0"},
        {"beyond int64", real(1e20), "100000000000000000000.00"},
        {"int64 minimum", real(-0x1p63), "-9223372036854775808"},
        {"just past int64", real(0x1p63), "9223372036854775808.00"},
        {"NaN", real(std::nan("")), "NaN"},
        {"infinity", real(std::numeric_limits<double>::infinity()), "inf"},
        {"int32", i32, "-7"},
        {"int32 minimum", make(VALUE_INT32, static_cast<uint32_t>(INT32_MIN)), "-2147483648"},
        {"int32 zero", make(VALUE_INT32, 0), "0"},
        {"int64", i64, "1234567890123"},
        {"int64 minimum", make(VALUE_INT64, INT64_MIN), "-9223372036854775808"},
        {"int64 maximum", make(VALUE_INT64, INT64_MAX), "9223372036854775807"},
        {"true", t, "1"},
        {"false", f, "0"},
        {"bool holding 0.3", boolOf(0.3), "1"},
        {"undefined", make(VALUE_UNDEFINED, 0), "undefined"},
        {"ptr", make(VALUE_PTR, 0x1234), "0x1234"},
        {"null object", nullObject, "null"},
        {"object without toString", object, ""},
        {"vec3", make(VALUE_VEC3, 0), ""},
        {"null", make(VALUE_NULL, 0), ""},
        {"accessor", make(VALUE_ACCESSOR, 0), ""},
        {"iterator", make(VALUE_ITERATOR, 0), ""},
        {"string without a record", make(VALUE_STRING, 0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(&c.value), c.text) << c.name;
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ValueTextTest, StringsPrintTheirText) {
    Var s, empty, none;
    ScriptValue_SetString(&s, "hello world");
    ScriptValue_SetString(&empty, "");
    none.v.kind = VALUE_STRING;
    none.v.str = ScriptString_Create(nullptr);
    EXPECT_EQ(Print(&s), "hello world");
    EXPECT_EQ(Print(&empty), "");
    EXPECT_EQ(Print(&none), "");
}

TEST_F(ValueTextTest, UnsetRaisesAndAppendsNothing) {
    ScriptValue unset;
    ScriptValue_InitUnset(&unset);
    EXPECT_EQ(Print(&unset), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "STRING argument is unset");
}

// ---- Arrays ---------------------------------------------------------------------------------

TEST_F(ValueTextTest, ArraysPrintRowByRow) {
    Var oneRow, twoRows, empty, noRecord;
    PutReal(&oneRow, At(0, 0), 1);
    PutReal(&oneRow, At(0, 1), 2);
    PutReal(&twoRows, At(0, 0), 1);
    Var text;
    ScriptValue_SetString(&text, "a");
    ScriptValue_SetIndexed(&twoRows, &text, At(1, 0));
    empty.v.kind = VALUE_ARRAY;
    empty.v.arr = ScriptArray_Create(&empty.v);
    noRecord.v.kind = VALUE_ARRAY;
    noRecord.v.arr = nullptr;

    // The pieces, in order: "{ ", "{ ", 1, ",", 2, " }, ", " }".
    EXPECT_EQ(Print(&oneRow), "{ { 1,2 },  }");
    EXPECT_EQ(Print(&twoRows), "{ { 1 }, { a },  }");
    EXPECT_EQ(Print(&empty), "{  }");
    EXPECT_EQ(Print(&noRecord), "{ undefined }");
}

TEST_F(ValueTextTest, ArrayMetTwiceInOnePrintIsUndefined) {
    Var inner, outer;
    PutReal(&inner, At(0, 0), 1);
    ScriptValue_SetIndexed(&outer, &inner, At(0, 0));
    ScriptValue_SetIndexed(&outer, &inner, At(0, 1));
    EXPECT_EQ(Print(&outer), "{ { { { 1 },  },{ undefined } },  }");
    // A new outermost print starts a new window.
    EXPECT_EQ(Print(&outer), "{ { { { 1 },  },{ undefined } },  }");
    EXPECT_EQ(Print(&inner), "{ { 1 },  }");
}

TEST_F(ValueTextTest, SelfContainingArrayEnds) {
    Var a;
    PutReal(&a, At(0, 0), 0);
    ScriptValue_SetIndexed(&a, &a, At(0, 0));
    EXPECT_EQ(Print(&a), "{ { { undefined } },  }");
    PutReal(&a, At(0, 0), 0);  // breaks the reference cycle so the array can be freed
}

TEST_F(ValueTextTest, DeepNestingPrintsWithoutRecursion) {
    constexpr int kDepth = 200000;
    Var v;
    v.v.kind = VALUE_ARRAY;
    v.v.arr = ScriptArray_Create(&v.v);
    for (int i = 0; i < kDepth; ++i) {
        Var wrapper;
        ScriptValue_SetIndexed(&wrapper, &v, At(0, 0));
        ScriptValue_Assign(&v, &wrapper);
    }
    const std::string text = Print(&v);
    ASSERT_EQ(text.size(), 4u + 10u * kDepth);
    EXPECT_EQ(text.substr(0, 8), "{ { { { ");
    EXPECT_NE(text.find("{  }"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), " },  } },  }");
}

// ---- Text buffer and builder ----------------------------------------------------------------

TEST_F(ValueTextTest, TextBufferGrowsByDoublingOrToTheNeed) {
    const std::string hundred(100, 'x');
    struct Step {
        const char* text;
        int32_t capacity;
    };
    // needed = length + used + 1; capacity doubles, or becomes needed + 1 when that is larger.
    const Step steps[] = {
        {"abc", 5}, {"d", 5}, {"e", 10}, {"fghij", 20}, {"klmnopqrstuvwxyz", 40}, {hundred.c_str(), 128}, {"", 128},
    };
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    std::string expected;
    for (const Step& s : steps) {
        TextBuffer_Append(&cursor, &base, &capacity, s.text);
        expected += s.text;
        EXPECT_EQ(capacity, s.capacity) << "after " << s.text;
        EXPECT_EQ(std::string(base), expected);
        EXPECT_EQ(cursor - base, static_cast<ptrdiff_t>(expected.size()));
    }
    Code_Free(base);
}

TEST_F(ValueTextTest, BuilderCollectsValuesAndGrows) {
    StringBuilder b;
    EXPECT_STREQ(b.Text(), "");
    struct Step {
        ScriptValue value;
        const char* text;
        int32_t capacity;
    };
    ScriptValue five, word, fraction;
    ScriptValue_SetReal(&five, 5);
    ScriptValue_SetReal(&fraction, 12.5);
    ScriptValue_SetString(&word, "abcdef");
    // A new block when capacity - length - 1 < n (n = text + 1): (capacity or n) * 3 / 2, at
    // least (length + n) * 3 / 2.
    const Step steps[] = {
        {five, "5", 3},
        {word, "5abcdef", 12},
        {fraction, "5abcdef12.50", 19},
        {five, "5abcdef12.505", 19},
    };
    for (const Step& s : steps) {
        b.AppendValue(&s.value);
        EXPECT_STREQ(b.Text(), s.text);
        EXPECT_EQ(b.Length(), static_cast<int32_t>(std::strlen(s.text)));
        EXPECT_EQ(b.Capacity(), s.capacity) << s.text;
    }
    ScriptValue_Free(&word);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ValueTextTest, BuilderRefusesUndefined) {
    StringBuilder b;
    ScriptValue one, undefined;
    ScriptValue_SetInt32(&one, 1);
    ScriptValue_SetUndefined(&undefined);
    b.AppendValue(&one);
    b.AppendValue(&undefined);
    EXPECT_STREQ(b.Text(), "1");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "unable to add undefined to a string");
    // Printed directly, undefined is a word.
    EXPECT_EQ(Print(&undefined), "undefined");
}

TEST_F(ValueTextTest, BuilderTakesTextsLongerThanItsFirstBlock) {
    const std::string longText(1000, 'x');
    Var s;
    ScriptValue_SetString(&s, longText.c_str());
    StringBuilder b;
    b.AppendValue(&s);
    b.AppendValue(&s);
    EXPECT_EQ(std::string(b.Text()), longText + longText);
}

// ---- Scratch arena --------------------------------------------------------------------------

TEST_F(ValueTextTest, ScratchTextsStayValidAcrossGrowthUntilReset) {
    ScratchArena_Reset();
    std::vector<std::pair<char*, size_t>> texts;
    for (size_t i = 0; i < 400; ++i) {
        const size_t n = 1 + (i * 37) % 700;
        auto* p = static_cast<char*>(ScratchArena_Alloc(n));
        ASSERT_NE(p, nullptr);
        std::memset(p, static_cast<int>('a' + i % 26), n);
        texts.emplace_back(p, n);
    }
    auto* big = static_cast<char*>(ScratchArena_Alloc(100000));
    ASSERT_NE(big, nullptr);
    std::memset(big, 'Z', 100000);
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [p, n] = texts[i];
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(p[k], static_cast<char>('a' + i % 26)) << i;
    }
    ScratchArena_Reset();
}

TEST_F(ValueTextTest, ScratchArenaSettlesAcrossResets) {
    auto frame = [] {
        for (int i = 0; i < 300; ++i) ASSERT_NE(ScratchArena_Alloc(1000), nullptr);
    };
    ScratchArena_Reset();
    frame();
    ScratchArena_Reset();
    frame();
    const uint64_t settled = MemoryManager_GetStats().heapBytes;
    for (int f = 0; f < 50; ++f) {
        ScratchArena_Reset();
        frame();
        EXPECT_EQ(MemoryManager_GetStats().heapBytes, settled) << "frame " << f;
    }
    ScratchArena_Reset();
}

}  // namespace
