#include "engine/Files/Script/JSConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Script/tests/ScriptObjectSupport.h"

namespace {

using valuetest::ErrorRecorder;
using valuetest::ShowReal;
using valuetest::Val;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class JSConvert : public ErrorRecorder {};

TEST_F(JSConvert, TextToNumber) {
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {
        {" 12 ", 12},
        {"12px", kNaN},
        {"", 0},
        {"   ", 0},
        {"\t\n\v\f\r 7", 7},
        {"0x1A", 26},
        {"0X", kNaN},
        {"0x7FFFFFFF", 2147483647},
        {"0x100000000", 4294967296.0},  // past 31 bits, still exact
        {"-0x10", kNaN},
        {"-Infinity", -kInf},
        {"+Infinity", kInf},
        {"Infinity", kInf},
        {"Infinityx", kNaN},
        {"infinity", kNaN},
        {"1e3", 1000},
        {"-1.5e-3", -0.0015},
        {"+1.5", 1.5},
        {"1e999", kInf},        // out of range: the infinities and zeros
        {"-1e999", -kInf},
        {"1e-999", 0},
        {"-1e-999", -0.0},
        {"4e-324", 5e-324},
        {"2e-324", 0},
        {"0.30000000000000004", 0.30000000000000004},
        {"-0", -0.0},
        {".5", 0.5},
        {"5.", 5},
        {".", kNaN},
        {"1e", kNaN},
        {"+", kNaN},
        {"nan", kNaN},
        {"\xE2\x80\x8B" "12", 12},         // U+200B (Cf) counts as white space
        {"\xE0\xA4\x83" "5", 5},           // so does U+0903 (Mc)
        {"\xC2\x85" "1", kNaN},            // U+0085 does not
        {"\xE3\x80\x80" "-2\xEF\xBB\xBF", -2},  // ideographic space, byte-order mark
        {"\xED\xA0\x80" "1", kNaN},        // an encoded surrogate is no character
        {"7\xE2", kNaN},                   // a cut-off sequence is not read past
    };
    for (const Case& c : cases) EXPECT_EQ(ShowReal(JS_TextToNumber(c.text)), ShowReal(c.number)) << c.text;
    EXPECT_EQ(JS_TextToNumber(nullptr), 0.0);
}

TEST_F(JSConvert, ToString) {
    struct Case {
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"n:-0", "s:0"},        {"n:0", "s:0"},           {"i:5", "s:5"},
        {"i:-2147483648", "s:-2147483648"},               {"l:-9007199254740993", "s:-9007199254740992"},
        {"n:1e21", "s:1e+21"},  {"n:1e20", "s:100000000000000000000"},
        {"n:0.1", "s:0.1"},     {"n:-1e-7", "s:-1e-7"},   {"n:nan", "s:NaN"},
        {"n:inf", "s:Infinity"}, {"n:-inf", "s:-Infinity"},
        {"b:1", "s:true"},      {"b:0", "s:false"},       {"b:0.5", "s:true"},
        {"u", "s:undefined"},   {"z", "s:null"},          {"s:abc", "s:abc"},
        {"a", "s:[[unknown]]"}, {"v", "s:[[unknown]]"},   {"p:10", "s:[[unknown]]"},
    };
    for (const Case& c : cases) {
        Val v(c.value), text;
        EXPECT_EQ(F_JS_ToString(&text, &v), JS_CONVERT_DONE) << c.value;
        EXPECT_EQ(text.Show(), c.text) << c.value;
    }

    // A string converts to itself: one more reference, no copy.
    Val s("s:shared"), text;
    F_JS_ToString(&text, &s);
    EXPECT_EQ(text.v.str, s.v.str);
    EXPECT_EQ(s.v.str->refCount, 2);
}

