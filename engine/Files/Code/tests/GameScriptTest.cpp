// Small scripts translated the way the game's code is written, run through the engine.
#include <gtest/gtest.h>

#include <string>

#include "GameBuiltins.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Function/MathFunctions.h"

using namespace tsl;

namespace {

TSL_VAR(hp);
TSL_VAR(hits);
TSL_VAR(total);
TSL_VAR(trail);

// A built-in of the test's own: doubles its argument.
void F_TestDouble(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 2 * ScriptValue_AsReal(&args[0]));
}
const Builtin test_double{"test_double"};

}  // namespace

// function Twice(n) { return test_double(n); }
TSL_SCRIPT(Twice) {
    TSL_LINE(0); return test_double(argument[0]);
}

// function Hurt(amount) {
//     with (objEnemy) { hp -= amount; global.total += 1; }
//     return Twice(amount) + 1;
// }
TSL_SCRIPT(Hurt) {
    TSL_LINE(1); TSL_WITH(worldtest::OBJ_ENEMY) {
        TSL_LINE(2); self[hp] -= argument[0];
        TSL_LINE(3); global[total] += 1;
    }
    TSL_LINE(5); return Twice(argument[0]) + 1;
}

// function Trail() { var s = debug_get_callstack(); return s; }
TSL_SCRIPT(Trail) {
    TSL_LINE(0); Value s = debug_get_callstack();
    TSL_LINE(1); return s;
}

// function ReadOther(target) { return target.hp; }
TSL_SCRIPT(ReadOther) {
    TSL_LINE(0); return Inst(argument[0])[hp];
}

// function Count(n) { var a = 0; for (var i = 0; i < n; i++) a[i] = i * 2; return a; }
TSL_SCRIPT(Fill) {
    TSL_LINE(0); Value a = 0;
    TSL_LINE(1); for (Value i = 0; i < argument[0]; i++) a[i] = i * 2;
    TSL_LINE(2); return a;
}

// Step event of objSlime:   trail = Trail();  hits += 1;
TSL_CODE(SlimeStep, "tsl_Object_objSlime_Step_0") {
    TSL_LINE(4); self[trail] = Trail();
    TSL_LINE(5); self[hits] += 1;
}

namespace {

class GameScript : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        InitCallstackFunctions();
        InitMathFunctions();
        Builtin_Register("test_double", F_TestDouble, 1);
        ASSERT_TRUE(LinkGame());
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

TEST_F(GameScript, AWithBlockVisitsTheObjectsInstancesAndCallsScriptsAndBuiltins) {
    CInstance* a = Spawn(worldtest::OBJ_ENEMY, 100001);
    CInstance* b = Spawn(worldtest::OBJ_SLIME, 100002);  // a child of objEnemy
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    for (CInstance* i : {a, b, rock}) Field(i, hp) = 10;
    global[total] = 0;

    Value result = Run(Hurt, rock, {3});

    EXPECT_EQ(result.Real(), 7);  // test_double(3) + 1
    EXPECT_EQ(Value(Field(a, hp)).Real(), 7);
    EXPECT_EQ(Value(Field(b, hp)).Real(), 7);
    EXPECT_EQ(Value(Field(rock, hp)).Real(), 10);  // self was restored after the with-block
    EXPECT_EQ(Value(global[total]).Real(), 2);
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GameScript, ReadingAVariableOfAMissingInstanceReportsIt) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    Run(ReadOther, rock, {worldtest::OBJ_ENEMY});
    EXPECT_EQ(TakeErrors(), " !Unable to find any instance for object index '0' name 'objEnemy'");
}

TEST_F(GameScript, TheCallStackNamesScriptsAndEventsWithTheirLines) {
    CInstance* slime = Spawn(worldtest::OBJ_SLIME, 100004);
    Field(slime, hits) = 0;  // as its Create event would
    // The event body is registered in the code table; run it as a code record would.
    const int32_t code = [] {
        for (int32_t i = 0; i < g_GameLink->scriptCount; ++i) {
            if (std::string(g_GameLink->scriptTable[i].name) == "tsl_Object_objSlime_Step_0") return i;
        }
        return -1;
    }();
    ASSERT_GE(code, 0);
    g_GameLink->scriptTable[code].event(slime, slime);

    Value trailValue = Field(slime, trail);
    ASSERT_EQ(trailValue.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Text(trailValue[0]), "Trail:1");
    EXPECT_EQ(Text(trailValue[1]), "tsl_Object_objSlime_Step_0:5");
    EXPECT_EQ(Value(trailValue[2]).Kind(), uint32_t(VALUE_REAL));
    EXPECT_EQ(Value(Field(slime, hits)).Real(), 1);
    EXPECT_EQ(g_CallstackHead, nullptr);  // every record unlinked again
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(GameScript, ArraysInLocalsGrowAndCopyOnWrite) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    Value a = Run(Fill, rock, {4});
    ASSERT_EQ(a.Kind(), uint32_t(VALUE_ARRAY));
    EXPECT_EQ(Value(a[3]).Real(), 6);

    Value b = a;
    b[0] = 99;  // b is not the owner: it gets its own copy
    EXPECT_EQ(Value(a[0]).Real(), 0);
    EXPECT_EQ(Value(b[0]).Real(), 99);
}

TEST_F(GameScript, AThrownValueUnwindsTheFramesItLeaves) {
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    try {
        Frame outer("outer", rock, rock);
        Throw("boom");
    } catch (const ScriptException& e) {
        EXPECT_EQ(Text(e.value), "boom");
    }
    EXPECT_EQ(g_CallstackHead, nullptr);
    EXPECT_EQ(CurrentFrame(), nullptr);
}

}  // namespace
