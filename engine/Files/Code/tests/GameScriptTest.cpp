// Small scripts translated the way the game's code is written, run through the engine.
#include <gtest/gtest.h>

// The C library's abs, floor and random are in scope, as they are in any game file that
// includes a standard header; game code must still reach the built-ins.
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "GameBuiltins.h"
#include "GameNames.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Function/MathFunctions.h"

namespace {

// A built-in of the test's own: doubles its argument.
void F_TestDouble(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 2 * ScriptValue_AsReal(&args[0]));
}

}  // namespace

namespace tsl::game {

TSL_VAR(hp, maxHp, hits, total, trail, x, speed, caught);

const Builtin test_double{"test_double"};

// function Twice(n) { return test_double(n); }
TSL_SCRIPT(Twice, n) {
    TSL_LINE(0); return test_double(n);
}

// function Hurt(amount) {
//     with (objEnemy) { hp -= amount; global.total += 1; }
//     return Twice(amount) + 1;
// }
TSL_SCRIPT(Hurt, amount) {
    TSL_WITH(worldtest::OBJ_ENEMY) {
        hp -= amount;
        global[total] += 1;
    }
    return Twice(amount) + 1;
}

// function Trail() { var s = debug_get_callstack(); return s; }
TSL_SCRIPT(Trail) {
    TSL_LINE(0); Value s = debug_get_callstack();
    TSL_LINE(1); return s;
}

// function ReadOther(target) { return target.hp; }
TSL_SCRIPT(ReadOther, target) { return Inst(target)[hp]; }

// function SetOther(target, value) { target.hp = value; }
TSL_SCRIPT(SetOther, target, value) {
    Inst(target)[hp] = value;
    return none;
}

// function Fill(n) { var a = 0; for (var i = 0; i < n; i++) a[i] = i * 2; return a; }
TSL_SCRIPT(Fill, n) {
    Value a = 0;
    for (Value i = 0; i < n; i++) a[i] = i * 2;
    return a;
}

// function Spawned() {
//     hp = maxHp; x += 1;
//     if (hp <= 0) hp = 1;
//     speed = 0.5 + random(1.5);
//     return [abs(-3), floor(2.7), sign(-x)];
// }
TSL_SCRIPT(Spawned) {
    hp = maxHp;
    x += 1;
    if (hp <= 0) hp = 1;
    speed = 0.5 + random(1.5);
    Value a = 0;
    a[0] = abs(-3);
    a[1] = floor(2.7);
    a[2] = sign(-x);
    return a;
}

// function Boom(what) { throw what; }
TSL_SCRIPT(Boom, what) {
    Throw(what);
}

// function Careful() { try { Boom("inner"); } catch (e) { caught = e; } return 1; }
TSL_SCRIPT(Careful) {
    try {
        Boom("inner");
    } catch (const ScriptException& e) {
        caught = e.value;
    }
    return 1;
}

// A body that fails the C++ way.
TSL_SCRIPT(Broken) { throw std::runtime_error("out of order"); }

// Step event of objSlime:   trail = Trail();  hits += 1;
TSL_EVENT(objSlime, Step, 0) {
    TSL_LINE(4); trail = Trail();
    TSL_LINE(5); hits += 1;
}

// Other event 10 of objSlime: throw "boom";
TSL_EVENT(objSlime, Other, 10) {
    TSL_LINE(2); Throw("boom");
}

}  // namespace tsl::game

namespace {

using namespace tsl;

class GameScript : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        InitCallstackFunctions();
        InitMathFunctions();
        Builtin_Register("test_double", F_TestDouble, 1);
        ASSERT_TRUE(codetest::LinkCode());
    }

    // Runs a script as the engine does, with self and other the given instance.
    Value Run(const Script& script, CInstance* self, std::initializer_list<Value> args) {
        std::vector<Value> values(args);
        std::vector<ScriptValue*> pointers;
        for (Value& v : values) pointers.push_back(v.Raw());
        Value result;
        Script_CallByIndex(self, self, result.Raw(), static_cast<int32_t>(pointers.size()),
                           script.Id() - 100000, pointers.data());
        return result;
    }
    // Runs an event body as its code record would.
    static void RunEvent(const char* name, CInstance* self) {
        CCode code(codetest::CodeIndex(name), 0);
        ASSERT_NE(code.compiled, nullptr) << name;
        Value result;
        Code_Execute(self, self, &code, result.Raw(), 0);
    }

    static std::string Text(const Value& v) { return v.Text() ? v.Text() : "(no text)"; }

    // A variable of an instance, as game code reaches it through self.
    static VarRef Field(CInstance* i, const Var& v) { return Scope(&i)[v]; }
};

