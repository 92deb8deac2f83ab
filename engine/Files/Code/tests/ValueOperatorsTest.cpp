#include "engine/Files/Code/Value/ValueOperators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using valuetest::ErrorRecorder;
using valuetest::Val;

using Compound = ScriptValue* (*)(ScriptValue*, const ScriptValue*);
using Binary = void (*)(ScriptValue*, const ScriptValue*, const ScriptValue*);

Binary BinaryFor(char op) {
    switch (op) {
        case '+': return ScriptValue_Add;
        case '-': return ScriptValue_Sub;
        case '*': return ScriptValue_Mul;
        case '/': return ScriptValue_Div;
        default: return ScriptValue_Mod;
    }
}

// Expected messages, written as ErrorRecorder::TakeErrors joins them.
const std::string RU = " !REAL argument is undefined";
const std::string RA = " !REAL argument is array";
const std::string I32U = " !I32 argument is undefined";
const std::string I32A = " !I32 argument is array";
const std::string I64U = " !I64 argument is undefined";
const std::string I64A = " !INT64 argument is array";
const std::string NS = " !unable to add a number to string";
const std::string MOD0 = " !unable to mod by 0";
const std::string UU = " !unable to add undefined to a string";
const std::string ARRAY_TEXT = "{ { 5 },  }";

std::string Inv(const std::string& op, const std::string& lhs, int lk, const std::string& rhs, int rk) {
    return " !invalid type for " + op + " lhs=" + lhs + " (type=" + std::to_string(lk) + "), rhs=" + rhs +
           " (type=" + std::to_string(rk) + ")";
}

class ValueOperators : public ErrorRecorder {
protected:
    // Runs a compound assignment and gives the left operand and the errors in one text.
    std::string RunCompound(Compound fn, const std::string& left, const std::string& right) {
        Val l(left), r(right);
        EXPECT_EQ(fn(&l, &r), &l.v);
        return l.Show() + TakeErrors();
    }
    // Runs a binary operator into a result that held a string, and checks the operands stay.
    std::string RunBinary(char op, const std::string& left, const std::string& right) {
        Val l(left), r(right), result("s:old");
        BinaryFor(op)(&result, &l, &r);
        EXPECT_EQ(l.Show(), Val(left).Show()) << "left operand changed";
        EXPECT_EQ(r.Show(), Val(right).Show()) << "right operand changed";
        return result.Show() + TakeErrors();
    }
};

// ---- Every number-like or string left against every kind on the right ------------------------

const char* const kLefts[] = {"n:6.5", "i:4", "l:3", "b:1", "s:2"};
const char* const kRights[] = {"n:6.5", "i:4", "l:3", "b:1", "s:2", "u", "a", "p:10"};

struct OperatorMatrix {
    const char* op;
    Compound fn;
    std::string cells[5][8];  // [left][right]: the left afterwards, then the errors
};

