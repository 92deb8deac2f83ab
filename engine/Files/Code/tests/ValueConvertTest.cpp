#include "engine/Files/Code/Value/ValueConvert.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"

namespace {

using valuetest::ErrorRecorder;
using valuetest::ShowReal;
using valuetest::Val;

constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();

class ValueConvert : public ErrorRecorder {};

// ---- Text parsers ---------------------------------------------------------------------------

TEST_F(ValueConvert, TextParsersFollowTheCLibrary) {
    struct Case {
        const char* text;
        bool boolOk, boolValue;
        bool realOk;
        double real;
        bool int32Ok;
        int32_t int32;
        bool int64Ok;
        int64_t int64;
    };
    const Case cases[] = {
        {"12abc", true, true, true, 12, true, 12, true, 12},
        {"  -7", true, false, true, -7, true, -7, true, -7},
        {"0.5", true, false, true, 0.5, true, 0, true, 0},
        {"0.7", true, true, true, 0.7, true, 0, true, 0},
        {"1e3", true, true, true, 1000, true, 1, true, 1},
        {"TRUE", true, true, false, 0, false, 0, false, 0},
        {"False", true, false, false, 0, false, 0, false, 0},
        {"truest", false, false, false, 0, false, 0, false, 0},
        {"yes", false, false, false, 0, false, 0, false, 0},
        {"", false, false, false, 0, false, 0, false, 0},
        {nullptr, false, false, false, 0, false, 0, false, 0},
        // a 32-bit parse saturates where a 64-bit one still fits, and both saturate beyond
        {"99999999999", true, true, true, 99999999999.0, true, INT32_MAX, true, 99999999999},
        {"-99999999999", true, false, true, -99999999999.0, true, INT32_MIN, true, -99999999999},
        {"-99999999999999999999", true, false, true, -1e20, true, INT32_MIN, true, kI64Min},
        {"99999999999999999999", true, true, true, 1e20, true, INT32_MAX, true, kI64Max},
    };
    for (const Case& c : cases) {
        const char* name = c.text ? c.text : "(null)";
        bool b = true;
        double d = -1;
        int32_t i = -1;
        int64_t l = -1;
        EXPECT_EQ(String_ParseBool(c.text, &b), c.boolOk) << name;
        EXPECT_EQ(b, c.boolValue) << name;
        EXPECT_EQ(String_ParseReal(c.text, &d), c.realOk) << name;
        EXPECT_EQ(d, c.real) << name;
        EXPECT_EQ(String_ParseInt32(c.text, &i), c.int32Ok) << name;
        EXPECT_EQ(i, c.int32) << name;
        EXPECT_EQ(String_ParseInt64(c.text, &l), c.int64Ok) << name;
        EXPECT_EQ(l, c.int64) << name;
    }
}

TEST_F(ValueConvert, CheckedParsersRaiseOnlyWhenAsked) {
    bool failed = false;
    EXPECT_EQ(String_ToRealChecked("2.5", true, &failed), 2.5);
    EXPECT_EQ(String_ToInt64Checked("-4", true, &failed), -4);
    EXPECT_TRUE(String_ToBoolChecked("true", true, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(TakeErrors(), "");

    struct Case {
        bool raise;
        std::string errors;
    };
    for (const Case& c : {Case{true, " !unable to convert string \"x\" to bool"
                                     " !unable to convert string \"x\" to float"
                                     " !unable to convert string \"x\" to int64"},
                          Case{false, ""}}) {
        bool boolFailed = false, realFailed = false, int64Failed = false;
        EXPECT_FALSE(String_ToBoolChecked("x", c.raise, &boolFailed));
        EXPECT_EQ(String_ToRealChecked("x", c.raise, &realFailed), 0.0);
        EXPECT_EQ(String_ToInt64Checked("x", c.raise, &int64Failed), 0);
        EXPECT_TRUE(boolFailed && realFailed && int64Failed);
        EXPECT_EQ(TakeErrors(), c.errors);
    }
}

// ---- Value conversions ----------------------------------------------------------------------

TEST_F(ValueConvert, ConversionsByKind) {
    struct Result {
        double value;  // bools as 0 and 1
        const char* error;
    };
    struct Case {
        const char* value;
        Result asBool, asInt32, asInt64, asPtr, asReal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double address = 0.5;  // no pointer reads as this: stands for the object's address
    const Case cases[] = {
        {"n:2.9", {1, ""}, {2, ""}, {2, ""}, {2, ""}, {2.9, ""}},
        {"n:-2.9", {0, ""}, {-2, ""}, {-2, ""}, {-2, ""}, {-2.9, ""}},
        {"n:0.5", {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0.5, ""}},
        {"n:0.50001", {1, ""}, {0, ""}, {0, ""}, {0, ""}, {0.50001, ""}},
        {"n:1e20", {1, ""}, {INT32_MIN, ""}, {static_cast<double>(kI64Min), ""}, {static_cast<double>(kI64Min), ""}, {1e20, ""}},
        {"n:nan", {0, ""}, {INT32_MIN, ""}, {static_cast<double>(kI64Min), ""}, {static_cast<double>(kI64Min), ""}, {nan, ""}},
        {"b:1", {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""}},
        {"s:0.7", {1, ""}, {0, ""}, {0, ""}, {0, ""}, {0.7, ""}},
        {"s:TRUE", {1, ""},
         {0, "unable to convert string \"TRUE\" to integer"},
         {0, "unable to convert string \"TRUE\" to int64"},
         {0, ""},
         {0, "unable to convert string \"TRUE\" to number"}},
        {"s:False", {0, ""}, {0, "unable to convert string \"False\" to integer"},
         {0, "unable to convert string \"False\" to int64"}, {0xfa, ""},  // hex digits "Fa"
         {0, "unable to convert string \"False\" to number"}},
        {"s:yes", {0, "unable to convert string \"yes\" to bool"}, {0, "unable to convert string \"yes\" to integer"},
         {0, "unable to convert string \"yes\" to int64"}, {0, ""}, {0, "unable to convert string \"yes\" to number"}},
        {"s:12abc", {1, ""}, {12, ""}, {12, ""}, {0x12abc, ""}, {12, ""}},
        {"s:ff", {0, "unable to convert string \"ff\" to bool"}, {0, "unable to convert string \"ff\" to integer"},
         {0, "unable to convert string \"ff\" to int64"}, {255, ""}, {0, "unable to convert string \"ff\" to number"}},
        {"s0", {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}},
        {"a", {0, "bool argument is array"}, {0, "I32 argument is array"}, {0, "INT64 argument is array"},
         {0, "PTR argument is array"}, {0, "REAL argument is array"}},
        {"p:ffffffff", {0, "bool argument is ptr"}, {-1, ""}, {0xffffffff, ""}, {0xffffffff, ""}, {0xffffffff, ""}},
        {"u", {0, ""}, {0, "I32 argument is undefined"}, {0, "I64 argument is undefined"},
         {0, "PTR argument is undefined"}, {0, "REAL argument is undefined"}},
        {"o", {0, "bool argument incorrect type 6"}, {0, "I32 argument incorrect type 6"},
         {0, "I64 argument incorrect type 6"}, {address, ""}, {0, "REAL argument incorrect type 6"}},
        {"i:-5", {0, ""}, {-5, ""}, {-5, ""}, {-5, ""}, {-5, ""}},
        {"i:7", {1, ""}, {7, ""}, {7, ""}, {7, ""}, {7, ""}},
        {"l:4294967301", {1, ""}, {5, ""}, {4294967301.0, ""}, {4294967301.0, ""}, {4294967301.0, ""}},
        {"l:-1", {0, ""}, {-1, ""}, {-1, ""}, {-1, ""}, {-1, ""}},
        {"x", {0, "bool argument is unset"}, {0, "I32 argument is unset"}, {0, "I64 argument is unset"},
         {0, "PTR argument is unset"}, {0, "REAL argument is unset"}},
        {"z", {0, "bool argument incorrect type 12"}, {0, "I32 argument incorrect type 12"},
         {0, "I64 argument incorrect type 12"}, {0, "PTR argument incorrect type 12"},
         {0, "REAL argument incorrect type 12"}},
        {"v", {0, "bool argument incorrect type 4"}, {0, "I32 argument incorrect type 4"},
         {0, "I64 argument incorrect type 4"}, {0, "PTR argument incorrect type 4"},
         {0, "REAL argument incorrect type 4"}},
    };
    const auto errorText = [](const char* e) { return *e ? std::string(" !") + e : std::string(); };
    for (const Case& c : cases) {
        Val v(c.value);
        const double objectPtr = static_cast<double>(reinterpret_cast<intptr_t>(v.v.ptr));
        EXPECT_EQ(ScriptValue_AsBool(&v) ? 1.0 : 0.0, c.asBool.value) << c.value;
        EXPECT_EQ(TakeErrors(), errorText(c.asBool.error)) << c.value;
        EXPECT_EQ(ScriptValue_AsInt32(&v), c.asInt32.value) << c.value;
        EXPECT_EQ(TakeErrors(), errorText(c.asInt32.error)) << c.value;
        EXPECT_EQ(static_cast<double>(ScriptValue_AsInt64(&v)), c.asInt64.value) << c.value;
        EXPECT_EQ(TakeErrors(), errorText(c.asInt64.error)) << c.value;
        EXPECT_EQ(static_cast<double>(ScriptValue_AsPtr(&v)), c.asPtr.value == address ? objectPtr : c.asPtr.value)
            << c.value;
        EXPECT_EQ(TakeErrors(), errorText(c.asPtr.error)) << c.value;
        EXPECT_EQ(ShowReal(ScriptValue_AsReal(&v)), ShowReal(c.asReal.value)) << c.value;
        EXPECT_EQ(TakeErrors(), errorText(c.asReal.error)) << c.value;
    }
}

TEST_F(ValueConvert, SuppressedConversionsGiveTheTableResult) {
    g_ErrorSuppress = true;
    Val array("a"), word("s:abc");
    EXPECT_EQ(ScriptValue_AsReal(&array), 0.0);
    EXPECT_EQ(ScriptValue_AsInt32(&word), 0);
    EXPECT_FALSE(ScriptValue_AsBool(&word));
    EXPECT_TRUE(g_ErrorSuppressed);
    EXPECT_EQ(TakeErrors(), "");
}

// ---- The object runtime's ToNumber, as the argument readers use it ---------------------------

TEST(JSToNumber, TextFollowsTheLanguage) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        double number;
    };
    const Case cases[] = {
        {"", 0},
        {" \t\r\n", 0},
        {" 12 ", 12},
        {"\t-1.5e3\n", -1500},
        {"+.5", 0.5},
        {"5.", 5},
        {"007", 7},
        {"0x1F", 31},
        {"0XfF", 255},
        {"0x", nan},
        {"0x1g", nan},
        {"-0x10", nan},
        {"Infinity", inf},
        {"+Infinity", inf},
        {" -Infinity ", -inf},
        {"infinity", nan},
        {"inf", nan},
        {"nan", nan},
        {"1e", nan},
        {"1e+", nan},
        {"1 2", nan},
        {"12abc", nan},
        {".", nan},
        {"abc", nan},
        {"\xC2\xA0" "7\xE3\x80\x80", 7},  // no-break and ideographic spaces around
        {"7\xE2", nan},                   // a cut-off sequence at the end is not read past
    };
    for (const Case& c : cases) {
        Val text(std::string("s:") + c.text), number("u");
        EXPECT_EQ(F_JS_ToNumber(&number, &text), 0) << c.text;
        ASSERT_EQ(number.v.Kind(), VALUE_REAL) << c.text;
        EXPECT_EQ(ShowReal(number.v.real), ShowReal(c.number)) << c.text;
    }

    // Unparsable text gives the NaN with every bit set but the sign bit.
    Val word("s:abc"), number("u");
    F_JS_ToNumber(&number, &word);
    uint64_t bits;
    std::memcpy(&bits, &number.v.real, sizeof bits);
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
}

TEST(JSToNumber, OtherKinds) {
    struct Case {
        const char* value;
        const char* number;
    };
    const Case cases[] = {
        {"n:2.5", "n:2.5"}, {"b:1", "n:1"},  {"i:-3", "n:-3"},   {"l:4294967301", "n:4294967301"},
        {"u", "n:nan"},     {"z", "n:0"},    {"s0", "n:0"},
        {"a", "i:9"},  // not convertible: the result is left alone
    };
    for (const Case& c : cases) {
        Val v(c.value), result("i:9");
        EXPECT_EQ(F_JS_ToNumber(&result, &v), 0) << c.value;
        EXPECT_EQ(result.Show(), c.number) << c.value;
    }
}

// ---- Argument readers -----------------------------------------------------------------------

class ArgumentReaders : public ErrorRecorder {
protected:
    void SetUp() override {
        ErrorRecorder::SetUp();
        std::strcpy(entry_.name, "test_fn");
        entry_.function = nullptr;
        entry_.argumentCount = 2;
        entry_.reserved = -1;
        saved_ = g_RunningBuiltin;
        g_RunningBuiltin = &entry_;
    }
    void TearDown() override {
        g_RunningBuiltin = saved_;
        ScratchArena_Reset();
        ErrorRecorder::TearDown();
    }

    // The reader's answer for an argument in position 2, shown as text, then the errors.
    template <typename Reader>
    std::string Read(Reader read, const char* argument) {
        Val args[2] = {Val("n:0"), Val(argument)};
        const std::string shown = Shown(read(&args[0].v, 1));
        return shown + TakeErrors();
    }

    static std::string Shown(bool b) { return b ? "true" : "false"; }
    static std::string Shown(double d) { return ShowReal(d); }
    static std::string Shown(float f) {
        char text[32];
        const auto r = std::to_chars(text, text + sizeof text, f);
        return std::string(text, r.ptr) + "f";
    }
    static std::string Shown(int32_t i) { return std::to_string(i); }
    static std::string Shown(uint32_t u) { return std::to_string(u) + "u"; }
    static std::string Shown(int64_t i) { return std::to_string(i) + "L"; }
    static std::string Shown(const char* s) { return std::string("\"") + s + "\""; }

private:
    BuiltinFunctionEntry entry_{};
    BuiltinFunctionEntry* saved_ = nullptr;
};

struct ReaderCase {
    const char* argument;
    std::string expect;
};

std::string TypeError(const char* kind, const char* expecting) {
    return std::string(" !test_fn argument 2 incorrect type (") + kind + ") expecting a " + expecting;
}

TEST_F(ArgumentReaders, Real) {
    const ReaderCase cases[] = {
        {"n:2.5", "2.5"}, {"b:1", "1"}, {"i:-3", "-3"}, {"l:5", "5"},
        {"s:5", "5"}, {"s:0x10", "16"}, {"s:5abc", "nan"}, {"o", "nan"},
        {"s:-5", "0" + TypeError("string", "Number (ZQGR)")},
        {"s: 5", "0" + TypeError("string", "Number (ZQGR)")},
        {"s0", "0" + TypeError("string", "Number (ZQGR)")},
        {"u", "0" + TypeError("undefined", "Number (ZQGR)")},
        {"a", "0" + TypeError("array", "Number (ZQGR)")},
        {"p:10", "0" + TypeError("ptr", "Number (ZQGR)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetReal, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, Float) {
    const ReaderCase cases[] = {
        {"n:2.5", "2.5f"}, {"n:0.1", "0.1f"}, {"n:1e300", "inff"}, {"n:-1e300", "-inff"},
        {"i:16777217", "16777216f"}, {"s:3", "3f"},
        {"u", "0f" + TypeError("undefined", "Number (ZQGF)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetFloat, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, Int32) {
    const ReaderCase cases[] = {
        {"n:2.9", "2"}, {"n:-2.9", "-2"}, {"n:4294967301", "5"}, {"n:nan", "0"}, {"n:1e300", "0"},
        {"b:1", "1"}, {"i:-7", "-7"}, {"l:4294967301", "5"}, {"s:12", "12"}, {"s:0x10", "16"},
        {"s:12abc", "0 !test_fn argument 2 unable to convert to integer from provided string (12abc), result is nan"},
        {"o", "0 !test_fn argument 2 unable to convert to integer, result is nan"},
        {"s:-3", "0" + TypeError("string", "Number (ZQGI32)")},
        {"u", "0" + TypeError("undefined", "Number (ZQGI32)")},
        {"x", "0" + TypeError("unknown", "Number (ZQGI32)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetInt32, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, UInt32) {
    const ReaderCase cases[] = {
        {"n:-1", "4294967295u"}, {"n:-3e9", "2147483648u"}, {"n:4294967295", "4294967295u"},
        {"n:4294967296", "0u"}, {"n:3.9", "3u"}, {"n:nan", "0u"}, {"i:-1", "4294967295u"},
        {"l:8589934591", "4294967295u"}, {"s:7", "7u"},
        {"a", "0u" + TypeError("array", "Number (ZQGU32)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetUInt32, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, Int64) {
    const ReaderCase cases[] = {
        {"n:-2.9", "-2L"}, {"n:1e19", "-9223372036854775808L"}, {"b:1", "1L"}, {"i:-7", "-7L"},
        {"l:9223372036854775807", "9223372036854775807L"}, {"s:9007199254740993", "9007199254740992L"},
        {"a", "0L" + TypeError("array", "Number")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetInt64, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, Ptr) {
    const auto readPtr = [](ScriptValue* args, int32_t n) { return static_cast<int64_t>(Arg_GetPtr(args, n)); };
    const ReaderCase cases[] = {
        {"n:3.7", "3L"}, {"p:10", "16L"}, {"i:-1", "-1L"}, {"l:4294967301", "4294967301L"},
        {"b:1", "-1L" + TypeError("bool", "Number or Pointer")},
        {"s:5", "-1L" + TypeError("string", "Number or Pointer")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(readPtr, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, Bool) {
    const ReaderCase cases[] = {
        {"n:0.5", "false"}, {"n:0.6", "true"}, {"i:1", "true"}, {"i:-1", "false"}, {"l:2", "true"},
        {"b:0", "false"}, {"b:0.25", "true"}, {"u", "false"},
        {"s:1", "false" + TypeError("string", "Number (ZQGB)")},
        {"a", "false" + TypeError("array", "Number (ZQGB)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetBool, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, String) {
    const ReaderCase cases[] = {
        {"s:abc", "\"abc\""}, {"s0", "\"\""}, {"n:3", "\"3\""}, {"n:2.5", "\"2.50\""}, {"i:-4", "\"-4\""},
        {"l:123", "\"123\""}, {"b:1", "\"1\""}, {"b:0", "\"0\""}, {"o", "\"\""},
        {"a", "\"\"" + TypeError("array", "String (ZQGS)")},
        {"u", "\"\"" + TypeError("undefined", "String (ZQGS)")},
        {"p:10", "\"\"" + TypeError("ptr", "String (ZQGS)")},
    };
    for (const ReaderCase& c : cases) EXPECT_EQ(Read(Arg_GetString, c.argument), c.expect) << c.argument;
}

TEST_F(ArgumentReaders, PrintedTextOutlivesTheArgument) {
    const char* text;
    {
        Val arg("n:42");
        text = Arg_GetString(&arg.v, 0);
    }
    EXPECT_STREQ(text, "42");
}

TEST_F(ArgumentReaders, MessagesQuoteAnEmptyNameOutsideABuiltin) {
    g_RunningBuiltin = nullptr;
    Val arg("u");
    EXPECT_EQ(Arg_GetReal(&arg.v, 0), 0.0);
    EXPECT_EQ(TakeErrors(), " ! argument 1 incorrect type (undefined) expecting a Number (ZQGR)");
}

TEST_F(ArgumentReaders, SuppressedErrorsGiveTheFallbacks) {
    g_ErrorSuppress = true;
    Val arg("a");
    EXPECT_EQ(Arg_GetReal(&arg.v, 0), 0.0);
    EXPECT_EQ(Arg_GetInt32(&arg.v, 0), 0);
    EXPECT_FALSE(Arg_GetBool(&arg.v, 0));
    EXPECT_EQ(Arg_GetPtr(&arg.v, 0), -1);
    EXPECT_STREQ(Arg_GetString(&arg.v, 0), "");
    EXPECT_TRUE(g_ErrorSuppressed);
    EXPECT_EQ(TakeErrors(), "");
}

// ---- Interpreter stack entries --------------------------------------------------------------

TEST(StackEntry, FillsAValueByType) {
    ScriptString* shared = ScriptString_Create("shared");
    Val whole("s:whole");
    const int32_t wholeRefs = whole.v.str->refCount;

    struct Case {
        int32_t type;
        size_t advance;
        std::string expect;
    };
    const Case cases[] = {
        {0, 8, "n:2.5"}, {1, 4, "n:0.5"}, {2, 4, "n:-7"}, {3, 8, "n:4294967301"}, {4, 4, "b:3"}, {4, 4, "b:0"},
        {5, 16, "s:whole"}, {6, sizeof(ScriptString*), "s:shared"}, {9, 0, "u"}, {7, 0, "i:99"}, {8, 0, "i:99"},
    };
    for (const Case& c : cases) {
        alignas(16) uint8_t entry[20] = {};
        uint8_t* at = entry + 4;  // 8-byte items need not be aligned
        const double d = 2.5;
        const float f = 0.5f;
        const int32_t i = c.expect == "b:0" ? 0 : c.type == 4 ? 3 : -7;
        const int64_t l = 4294967301;
        switch (c.type) {
            case 0: std::memcpy(at, &d, sizeof d); break;
            case 1: std::memcpy(at, &f, sizeof f); break;
            case 2: case 4: std::memcpy(at, &i, sizeof i); break;
            case 3: std::memcpy(at, &l, sizeof l); break;
            case 5: std::memcpy(entry, &whole.v, sizeof whole.v); at = entry; break;
            case 6: std::memcpy(at, &shared, sizeof shared); break;
            default: break;
        }
        ScriptValue v;
        ScriptValue_SetInt32(&v, 99);
        const uint8_t* after = ScriptValue_FromStackEntry(&v, at, c.type);
        EXPECT_EQ(static_cast<size_t>(after - at), c.advance) << c.type;
        EXPECT_EQ(valuetest::Show(&v), c.expect) << c.type;
        // Nothing was referenced: v is dropped without a release.
    }
    EXPECT_EQ(whole.v.str->refCount, wholeRefs);
    EXPECT_EQ(shared->refCount, 1);
    ScriptString_Release(shared);
}

// ---- Comparison -----------------------------------------------------------------------------

struct CompareCase {
    const char* left;
    const char* right;
    int expect;
    std::string errors;
};

TEST_F(ValueConvert, CompareByKindPair) {
    EXPECT_EQ(g_CompareEpsilon, 0.00001);
    const CompareCase cases[] = {
        // numbers and bools, with the epsilon
        {"n:0.30000000000000004", "n:0.3", 0, ""},
        {"n:1", "n:1.00002", -1, ""},
        {"n:1.00002", "n:1", 1, ""},
        {"n:1", "n:1.000001", 0, ""},
        {"n:inf", "n:inf", 0, ""},
        {"n:-inf", "n:inf", -1, ""},
        {"n:nan", "n:1", 1, ""},
        {"n:1", "n:nan", 1, ""},
        {"b:1", "n:1", 0, ""},
        {"b:0", "b:1", -1, ""},
        // a number against int32 in single precision
        {"n:16777217", "i:16777216", 0, ""},
        {"i:16777217", "n:16777216", 0, ""},
        {"n:0.5", "i:1", -1, ""},
        {"n:1e300", "i:5", 1, ""},
        {"n:1e300", "i:2147483647", 1, ""},
        // integers, numbers truncated toward them
        {"n:3.9", "l:3", 0, ""},
        {"l:3", "n:-3.9", 1, ""},
        {"b:1", "l:1", 0, ""},
        {"l:5", "i:7", -1, ""},
        {"i:7", "l:5", 1, ""},
        {"l:9223372036854775807", "l:-9223372036854775808", 1, ""},
        {"b:1", "i:1", 0, ""},
        {"i:2", "b:1", 1, ""},
        {"i:-1", "i:1", -1, ""},
        {"i:3", "i:3", 0, ""},
        // a number against a string: exact, no epsilon
        {"n:1", "s:1.0", 0, ""},
        {"s:1.0", "n:1", 0, ""},
        {"n:1", "s:1.000001", -1, ""},
        {"s:1.000001", "n:1", 1, ""},
        {"n:inf", "s:inf", 0, ""},
        {"n:1", "s:abc", 1, " !unable to convert string \"abc\" to float"},
        {"s:abc", "n:1", 1, " !unable to convert string \"abc\" to float"},
        {"n:1", "s0", 1, " !unable to convert string \"\" to float"},
        // integers against strings
        {"i:5", "s:5", 0, ""},
        {"s:6", "i:5", 1, ""},
        {"l:5", "s:7", -1, ""},
        {"i:1", "s:4294967297", 0, ""},
        {"l:1", "s:4294967297", -1, ""},
        {"i:1", "s:x", 1, " !unable to convert string \"x\" to int64"},
        {"s:x", "l:1", 1, " !unable to convert string \"x\" to int64"},
        // bools against strings
        {"b:1", "s:true", 0, ""},
        {"b:0", "s:TRUE", -1, ""},
        {"s:0.7", "b:1", 0, ""},
        {"b:1", "s:maybe", 1, " !unable to convert string \"maybe\" to bool"},
        // strings
        {"s:abc", "s:abd", -1, ""},
        {"s:abd", "s:abc", 1, ""},
        {"s:abc", "s:abc", 0, ""},
        {"s:ab", "s:abc", -1, ""},
        {"s:\xC3", "s:a", 1, ""},
        {"s0", "s:", 0, ""},
        {"s:", "s0", 0, ""},
        {"s0", "s0", 0, ""},
        {"s0", "s:a", 1, ""},
        {"s:a", "s0", 1, ""},
        // everything else
        {"u", "u", 0, ""},
        {"u", "n:0", 1, ""},
        {"n:0", "u", -1, ""},
        {"a", "a", 1, ""},  // two arrays with equal contents
        {"p:10", "p:10", 0, ""},
        {"p:10", "p:20", 1, ""},
        {"p:20", "p:10", -1, ""},
        {"o", "o", 1, ""},
        {"n:1", "o", -1, ""},
        {"a", "n:1", 1, ""},
        {"s:1", "u", 1, ""},
        {"u", "s:1", 1, ""},
        {"z", "z", 1, ""},
        {"x", "x", 1, ""},
        {"n:1", "x", -1, ""},
    };
    for (const CompareCase& c : cases) {
        Val l(c.left), r(c.right);
        EXPECT_EQ(ScriptValue_Compare(&l.v, &r.v, g_CompareEpsilon, true), c.expect) << c.left << " vs " << c.right;
        EXPECT_EQ(TakeErrors(), c.errors) << c.left << " vs " << c.right;
    }
}

TEST_F(ValueConvert, CompareSameArrayAndGivenEpsilon) {
    Val a("a"), b("u");
    ScriptValue_Assign(&b.v, &a.v);
    EXPECT_EQ(ScriptValue_Compare(&a.v, &b.v, g_CompareEpsilon, true), 0);

    Val one("n:1"), oneHalf("n:1.5"), i("i:1");
    EXPECT_EQ(ScriptValue_Compare(&one.v, &oneHalf.v, 0.5, true), 0);
    EXPECT_EQ(ScriptValue_Compare(&one.v, &oneHalf.v, 0.4, true), -1);
    EXPECT_EQ(ScriptValue_Compare(&oneHalf.v, &i.v, 0.5, true), 0);
    EXPECT_EQ(ScriptValue_Compare(&oneHalf.v, &i.v, 0.0, true), 1);
}

TEST_F(ValueConvert, CompareWithoutRaising) {
    Val n("n:1"), word("s:abc");
    EXPECT_EQ(ScriptValue_Compare(&n.v, &word.v, g_CompareEpsilon, false), 1);
    EXPECT_EQ(TakeErrors(), "");
}

}  // namespace