TEST_F(GameScript, LiteralsKeepTheirKindAndOperatorsFollowTheLanguage) {
    struct Case {
        Value got;
        uint32_t kind;
        double real;
    };
    const Case cases[] = {
        {Value(7) / Value(2), VALUE_INT32, 3},      // int32 division truncates
        {Value(7) / Value(2.0), VALUE_REAL, 3.5},   // a number makes a number
        {Value(true) + 1, VALUE_BOOL, 2},           // a bool keeps its kind
        {Value(3) * Value(-1), VALUE_INT32, -3},
        {-Value(2.5), VALUE_REAL, -2.5},
        {div(Value(7.5), Value(2)), VALUE_REAL, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.Kind(), c.kind);
        EXPECT_EQ(c.got.Real(), c.real);
    }
    EXPECT_EQ(Text(Value(3) * Value("ab")), "ababab");
    EXPECT_TRUE(Value(0.1) + Value(0.2) == Value(0.3));  // the comparison epsilon
    EXPECT_FALSE(static_cast<bool>(Value(0.5)));           // truth is > 0.5
    EXPECT_TRUE(static_cast<bool>(Value(0.6)));
}

// A literal on either side compares as the value it makes would: int literals are int32,
// double literals numbers, within the epsilon and in single precision against an int32.
TEST_F(GameScript, LiteralComparisonsFollowTheValueRules) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const Value lefts[] = {0.0, -0.0, 3.0, 3.0000001, 16777217.0, 1e39, -1e39, nan, inf, -inf, 0.1 + 0.2,
                           Value(3), Value(true), Value(false), Value(int64_t{3}), Value("3"), Value("x"), Value()};
    // Every comparison both ways, then the errors they raised.
    const auto all = [this](const auto& l, const auto& r) {
        std::string outcome;
        for (bool b : {l == r, l != r, l < r, l <= r, l > r, l >= r, r == l, r < l, r >= l}) outcome += b ? '1' : '0';
        return outcome + TakeErrors();
    };
    for (const Value& l : lefts) {
        for (int i : {0, 3, -3, 16777216, 2147483647}) {
            SCOPED_TRACE(testing::Message() << valuetest::Show(l.Raw()) << " against int " << i);
            EXPECT_EQ(all(l, i), all(l, Value(i)));
        }
        for (double d : {0.0, 0.3, 3.0, 3.0000001, 16777216.0, 1e39, inf, nan}) {
            SCOPED_TRACE(testing::Message() << valuetest::Show(l.Raw()) << " against double " << d);
            EXPECT_EQ(all(l, d), all(l, Value(d)));
        }
    }
    // The rules themselves: single precision against an int32, the epsilon between numbers.
    EXPECT_TRUE(Value(16777217.0) == 16777216);
    EXPECT_FALSE(Value(16777217.0) == 16777216.0);
    EXPECT_TRUE(Value(0.1 + 0.2) == 0.3);
    EXPECT_TRUE(Value(inf) == inf);
    EXPECT_TRUE(Value(nan) > 0);  // a NaN difference orders after
    EXPECT_TRUE(0 > Value(nan));
}

// hp op= v reads the variable, applies the operator's rules (kinds, repetition, errors) and
// writes the result back; a refused operation writes back what was read.
TEST_F(GameScript, CompoundAssignmentsOnVariablesFollowTheOperators) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    struct Case {
        const char* what;
        Value start;
        char op;
        Value operand;
        const char* result;  // kind and value, as valuetest::Show writes them
        const char* error;
    };
    const Case cases[] = {
        {"int32 + int32", 2, '+', 3, "i:5", ""},
        {"int32 + number", 2, '+', 0.5, "n:2.5", ""},
        {"number - int32", 2.5, '-', 1, "n:1.5", ""},
        {"bool + number keeps bool", true, '+', 1.0, "b:2", ""},
        {"int32 * string repeats", 2, '*', "ab", "s:abab", ""},
        {"string + string joins", "a", '+', "b", "s:ab", ""},
        {"string + number", "a", '+', 1, "s:a", " !unable to add a number to string"},
        {"int32 / int32 zero", 7, '/', 0, "i:7", " !Divide by zero"},
        {"number / int32", 7.0, '/', 2, "n:3.5", ""},
    };
    Frame frame("test", rock, rock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::hp = c.start;
        switch (c.op) {
            case '+': game::hp += c.operand; break;
            case '-': game::hp -= c.operand; break;
            case '*': game::hp *= c.operand; break;
            default: game::hp /= c.operand; break;
        }
        const Value got = Field(rock, game::hp);
        EXPECT_EQ(valuetest::Show(got.Raw()), c.result);
        EXPECT_EQ(TakeErrors(), c.error);
    }
}