std::vector<OperatorMatrix> Matrices() {
    const std::string sInv = "*=";
    return {
        {"+=", ScriptValue_AddAssign,
         {{"n:13", "n:10.5", "n:9.5", "n:7.5", "n:8.5", "n:6.5" + RU, "n:6.5" + RA, "n:22.5"},
          {"n:10.5", "i:8", "i:7", "i:5", "i:6", "i:4" + I32U, "i:4" + I32A, "i:20"},
          {"n:9.5", "l:7", "l:6", "l:4", "l:5", "l:3" + I64U, "l:3" + I64A, "l:19"},
          {"b:7.5", "b:5", "b:4", "b:2", "b:3", "b:1" + RU, "b:1" + RA, "b:17"},
          {"s:2" + NS, "s:2" + NS, "s:2" + NS, "s:2" + NS, "s:22", "s:2" + NS, "s:2" + NS, "s:2" + NS}}},
        {"-=", ScriptValue_SubAssign,
         {{"n:0", "n:2.5", "n:3.5", "n:5.5", "n:4.5", "n:6.5" + RU, "n:6.5" + RA, "n:-9.5"},
          {"n:-2.5", "i:0", "i:1", "i:3", "i:2", "i:4" + I32U, "i:4" + I32A, "i:-12"},
          {"n:-3.5", "l:-1", "l:0", "l:2", "l:1", "l:3" + I64U, "l:3" + I64A, "l:-13"},
          {"b:-5.5", "b:-3", "b:-2", "b:0", "b:-1", "b:1" + RU, "b:1" + RA, "b:-15"},
          {"n:-4.5", "n:-2", "n:-1", "n:1", "n:0", "n:2" + RU, "n:2" + RA, "n:-14"}}},
        {"*=", ScriptValue_MulAssign,
         {{"n:42.25", "n:26", "n:19.5", "n:6.5", "s:222222", "n:0" + RU, "n:0" + RA, "n:104"},
          {"n:26", "i:16", "l:12", "n:4", "s:2222", "n:0" + RU, "n:0" + RA, "n:64"},
          {"n:19.5", "l:12", "l:9", "n:3", "s:222", "n:0" + RU, "n:0" + RA, "n:48"},
          {"b:6.5", "b:4", "b:3", "b:1", "s:2", "b:0" + RU, "b:0" + RA, "b:16"},
          {"s:2" + Inv(sInv, "2", 1, "6.50", 0), "s:2" + Inv(sInv, "2", 1, "4", 7), "s:2" + Inv(sInv, "2", 1, "3", 10),
           "s:2" + Inv(sInv, "2", 1, "1", 13), "s:2" + Inv(sInv, "2", 1, "2", 1),
           "s:2" + UU + Inv(sInv, "2", 1, "", 5), "s:2" + Inv(sInv, "2", 1, ARRAY_TEXT, 2),
           "s:2" + Inv(sInv, "2", 1, "0x10", 3)}}},
        {"/=", ScriptValue_DivAssign,
         {{"n:1", "n:1.625", "n:2.1666666666666665", "n:6.5", "n:3.25", "n:inf" + RU, "n:inf" + RA,
           "n:6.5" + Inv("/=", "6.50", 0, "0x10", 3)},
          {"n:0.6153846153846154", "i:1", "l:1", "n:4", "n:2", "n:inf" + RU, "n:inf" + RA, "n:0.25"},
          {"n:0.46153846153846156", "l:0", "l:1", "n:3", "n:1.5", "n:inf" + RU, "n:inf" + RA,
           "l:3" + Inv("/=", "3", 10, "0x10", 3)},
          {"b:0.15384615384615385", "b:0.25", "b:0.3333333333333333", "b:1", "b:0.5", "b:inf" + RU, "b:inf" + RA,
           "b:1" + Inv("/=", "1", 13, "0x10", 3)},
          {"n:0.3076923076923077", "n:0.5", "n:0.6666666666666666", "n:2", "n:1", "n:inf" + RU, "n:inf" + RA,
           "n:0.125"}}},
        {"%=", ScriptValue_ModAssign,
         {{"n:0", "n:2.5", "n:0.5", "n:0.5", "n:0.5", "n:nan" + RU + MOD0, "n:nan" + RA + MOD0,
           "n:6.5" + Inv("%=", "6.50", 0, "0x10", 3)},
          {"n:4", "i:0", "l:1", "n:0", "n:0", "n:nan" + RU + MOD0, "n:nan" + RA + MOD0,
           "i:4" + Inv("%=", "4", 7, "0x10", 3)},
          {"n:3", "l:3", "l:0", "n:0", "n:1", "n:nan" + RU + MOD0, "n:nan" + RA + MOD0,
           "l:3" + Inv("%=", "3", 10, "0x10", 3)},
          {"b:1", "b:1", "b:1", "b:0", "b:1", "b:nan" + RU + MOD0, "b:nan" + RA + MOD0,
           "b:1" + Inv("%=", "1", 13, "0x10", 3)},
          {"n:2", "n:2", "n:2", "n:0", "n:0", "n:nan" + RU + MOD0, "n:nan" + RA + MOD0, "n:2"}}},
    };
}

TEST_F(ValueOperators, CompoundAssignmentByKindPair) {
    for (const OperatorMatrix& m : Matrices()) {
        for (int l = 0; l < 5; ++l) {
            for (int r = 0; r < 8; ++r) {
                EXPECT_EQ(RunCompound(m.fn, kLefts[l], kRights[r]), m.cells[l][r])
                    << kLefts[l] << " " << m.op << " " << kRights[r];
            }
        }
    }
}