TEST_F(JSConvert, ToNumberOfOtherKinds) {
    struct Case {
        const char* value;
        const char* number;
    };
    const Case cases[] = {
        {"n:2.5", "n:2.5"}, {"b:1", "n:1"}, {"i:-3", "n:-3"}, {"l:4294967301", "n:4294967301"},
        {"u", "n:nan"},     {"z", "n:0"},   {"s0", "n:0"},    {"s: 0x10 ", "n:16"},
        {"a", "i:9"},  // no conversion: the result is left alone
    };
    for (const Case& c : cases) {
        Val v(c.value), result("i:9");
        EXPECT_EQ(F_JS_ToNumber(&result, &v), JS_CONVERT_DONE) << c.value;
        EXPECT_EQ(result.Show(), c.number) << c.value;
    }

    // An object without valueOf and toString cannot be converted.
    Val object("o"), result("i:9");
    EXPECT_EQ(F_JS_ToNumber(&result, &object), JS_CONVERT_FAILED);
    EXPECT_EQ(result.Show(), "i:9");
    Val text;
    EXPECT_EQ(F_JS_ToString(&text, &object), JS_CONVERT_FAILED);
}

TEST_F(JSConvert, IntegerConversions) {
    struct Case {
        const char* value;
        double int32, uint32, integer;
    };
    const double two63 = 9223372036854775808.0;
    const Case cases[] = {
        {"n:2147483648", -2147483648.0, 2147483648.0, 2147483648.0},
        {"n:4294967295", -1, 4294967295.0, 4294967295.0},
        {"n:4294967296", 0, 0, 4294967296.0},
        {"n:4294967297", 1, 1, 4294967297.0},
        {"n:-1", -1, 4294967295.0, -1},
        {"n:-1.5", -1, 4294967295.0, -1},
        {"n:2.9", 2, 2, 2},
        {"n:-0.5", 0, 0, -0.0},
        {"n:-0", 0, 0, -0.0},
        {"n:nan", 0, 0, 0},
        {"n:inf", 0, 0, kInf},
        {"n:-inf", 0, 0, -kInf},
        {"n:1e10", 1410065408, 1410065408, 1e10},
        {"n:-2147483649", 2147483647, 2147483647, -2147483649.0},
        // Past 2^63 the value still wraps modulo 2^32 (2^63 + 2048 leaves 2048).
        {"n:9223372036854777856", 2048, 2048, two63 + 2048},
        {"n:-9223372036854777856", -2048, 4294965248.0, -(two63 + 2048)},
        {"n:18446744073709555712", 4096, 4096, 18446744073709555712.0},
        {"s: 0x10", 16, 16, 16},
        {"s:  3.7", 3, 3, 3},
        {"b:1", 1, 1, 1},
        {"i:-7", -7, 4294967289.0, -7},
        {"u", 0, 0, 0},
        {"z", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Val v(c.value), int32("x"), uint32("x");
        EXPECT_EQ(F_JS_ToInt32(&int32, &v), JS_CONVERT_DONE) << c.value;
        EXPECT_EQ(int32.Show(), "n:" + ShowReal(c.int32)) << c.value;
        EXPECT_EQ(JS_ToUint32(&uint32, &v), JS_CONVERT_DONE) << c.value;
        EXPECT_EQ(uint32.Show(), "n:" + ShowReal(c.uint32)) << c.value;
        EXPECT_EQ(ShowReal(JS_ToInteger(&v)), ShowReal(c.integer)) << c.value;
    }
}

TEST_F(JSConvert, ToBooleanAndKindTests) {
    struct Case {
        const char* value;
        bool truth, primitive;
    };
    const Case cases[] = {
        {"n:0", false, true},  {"n:-0", false, true}, {"n:nan", false, true}, {"n:0.1", true, true},
        {"i:0", false, true},  {"i:2", true, true},   {"l:0", false, true},   {"l:-1", true, true},
        {"s:", false, true},   {"s0", false, true},   {"s:0", true, true},    {"s:false", true, true},
        {"b:0", false, true},  {"b:1", true, true},   {"o", true, false},     {"u", false, true},
        {"z", false, true},
    };
    for (const Case& c : cases) {
        Val v(c.value);
        EXPECT_EQ(JS_ToBoolean(&v), c.truth) << c.value;
        EXPECT_EQ(JS_IsPrimitive(&v), c.primitive) << c.value;
    }
    EXPECT_EQ(TakeErrors(), "");

    // Kinds that never reach these from scripts.
    Val array("a"), unset("x"), vector("v"), pointer("p:1");
    EXPECT_FALSE(JS_ToBoolean(&array));
    EXPECT_EQ(TakeErrors(), " !unhandled type (2) for JS_ToBoolean");
    EXPECT_TRUE(JS_IsPrimitive(&unset));
    EXPECT_FALSE(JS_IsPrimitive(&array));
    EXPECT_FALSE(JS_IsPrimitive(&vector));
    EXPECT_FALSE(JS_IsPrimitive(&pointer));

    struct Pair {
        uint32_t a, b;
        bool same;
    };
    const Pair pairs[] = {
        {VALUE_REAL, VALUE_INT32, true},    {VALUE_BOOL, VALUE_INT64, true},
        {VALUE_STRING, VALUE_STRING, true}, {VALUE_ARRAY, VALUE_ARRAY, true},
        {VALUE_REAL, VALUE_STRING, false},  {VALUE_NULL, VALUE_UNDEFINED, false},
        {VALUE_OBJECT, VALUE_REAL, false},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(JS_SameType(p.a, p.b) == 0, p.same) << p.a << " " << p.b;
        EXPECT_EQ(JS_SameType(p.b, p.a) == 0, p.same) << p.b << " " << p.a;
    }
}

TEST_F(JSConvert, ToPrimitiveReleasesTheOldResult) {
    const char* const primitives[] = {"n:1.5", "s:text", "u", "i:3", "l:4", "z", "b:1"};
    for (const char* p : primitives) {
        Val v(p), result("s:old content");  // released, or the leak check fails
        EXPECT_EQ(F_JS_ToPrimitive(&result, &v, JS_HINT_NUMBER), JS_CONVERT_DONE) << p;
        EXPECT_EQ(result.Show(), v.Show());
    }
    Val array("a"), result;
    EXPECT_EQ(F_JS_ToPrimitive(&result, &array, JS_HINT_NUMBER), JS_CONVERT_FAILED);
    EXPECT_EQ(TakeErrors(), " !unhandled type for F_JS_ToPrimitive (2)");
}

TEST_F(JSConvert, ToObject) {
    Val object("o"), copy;
    EXPECT_EQ(F_JS_ToObject(&copy, &object), JS_CONVERT_DONE);
    EXPECT_EQ(copy.v.obj, object.v.obj);
    for (const char* v : {"u", "z"}) {
        Val value(v), result;
        EXPECT_EQ(F_JS_ToObject(&result, &value), JS_CONVERT_FAILED) << v;
        EXPECT_EQ(JS_ToObjectNoWrap(&result, &value), JS_CONVERT_FAILED) << v;
    }
    Val array("a"), result;
    EXPECT_EQ(F_JS_ToObject(&result, &array), JS_CONVERT_FAILED);
    EXPECT_EQ(TakeErrors(), " !unhandled type (2) for F_JS_ToObject");

    Val again;
    EXPECT_EQ(JS_ToObjectNoWrap(&again, &object), JS_CONVERT_DONE);
    EXPECT_EQ(again.v.obj, object.v.obj);
    EXPECT_EQ(JS_ToObjectNoWrap(&again, &array), JS_CONVERT_FAILED);
    EXPECT_EQ(TakeErrors(), " !unhandled type for F_JS_ToObject");

    // Primitives are not wrapped here; the debug console says so.
    struct Case {
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"n:1", "should be converting this to a Boolean or Number but they don't exist yet\n"},
        {"i:1", "should be converting this to a Boolean or Number but they don't exist yet\n"},
        {"l:1", "should be converting this to a Boolean or Number but they don't exist yet\n"},
        {"s:a", "should be converting this to a String but they don't exist yet\n"},
    };
    for (const Case& c : cases) {
        TErrStreamConsole capture;
        tagIConsole* saved = g_DebugConsole;
        g_DebugConsole = &capture;
        Val value(c.value), none;
        EXPECT_EQ(JS_ToObjectNoWrap(&none, &value), JS_CONVERT_FAILED) << c.value;
        g_DebugConsole = saved;
        EXPECT_STREQ(capture.Text(), c.line);
    }
}

