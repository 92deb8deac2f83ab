// The object-runtime example of docs/ARCHITECTURE.md ("Game code"), word for word, and the
// facade calls it rests on.
#include <gtest/gtest.h>

#include <string>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Script/JSException.h"
#include "engine/Files/Script/JSObject.h"

// ---- example ----
namespace tsl::game {

TSL_VAR(hp, maxHp);

// Heals the struct it is called on, up to its maximum.
// function Heal(amount) {
//     self.hp = self.hp + amount;
//     if (self.hp > self.maxHp) self.hp = self.maxHp;
//     return self.hp;
// }
TSL_SCRIPT(Heal, amount) {
    self[hp] = self[hp] + amount;
    if (self[hp] > self[maxHp]) self[hp] = self[maxHp];
    return self[hp];
}

// function MakeHealth(amount) {
//     var health = { hp: 1, maxHp: amount, heal: Heal };
//     health.heal(3);
//     try {
//         health.hp.heal(1);
//     } catch (e) {
//         health.failed = e.message;
//     }
//     return [health, health.hp];
// }
TSL_SCRIPT(MakeHealth, amount) {
    Value health = Struct("hp", 1, "maxHp", amount, "heal", Method(Heal));
    Member(health, "heal")(3);
    try {
        Member(Member(health, "hp"), "heal")(1);
    } catch (const ScriptException& e) {
        Member(health, "failed") = Member(e.value, "message");
    }
    return ArrayOf(health, Member(health, "hp"));
}

}  // namespace tsl::game
// ---- end of example ----

namespace tsl::game {

// function ConstructNumber() { return new 5(); }
TSL_SCRIPT(ConstructNumber) { return New(Value(5)); }

// function Explode() { throw "boom"; }
TSL_SCRIPT(Explode) { Throw("boom"); }

// function CatchExplosion() { var o = { explode: Explode }; try { o.explode(); } catch (e) { return e; } }
TSL_SCRIPT(CatchExplosion) {
    Value o = Struct("explode", Method(Explode));
    try {
        Member(o, "explode")();
    } catch (const ScriptException& e) {
        return e.value;
    }
    return none;
}

}  // namespace tsl::game

namespace {

std::vector<std::string> g_errors;

class GameObjects : public testing::Test {
protected:
    void SetUp() override {
        gcEnabled = true;
        GC_Reset();
        Builtin_Shutdown();
        Script_Reset();
        g_InstanceSlotCount = 0;
        g_GlobalVariableCount = 0;
        ASSERT_TRUE(tsl::LinkGame());
        GlobalObject_Create(0);
        JS_Runtime_Start();
        g_errors.clear();
        previous = Error_SetReportHandler([](const char* m) { g_errors.emplace_back(m); });
    }
    void TearDown() override {
        Error_SetReportHandler(previous);
        JS_Runtime_Stop();
        g_ContextStack.count = 0;
        GC_Shutdown();
        GC_Reset();
        ZQObjectBase_FreePool();
        Script_Reset();
        EXPECT_EQ(g_ObjectTable.count, 0);
        gcEnabled = false;
    }

    tsl::Value Call(const tsl::Script& script, const tsl::Value& argument) {
        tsl::Value result;
        ScriptValue* args[] = {const_cast<ScriptValue*>(argument.Raw())};
        Script_Get(Script_Find(script.Name()))->compiled->function(nullptr, nullptr, result.Raw(), 1, args);
        return result;
    }

    ErrorReportHandler previous = nullptr;
};

TEST_F(GameObjects, TheExampleHealsUpToTheMaximumAndCatchesTheTypeError) {
    using tsl::Member;
    const struct {
        double maxHp;
        double healed;
    } cases[] = {{10, 4}, {2, 2}};
    for (const auto& c : cases) {
        tsl::Value made = Call(tsl::game::MakeHealth, tsl::Value(c.maxHp));
        ASSERT_EQ(made.Kind(), uint32_t(VALUE_ARRAY));
        tsl::Value health = made[0];
        EXPECT_EQ(tsl::Value(made[1]).Real(), c.healed);
        EXPECT_EQ(tsl::Value(Member(health, "hp")).Real(), c.healed);
        EXPECT_STREQ(tsl::Value(Member(health, "failed")).Text(), "Trying to call something that isn't a function");
    }
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
}

TEST_F(GameObjects, NewTypeOfAndInstanceOf) {
    using namespace tsl;
    Value heal = Method(game::Heal);
    Value made = New(heal, 0);
    EXPECT_STREQ(TypeOf(made).Text(), "object");
    EXPECT_STREQ(TypeOf(heal).Text(), "function");
    EXPECT_TRUE(static_cast<bool>(InstanceOf(made, heal)));
    EXPECT_FALSE(static_cast<bool>(InstanceOf(New(game::Heal, 0), heal))) << "another function, another prototype";
    EXPECT_FALSE(static_cast<bool>(InstanceOf(Value(1), heal)));
    EXPECT_STREQ(TypeOf(ArrayOf()).Text(), "[[unknown]]");
}

TEST_F(GameObjects, RuntimeErrorsArriveAsScriptExceptions) {
    using namespace tsl;
    std::string message;
    try {
        New(Value(5));
    } catch (const ScriptException& e) {
        message = Value(Member(e.value, "message")).Text();
    }
    EXPECT_EQ(message, "Trying to construct something which isn't an object");
    EXPECT_FALSE(g_JSException.pending);
    EXPECT_EQ(g_JSException.catchers, 0);
}

TEST_F(GameObjects, AThrowInAMethodReachesTheCallersCatch) {
    EXPECT_STREQ(Call(tsl::game::CatchExplosion, tsl::Value()).Text(), "boom");
    EXPECT_TRUE(g_errors.empty()) << (g_errors.empty() ? "" : g_errors[0]);
    EXPECT_FALSE(g_JSException.pending);
    EXPECT_EQ(g_JSException.catchers, 0);
}

TEST_F(GameObjects, ARuntimeErrorNothingCatchesReachesTheErrorReport) {
    Call(tsl::game::ConstructNumber, tsl::Value());
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].rfind("Unable to find a handler for exception ", 0), 0u) << g_errors[0];
    EXPECT_FALSE(g_JSException.pending);
}

}  // namespace