TEST_F(ValueOperators, OtherLeftKindsAreReportedAndKept) {
    const char* const lefts[] = {"u", "a", "p:10", "o", "z", "v"};
    for (const OperatorMatrix& m : Matrices()) {
        for (const char* left : lefts) {
            for (const char* right : kRights) {
                const std::string outcome = RunCompound(m.fn, left, right);
                const std::string kept = Val(left).Show();
                const std::string report = std::string(" !invalid type for ") + m.op + " lhs=";
                EXPECT_EQ(outcome.compare(0, kept.size() + 2, kept + " !"), 0) << left << m.op << right << ": " << outcome;
                EXPECT_NE(outcome.find(report), std::string::npos) << left << m.op << right << ": " << outcome;
                const bool undefinedOperand = std::string(left) == "u" || std::string(right) == "u";
                EXPECT_EQ(outcome.find(UU) != std::string::npos, undefinedOperand) << left << m.op << right;
            }
        }
    }
}

// ---- Binary operators: edge cases --------------------------------------------------------------

struct BinaryCase {
    const char* left;
    char op;
    const char* right;
    std::string expect;  // the result, then the errors
};

TEST_F(ValueOperators, BinaryEdgeCases) {
    const BinaryCase cases[] = {
        // strings
        {"s:ab", '+', "s:cd", "s:abcd"},
        {"s0", '+', "s0", "s0"},
        {"s0", '+', "s:cd", "s:cd"},
        {"s:ab", '+', "n:1", "s:ab" + NS},
        {"n:1", '+', "s:2", "n:3"},
        {"n:1", '+', "s:word", "n:1 !unable to convert string \"word\" to number"},
        {"i:1", '+', "s:word", "i:1 !unable to convert string \"word\" to integer"},
        {"n:3", '*', "s:ab", "s:ababab"},
        {"n:3.9", '*', "s:ab", "s:ababab"},
        {"n:0", '*', "s:ab", "s:"},
        {"n:-2", '*', "s:ab", "s:"},
        {"i:3", '*', "s0", "s:"},
        {"s:ab", '*', "n:3", "s:ab" + Inv("*=", "ab", 1, "3", 0)},
        {"i:2147483647", '*', "s:ab", "i:2147483647 !Memory allocation failed: Attempting to allocate 4294967295 bytes\n"},
        {"s:4", '-', "s:1.5", "n:2.5"},
        // integer division and remainder
        {"i:7", '/', "i:2", "i:3"},
        {"i:-7", '/', "i:2", "i:-3"},
        {"i:7", '/', "n:2", "n:3.5"},
        {"i:-7", '%', "i:2", "i:-1"},
        {"i:5", '/', "n:0", "n:inf"},
        {"i:5", '/', "i:0", "i:5 !Divide by zero"},
        {"i:5", '/', "l:0", "i:5 !Divide by zero"},
        {"l:5", '/', "i:0", "l:5 !Divide by zero"},
        {"l:5", '/', "l:0", "l:5 !Divide by zero"},
        {"i:5", '%', "i:0", "i:5 !Divide by zero"},
        {"i:5", '%', "l:0", "i:5 !Divide by zero"},
        {"l:5", '%', "i:0", "l:5 !Divide by zero"},
        {"l:5", '%', "l:0", "l:5 !Divide by zero"},
        {"i:-2147483648", '/', "i:-1", "i:-2147483648"},
        {"i:-2147483648", '%', "i:-1", "i:0"},
        {"i:-2147483648", '/', "l:-1", "l:2147483648"},
        {"l:-9223372036854775808", '/', "l:-1", "l:-9223372036854775808"},
        {"l:-9223372036854775808", '/', "i:-1", "l:-9223372036854775808"},
        {"l:-9223372036854775808", '%', "l:-1", "l:0"},
        {"l:-9223372036854775808", '%', "i:-1", "l:0"},
        // wrap-around
        {"i:2147483647", '+', "i:1", "i:-2147483648"},
        {"i:-2147483648", '-', "i:1", "i:2147483647"},
        {"i:65536", '*', "i:65536", "i:0"},
        {"i:2147483647", '*', "l:2", "l:4294967294"},
        {"i:-3", '*', "l:2", "l:-6"},
        {"l:9223372036854775807", '+', "l:1", "l:-9223372036854775808"},
        {"l:9223372036854775807", '*', "l:2", "l:-2"},
        {"i:1", '+', "l:4294967297", "i:2"},
        // modulo of numbers
        {"n:5.5", '%', "n:2", "n:1.5"},
        {"n:-5.5", '%', "n:2", "n:-1.5"},
        {"n:5", '%', "n:0", "n:nan" + MOD0},
        {"n:5", '%', "n:-0", "n:nan" + MOD0},
        {"n:5", '%', "n:nan", "n:nan"},
        // bool keeps its kind; undefined cannot be printed
        {"b:1", '+', "n:1", "b:2"},
        {"u", '+', "n:1", "u" + UU + Inv("+=", "", 5, "1", 0)},
        {"a", '+', "n:1", "a" + Inv("+=", ARRAY_TEXT, 2, "1", 0)},
    };
    for (const BinaryCase& c : cases) {
        EXPECT_EQ(RunBinary(c.op, c.left, c.right), c.expect) << c.left << " " << c.op << " " << c.right;
    }
}