TEST_F(JSConvert, GlobalIsFiniteAndIsNaN) {
    struct Case {
        const char* argument;  // null: no argument
        bool finite, nan;
    };
    const Case cases[] = {
        {"n:1", true, false},    {"n:nan", false, true},  {"n:inf", false, false},
        {"n:-inf", false, false}, {"s:12", true, false},  {"s:abc", false, true},
        {"u", false, true},      {"z", true, false},      {"i:3", true, false},
        {nullptr, false, true},
    };
    for (const Case& c : cases) {
        Val argument(c.argument ? c.argument : "u"), finite("u"), nan("u");
        const int count = c.argument ? 1 : 0;
        JS_Global_isFinite(&finite, nullptr, nullptr, count, &argument);
        JS_Global_isNaN(&nan, nullptr, nullptr, count, &argument);
        EXPECT_EQ(finite.Show(), c.finite ? "b:1" : "b:0") << (c.argument ? c.argument : "none");
        EXPECT_EQ(nan.Show(), c.nan ? "b:1" : "b:0") << (c.argument ? c.argument : "none");
    }
}

// ---- Objects with valueOf and toString ------------------------------------------------------

class JSConvertObjects : public JSConvert {
protected:
    void SetUp() override {
        JSConvert::SetUp();
    }
    scripttest::Structs structs_;
};

