// A second file of the same program: it names a variable and calls a script of the first file
// with no declaration of its own, as any game file may.
#include <gtest/gtest.h>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Function/MathFunctions.h"

namespace tsl::game {

TSL_VAR(hp);

// function Heal(amount) { hp += amount; return Twice(hp); }
TSL_SCRIPT(Heal, amount) {
    hp += amount;
    return Twice(hp);
}

}  // namespace tsl::game

namespace {

class GameScriptOtherFile : public worldtest::World {};

TEST_F(GameScriptOtherFile, SharesVariablesAndScriptsWithTheOtherFiles) {
    InitCallstackFunctions();
    InitMathFunctions();
    Builtin_Register("test_double", [](ScriptValue* r, CInstance*, CInstance*, int32_t, ScriptValue* a) {
        ScriptValue_SetReal(r, 2 * ScriptValue_AsReal(&a[0]));
    }, 1);
    ASSERT_TRUE(codetest::LinkCode());
    CInstance* rock = Spawn(worldtest::OBJ_ROCK, 100003);
    const tsl::Scope self(&rock);
    self[tsl::game::hp] = 1;
    tsl::Value two = 2;
    ScriptValue* args[] = {two.Raw()};
    tsl::Value result;
    Script_CallByIndex(rock, rock, result.Raw(), 1, tsl::game::Heal.Id() - 100000, args);
    EXPECT_EQ(result.Real(), 6);
    EXPECT_EQ(TakeErrors(), "");
}

}  // namespace