TEST_F(ValueOperators, ResultMayBeAnOperand) {
    Val x("s:ab"), y("s:cd");
    ScriptValue_Add(&x, &x, &y);
    EXPECT_EQ(x.Show(), "s:abcd");
    ScriptValue_Add(&y, &x, &y);
    EXPECT_EQ(y.Show(), "s:abcdcd");
    ScriptValue_Add(&x, &x, &x);
    EXPECT_EQ(x.Show(), "s:abcdabcd");

    // An array operand: the result shares the array and the operand still owns it.
    Val a("a"), r("n:0");
    ScriptValue_Add(&r, &a, &y);
    EXPECT_EQ(r.Show(), "a");
    EXPECT_EQ(r.v.arr, a.v.arr);
    EXPECT_EQ(a.v.arr->refCount, 2);
    EXPECT_EQ(a.v.arr->owner, &a.v);
    EXPECT_EQ(TakeErrors(), Inv("+=", ARRAY_TEXT, 2, "abcdcd", 1));
}

// ---- Forms with a primitive operand ----------------------------------------------------------

struct PrimitiveCase {
    const char* name;
    void (*run)(ScriptValue* result, ScriptValue* operand);
    const char* operand;
    std::string expect;
};

TEST_F(ValueOperators, BinaryFormsWithAPrimitive) {
    const PrimitiveCase cases[] = {
        {"i:4 + int 3", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddValueInt(r, v, 3); }, "i:4", "i:7"},
        {"i:4 + 0.5", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddValueReal(r, v, 0.5); }, "i:4", "n:4.5"},
        {"n:1 + 0.25f", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddValueFloat(r, v, 0.25f); }, "n:1", "n:1.25"},
        {"i:4 + int64", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddValueInt64(r, v, 0x100000005); }, "i:4", "i:9"},
        {"l:3 + int64", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddValueInt64(r, v, 5); }, "l:3", "l:8"},
        {"int 3 + i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddIntValue(r, 3, v); }, "i:4", "n:7"},
        {"0.5 + s:2", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddRealValue(r, 0.5, v); }, "s:2", "n:2.5"},
        {"0.5f + i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddFloatValue(r, 0.5f, v); }, "i:4", "n:4.5"},
        {"int64 5 + i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddInt64Value(r, 5, v); }, "i:4", "l:9"},
        {"int64 5 + n:0.5", [](ScriptValue* r, ScriptValue* v) { ScriptValue_AddInt64Value(r, 5, v); }, "n:0.5", "n:5.5"},
        {"i:4 - int 3", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubValueInt(r, v, 3); }, "i:4", "n:1"},
        {"l:3 - 0.5", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubValueReal(r, v, 0.5); }, "l:3", "n:2.5"},
        {"i:4 - int64 1", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubValueInt64(r, v, 1); }, "i:4", "i:3"},
        {"int 10 - i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubIntValue(r, 10, v); }, "i:4", "n:6"},
        {"0.5 - s:2", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubRealValue(r, 0.5, v); }, "s:2", "n:-1.5"},
        {"int64 10 - i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_SubInt64Value(r, 10, v); }, "i:4", "l:6"},
        {"i:4 * int 3", [](ScriptValue* r, ScriptValue* v) { ScriptValue_MulValueInt(r, v, 3); }, "i:4", "n:12"},
        {"b:1 * 2.5", [](ScriptValue* r, ScriptValue* v) { ScriptValue_MulValueReal(r, v, 2.5); }, "b:1", "b:2.5"},
        {"i:4 * int64 3", [](ScriptValue* r, ScriptValue* v) { ScriptValue_MulValueInt64(r, v, 3); }, "i:4", "l:12"},
        {"int 3 * s:ab", [](ScriptValue* r, ScriptValue* v) { ScriptValue_MulIntValue(r, 3, v); }, "s:ab", "s:ababab"},
        {"2.0 * i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_MulRealValue(r, 2.0, v); }, "i:4", "n:8"},
        {"i:4 / 8.0", [](ScriptValue* r, ScriptValue* v) { ScriptValue_DivValueReal(r, v, 8.0); }, "i:4", "n:0.5"},
        {"1.0 / i:4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_DivRealValue(r, 1.0, v); }, "i:4", "n:0.25"},
        {"i:7 mod int 4", [](ScriptValue* r, ScriptValue* v) { ScriptValue_ModValueInt(r, v, 4); }, "i:7", "n:3"},
        {"i:7 mod int 0", [](ScriptValue* r, ScriptValue* v) { ScriptValue_ModValueInt(r, v, 0); }, "i:7", "n:nan" + MOD0},
    };
    for (const PrimitiveCase& c : cases) {
        Val operand(c.operand), result("s:old");
        c.run(&result, &operand);
        EXPECT_EQ(result.Show() + TakeErrors(), c.expect) << c.name;
        EXPECT_EQ(operand.Show(), Val(c.operand).Show()) << c.name;
    }
}

struct InPlaceCase {
    const char* name;
    void (*run)(ScriptValue* left);
    const char* left;
    std::string expect;
};

TEST_F(ValueOperators, CompoundFormsWithAPrimitive) {
    const InPlaceCase cases[] = {
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 2); }, "n:1.5", "n:3.5"},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 2); }, "b:1", "b:3"},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 1); }, "i:2147483647", "i:-2147483648"},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, -4); }, "l:3", "l:-1"},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 2); }, "s:2", "s:2" + NS},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 2); }, "u", "u" + UU + Inv("+=", "", 5, "2", 0)},
        {"+= int", [](ScriptValue* v) { ScriptValue_AddAssignInt(v, 2); }, "a", "a" + Inv("+=", ARRAY_TEXT, 2, "2", 0)},
        {"+= real", [](ScriptValue* v) { ScriptValue_AddAssignReal(v, 0.5); }, "n:1", "n:1.5"},
        {"+= real", [](ScriptValue* v) { ScriptValue_AddAssignReal(v, 0.5); }, "i:4", "n:4.5"},
        {"+= real", [](ScriptValue* v) { ScriptValue_AddAssignReal(v, 0.5); }, "l:3", "n:3.5"},
        {"+= real", [](ScriptValue* v) { ScriptValue_AddAssignReal(v, 0.5); }, "s:2", "s:2" + NS},
        {"+= real", [](ScriptValue* v) { ScriptValue_AddAssignReal(v, 0.5); }, "p:10", "p:10" + Inv("+=", "0x10", 3, "0.50", 0)},
        {"+= int64", [](ScriptValue* v) { ScriptValue_AddAssignInt64(v, 2); }, "n:1", "n:3"},
        {"+= int64", [](ScriptValue* v) { ScriptValue_AddAssignInt64(v, 0x100000001); }, "i:4", "i:5"},
        {"+= int64", [](ScriptValue* v) { ScriptValue_AddAssignInt64(v, 1); }, "l:9223372036854775807", "l:-9223372036854775808"},
        {"+= int64", [](ScriptValue* v) { ScriptValue_AddAssignInt64(v, 2); }, "s:2", "s:2" + NS},
        {"+= int64", [](ScriptValue* v) { ScriptValue_AddAssignInt64(v, 7); }, "a", "a" + Inv("+=", ARRAY_TEXT, 2, "7", 10)},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "2.5"); }, "n:1", "n:3.5"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "2.5"); }, "i:4", "i:6"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "x"); }, "l:3", "l:3 !unable to convert string \"x\" to int64"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "1"); }, "b:1", "b:2"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "b"); }, "s:a", "s:ab"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "b"); }, "s0", "s:b"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, nullptr); }, "s:a", "s:a"},
        {"+= text", [](ScriptValue* v) { ScriptValue_AddAssignText(v, "x"); }, "a", "a" + Inv("+=", ARRAY_TEXT, 2, "x", 1)},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, 2); }, "n:5.7", "n:7"},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, 0); }, "n:-1.5", "n:-1"},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, 2); }, "b:1", "b:3"},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, 1); }, "i:4", "i:5"},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, -1); }, "l:4294967296", "l:-1"},
        {"|= int", [](ScriptValue* v) { ScriptValue_OrAssignInt(v, 1); }, "s:2", "s:2" + Inv("|=", "2", 1, "1", 0)},
        {"|= int64", [](ScriptValue* v) { ScriptValue_OrAssignInt64(v, 0x100000000); }, "n:1", "n:4294967297"},
        {"|= int64", [](ScriptValue* v) { ScriptValue_OrAssignInt64(v, 0x100000002); }, "i:1", "i:3"},
        {"|= int64", [](ScriptValue* v) { ScriptValue_OrAssignInt64(v, 6); }, "l:1", "l:7"},
        {"|= int64", [](ScriptValue* v) { ScriptValue_OrAssignInt64(v, 1); }, "s:x", "s:x" + Inv("|=", "x", 1, "1", 10)},
    };
    for (const InPlaceCase& c : cases) {
        Val left(c.left);
        c.run(&left);
        EXPECT_EQ(left.Show() + TakeErrors(), c.expect) << c.left << " " << c.name;
    }
}