TEST_F(JSConvertObjects, DefaultValueTriesTheHintsOrder) {
    ZQObjectBase* a = structs_.WithMethods(scripttest::ReturnsStruct, scripttest::ReturnsSeven);
    Val value("u"), number("x"), text("x");
    scripttest::SetObject(&value, a);

    // valueOf gives a struct, so toString's number is taken.
    EXPECT_EQ(F_JS_ToNumber(&number, &value), JS_CONVERT_DONE);
    EXPECT_EQ(number.Show(), "n:7");
    // toString first for a string.
    EXPECT_EQ(F_JS_ToString(&text, &value), JS_CONVERT_DONE);
    EXPECT_EQ(text.Show(), "s:7");

    ZQObjectBase* b = structs_.WithMethods(scripttest::ReturnsStruct, scripttest::ReturnsStruct);
    Val both("u"), untouched("i:9");
    scripttest::SetObject(&both, b);
    EXPECT_EQ(F_JS_ToNumber(&untouched, &both), JS_CONVERT_FAILED);
    EXPECT_EQ(untouched.Show(), "i:9");

    // Without a hint a Date tries toString first, any other object valueOf.
    struct Case {
        const char* className;
        int hint;
        int calls;
    };
    const Case cases[] = {
        {"Date", JS_HINT_NONE, 2}, {"Object", JS_HINT_NONE, 1}, {"Date", JS_HINT_NUMBER, 1},
        {"Object", JS_HINT_STRING, 2}, {"Object", VALUE_INT64, 1},
    };
    for (const Case& c : cases) {
        ZQObjectBase* o = structs_.WithMethods(scripttest::ReturnsSeven, scripttest::ReturnsStruct);
        o->className = c.className;
        Val seven("x");
        scripttest::Calls() = 0;
        EXPECT_EQ(JS_Object_DefaultValue(o, &seven, c.hint), JS_CONVERT_DONE);
        EXPECT_EQ(seven.Show(), "n:7");
        EXPECT_EQ(scripttest::Calls(), c.calls) << c.className << " hint " << c.hint;
    }
}

}  // namespace