TEST_F(GameScript, AWithBlockVisitsTheObjectsInstancesAndCallsScriptsAndBuiltins) {
    CInstance* a = Spawn(worldtest::OBJ_ENEMY, 100001);
    CInstance* b = Spawn(worldtest::OBJ_SLIME, 100002);  // a child of objEnemy
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    for (CInstance* i : {a, b, rock}) Field(i, game::hp) = 10;
    global[game::total] = 0;

    Value result = Run(game::Hurt, rock, {3});

    EXPECT_EQ(result.Real(), 7);  // test_double(3) + 1
    EXPECT_EQ(Value(Field(a, game::hp)).Real(), 7);
    EXPECT_EQ(Value(Field(b, game::hp)).Real(), 7);
    EXPECT_EQ(Value(Field(rock, game::hp)).Real(), 10);  // self was restored after the with-block
    EXPECT_EQ(Value(global[game::total]).Real(), 2);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GameScript, BareNamesAreSelfsVariablesAndBuiltinsWinOverTheCLibrary) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    Field(rock, game::maxHp) = 12;
    Field(rock, game::x) = 4;
    Value marks = Run(game::Spawned, rock, {});

    EXPECT_EQ(Value(Field(rock, game::hp)).Real(), 12);
    EXPECT_EQ(Value(Field(rock, game::x)).Real(), 5);
    const double speed = Value(Field(rock, game::speed)).Real();
    EXPECT_GE(speed, 0.5);
    EXPECT_LT(speed, 2.0);
    ASSERT_EQ(marks.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Value(marks[0]).Real(), 3);
    EXPECT_EQ(Value(marks[1]).Real(), 2);
    EXPECT_EQ(Value(marks[2]).Real(), -1);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GameScript, TargetsAreReadAndWrittenAndAMissingOneIsReported) {
    CInstance* enemy = Spawn(worldtest::OBJ_ENEMY, 100001);
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    Run(game::SetOther, rock, {100001, 5});
    EXPECT_EQ(Value(Field(enemy, game::hp)).Real(), 5);
    EXPECT_EQ(Run(game::ReadOther, rock, {100001}).Real(), 5);
    EXPECT_EQ(TakeErrors(), "");

    Run(game::ReadOther, rock, {worldtest::OBJ_SLIME});
    EXPECT_EQ(TakeErrors(), " !Unable to find any instance for object index '1' name 'objSlime'");
}

TEST_F(GameScript, TheCallStackNamesScriptsAndEventsWithTheirLines) {
    CInstance* slime = Spawn(worldtest::OBJ_SLIME, 100004);
    Field(slime, game::hits) = 0;  // as its Create event would
    RunEvent("tsl_Object_objSlime_Step_0", slime);

    Value trailValue = Field(slime, game::trail);
    ASSERT_EQ(trailValue.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Text(trailValue[0]), "tsl_Script_Trail:1");
    EXPECT_EQ(Text(trailValue[1]), "tsl_Object_objSlime_Step_0:5");
    EXPECT_EQ(Value(trailValue[2]).Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Value(Field(slime, game::hits)).Real(), 1);
    EXPECT_EQ(g_CallstackHead, nullptr);  // every record unlinked again
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GameScript, ArraysInLocalsGrowAndCopyOnWrite) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    Value a = Run(game::Fill, rock, {4});
    ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Value(a[3]).Real(), 6);

    Value b = a;
    b[0] = 99;  // b is not the owner: it gets its own copy
    EXPECT_EQ(Value(a[0]).Real(), 0);
    EXPECT_EQ(Value(b[0]).Real(), 99);
}

TEST_F(GameScript, AThrowReachesTheCallingScriptsCatchAndUnwindsTheFramesItLeaves) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    EXPECT_EQ(Run(game::Careful, rock, {}).Real(), 1);
    EXPECT_EQ(Text(Field(rock, game::caught)), "inner");
    EXPECT_EQ(g_CallstackHead, nullptr);
    EXPECT_EQ(CurrentFrame(), nullptr);
    EXPECT_EQ(TakeErrors(), "");
}

// A throw nothing catches never leaves game code: the runtime reports it as fatal.
TEST_F(GameScript, AnExceptionThatNothingCatchesIsReportedWhereGameCodeReturnsToTheEngine) {
    CInstance* slime = Spawn(worldtest::OBJ_SLIME, 100004);
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* report;
    };
    const Case cases[] = {
        {"event", [&] { RunEvent("tsl_Object_objSlime_Other_10", slime); },
         " !Unable to find a handler for exception boom\nNO CALLSTACK\n"},
        {"script", [&] { Run(game::Boom, slime, {"bang"}); }, " !Unable to find a handler for exception bang\nNO CALLSTACK\n"},
        {"C++ exception", [&] { Run(game::Broken, slime, {}); },
         " !Unable to find a handler for exception out of order\nNO CALLSTACK\n"},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(TakeErrors(), c.report) << c.what;
        EXPECT_EQ(g_CallstackHead, nullptr) << c.what;
        EXPECT_EQ(CurrentFrame(), nullptr) << c.what;
    }
}

}  // namespace