// ---- Postfix ++ and -- -----------------------------------------------------------------------

TEST_F(ValueOperators, PostfixStepsAfterCopyingTheOldValue) {
    struct Case {
        const char* operand;
        bool increment;
        const char* after;
        const char* old;
        std::string errors;
    };
    const Case cases[] = {
        {"n:1.5", true, "n:2.5", "n:1.5", ""},
        {"n:1.5", false, "n:0.5", "n:1.5", ""},
        {"b:1", true, "b:2", "b:1", ""},
        {"i:2147483647", true, "i:-2147483648", "i:2147483647", ""},
        {"i:-2147483648", false, "i:2147483647", "i:-2147483648", ""},
        {"l:-9223372036854775808", false, "l:9223372036854775807", "l:-9223372036854775808", ""},
        {"l:41", true, "l:42", "l:41", ""},
        {"s:4", true, "n:5", "s:4", ""},
        {"s:4", false, "n:3", "s:4", ""},
        {"s:four", true, "n:1", "s:four", " !unable to convert string \"four\" to number"},
        {"p:10", false, "p:10", "p:10", Inv("--", "0x10", 3, "0x10", 3)},
        {"a", true, "a", "a", Inv("++", ARRAY_TEXT, 2, ARRAY_TEXT, 2)},
        {"u", true, "u", "u", UU + UU + Inv("++", "", 5, "", 5)},
    };
    for (const Case& c : cases) {
        Val operand(c.operand), result("s:old");
        ScriptValue* returned = c.increment ? ScriptValue_PostIncrement(&operand, &result)
                                            : ScriptValue_PostDecrement(&operand, &result);
        EXPECT_EQ(returned, &operand.v);
        EXPECT_EQ(operand.Show(), c.after) << c.operand;
        EXPECT_EQ(result.Show(), c.old) << c.operand;
        EXPECT_EQ(TakeErrors(), c.errors) << c.operand;
    }
}

