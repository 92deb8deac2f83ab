#include "engine/Files/Script/JSEquality.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Script/JSConvert.h"
#include "engine/Files/Script/tests/ScriptObjectSupport.h"

namespace {

using valuetest::ErrorRecorder;
using valuetest::Val;

class JSEquality : public ErrorRecorder {};

std::string Equals(ScriptValue* x, ScriptValue* y, int* status) {
    ScriptValue result;
    result.real = -1;
    *status = JS_Equals(&result, x, y);
    return result.real == 1.0 ? "equal" : result.real == 0.0 ? "unequal" : "unset";
}

TEST_F(JSEquality, LooseEquality) {
    struct Case {
        const char* x;
        const char* y;
        bool equal;
    };
    const Case cases[] = {
        {"z", "u", true},        {"u", "z", true},          {"z", "n:0", false},
        {"u", "n:0", false},     {"u", "u", true},          {"z", "z", true},
        {"b:1", "n:1", true},    {"s:1", "b:1", true},      {"b:0", "s:", true},
        {"n:1", "b:1", true},    {"b:1", "b:1", true},      {"b:1", "b:0", false},
        {"n:nan", "n:nan", false}, {"n:0", "n:-0", true},   {"n:1.5", "n:1.5", true},
        {"s:abc", "s:abc", true}, {"s:abc", "s:abd", false}, {"s0", "s:", true},
        {"n:1", "s:1", true},    {"s: 1 ", "n:1", true},    {"n:0", "s:", true},
        {"s:0x10", "n:16", true}, {"n:1", "s:1px", false},  {"s:nan", "n:nan", false},
        {"n:1", "i:1", false},   {"i:1", "n:1", false},     {"i:1", "i:1", false},
        {"l:2", "l:2", false},   {"v", "v", false},         {"o", "o", true},
        {"s:a", "u", false},     {"z", "b:0", false},       {"u", "b:0", false},
        {"b:1", "i:1", false},   // the bool becomes the number 1, which is no int32
    };
    for (const Case& c : cases) {
        Val x(c.x), y(c.y);
        int status = -1;
        EXPECT_EQ(Equals(&x, &y, &status), c.equal ? "equal" : "unequal") << c.x << " == " << c.y;
        EXPECT_EQ(status, JS_CONVERT_DONE) << c.x << " == " << c.y;
    }
    EXPECT_EQ(TakeErrors(), "");

    // An array compared with itself is not equal.
    Val array("a");
    int status = -1;
    EXPECT_EQ(Equals(&array, &array, &status), "unequal");
}

TEST_F(JSEquality, ObjectsThatCannotBecomePrimitivesThrow) {
    struct Case {
        const char* x;
        const char* y;
        const char* message;
    };
    const Case cases[] = {
        {"n:1", "o", "Failed to convert right-hand-side of == to a primitive."},
        {"s:a", "o", "Failed to convert right-hand-side of == to a primitive."},
        {"o", "n:1", "Failed to convert left-hand-side of == to a primitive."},
        {"o", "s:a", "Failed to convert left-hand-side of == to a primitive."},
    };
    for (const Case& c : cases) {
        Val x(c.x), y(c.y);
        int status = -1;
        Equals(&x, &y, &status);
        EXPECT_EQ(status, JS_CONVERT_FAILED) << c.x << " == " << c.y;
        EXPECT_NE(TakeErrors().find(c.message), std::string::npos) << c.x << " == " << c.y;
    }
    // An object against anything else is simply unequal.
    Val object("o"), boolean("b:1"), undefined("u");
    int status = -1;
    EXPECT_EQ(Equals(&object, &undefined, &status), "unequal");
    EXPECT_EQ(status, JS_CONVERT_DONE);
    EXPECT_EQ(TakeErrors(), "");
    // A bool is made a number first, then the object fails on the right.
    Equals(&boolean, &object, &status);
    EXPECT_EQ(status, JS_CONVERT_FAILED);
    EXPECT_NE(TakeErrors().find("right-hand-side of == to a primitive."), std::string::npos);
}

TEST_F(JSEquality, StrictEquality) {
    struct Case {
        const char* x;
        const char* y;
        bool equal;
    };
    const Case cases[] = {
        {"b:1", "n:1", true},    {"n:1", "b:1", true},     {"n:1", "i:1", true},
        {"n:1", "l:1", true},    {"i:1", "n:1", false},    {"i:1", "i:1", false},
        {"l:1", "l:1", false},   {"n:nan", "n:nan", false}, {"n:0", "n:-0", true},
        {"n:1", "n:2", false},   {"s:a", "s:a", true},     {"s:a", "s:b", false},
        {"s:1", "n:1", false},   {"n:1", "s:1", false},    {"u", "u", true},
        {"z", "z", true},        {"u", "z", false},        {"o", "o", true},
        {"a", "a", false},       {"b:0", "b:0", true},     {"b:0", "i:0", true},
    };
    for (const Case& c : cases) {
        Val x(c.x), y(c.y);
        EXPECT_EQ(JS_StrictEquals(&x, &y), c.equal) << c.x << " === " << c.y;
    }
    Val array("a");
    EXPECT_FALSE(JS_StrictEquals(&array, &array));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(JSEquality, RelationalComparison) {
    struct Case {
        const char* x;
        const char* y;
        const char* less;  // "n:1", "n:0" or "u"
    };
    const Case cases[] = {
        {"s:abc", "s:abd", "n:1"},  {"s:ab", "s:abc", "n:1"},    {"s:abc", "s:ab", "n:0"},
        {"s:a", "s:a", "n:0"},      {"s:", "s:a", "n:1"},        {"s:B", "s:a", "n:1"},
        {"s:10", "s:9", "n:1"},     {"s:10", "n:9", "n:0"},      {"n:1", "s:2", "n:1"},
        {"n:1", "n:nan", "u"},      {"n:nan", "n:1", "u"},       {"u", "n:1", "u"},
        {"s:x", "n:1", "u"},        {"n:2", "n:inf", "n:1"},     {"n:-inf", "n:-5", "n:1"},
        {"n:inf", "n:inf", "n:0"},  {"n:-inf", "n:-inf", "n:0"}, {"n:inf", "n:5", "n:0"},
        {"n:5", "n:-inf", "n:0"},   {"n:0", "n:-0", "n:0"},      {"n:-0", "n:0", "n:0"},
        {"z", "n:1", "n:1"},        {"b:0", "b:1", "n:1"},       {"i:3", "n:4", "n:1"},
        {"l:5", "i:6", "n:1"},      {"i:6", "l:5", "n:0"},
        // Code points in order: U+00E9 < U+20AC < U+FF41 < U+1F600.
        {"s:\xC3\xA9", "s:\xE2\x82\xAC", "n:1"},
        {"s:\xEF\xBD\x81", "s:\xF0\x9F\x98\x80", "n:1"},
        {"s:\xF0\x9F\x98\x80", "s:\xC3\xA9", "n:0"},
        // Ill-formed bytes never read as the character of a well-formed sequence.
        {"s:\xC3" "A", "s:\xC3\x83", "n:0"},
        {"s:\xC3\x83", "s:\xC3" "A", "n:1"},
        {"s:\x80", "s:a", "n:0"},
    };
    for (const Case& c : cases) {
        for (bool leftFirst : {true, false}) {
            Val x(c.x), y(c.y), result("x");
            EXPECT_EQ(JS_Compare(&result, &x, &y, leftFirst), JS_CONVERT_DONE) << c.x << " < " << c.y;
            EXPECT_EQ(result.Show(), c.less) << c.x << " < " << c.y;
        }
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(JSEquality, ComparisonWithAnObjectThatCannotBecomePrimitiveThrows) {
    for (bool leftFirst : {true, false}) {
        for (bool objectLeft : {true, false}) {
            Val object("o"), number("n:1"), result("x");
            const int status = objectLeft ? JS_Compare(&result, &object, &number, leftFirst)
                                          : JS_Compare(&result, &number, &object, leftFirst);
            EXPECT_EQ(status, JS_CONVERT_FAILED);
            EXPECT_NE(TakeErrors().find("Comparison failed to convert left argument to primitive value."),
                      std::string::npos);
            EXPECT_EQ(result.Show(), "x");
        }
    }
}

// ---- Objects with valueOf and toString ------------------------------------------------------

class JSEqualityObjects : public JSEquality {
protected:
    void SetUp() override {
        JSEquality::SetUp();
        scripttest::Calls() = 0;
    }
    scripttest::Structs structs_;
};

TEST_F(JSEqualityObjects, AnObjectComparesThroughItsPrimitive) {
    Val seven("u"), number("n:7"), text("s:7"), result("x");
    scripttest::SetObject(&seven, structs_.WithMethods(scripttest::ReturnsSeven, nullptr));
    int status = -1;
    EXPECT_EQ(Equals(&seven, &number, &status), "equal");
    EXPECT_EQ(Equals(&text, &seven, &status), "equal");
    EXPECT_EQ(JS_Compare(&result, &seven, &number, true), JS_CONVERT_DONE);
    EXPECT_EQ(result.Show(), "n:0");
}

TEST_F(JSEqualityObjects, ALeftObjectIsTriedTwiceBeforeTheTypeError) {
    Val object("u"), number("n:7");
    scripttest::SetObject(&object, structs_.WithMethods(scripttest::ReturnsStruct, scripttest::ReturnsStruct));
    int status = -1;
    Equals(&object, &number, &status);
    EXPECT_EQ(status, JS_CONVERT_FAILED);
    EXPECT_EQ(scripttest::Calls(), 4);  // valueOf and toString, twice
    EXPECT_NE(TakeErrors().find("Failed to convert left-hand-side of == to a primitive."), std::string::npos);
}

}  // namespace