// ---- Suppressed errors ------------------------------------------------------------------------

TEST_F(ValueOperators, SuppressedErrorsLetTheOperationGoOn) {
    g_ErrorSuppress = true;
    const BinaryCase cases[] = {
        {"u", '+', "n:1", "u"},
        {"a", '*', "n:2", "a"},
        {"s:a", '+', "n:1", "s:a"},
        {"n:5", '%', "n:0", "n:nan"},
        {"i:5", '/', "i:0", "i:5"},
        {"l:5", '%', "l:0", "l:5"},
        {"n:1", '+', "s:word", "n:1"},
        {"n:2", '*', "u", "n:0"},
    };
    for (const BinaryCase& c : cases) {
        g_ErrorSuppressed = false;
        EXPECT_EQ(RunBinary(c.op, c.left, c.right), c.expect) << c.left << " " << c.op << " " << c.right;
        EXPECT_TRUE(g_ErrorSuppressed) << c.left << " " << c.op << " " << c.right;
    }
}

// ---- Text ---------------------------------------------------------------------------------------

TEST(StringConcat, JoinsOrCopies) {
    EXPECT_EQ(String_Concat(nullptr, nullptr), nullptr);
    const char* a = "ab";
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    const Case cases[] = {{a, nullptr, "ab"}, {nullptr, a, "ab"}, {a, "cd", "abcd"}, {"", "", ""}};
    for (const Case& c : cases) {
        char* joined = String_Concat(c.first, c.second);
        ASSERT_NE(joined, nullptr);
        EXPECT_STREQ(joined, c.joined);
        EXPECT_NE(joined, a);  // always a block of its own
        MemoryManager_Free(joined);
    }
}

}  // namespace
