// The example of docs/ARCHITECTURE.md ("Game code"), word for word: two of the game's
// interpolation helpers, compiled and checked against the results their Part gives.
#include <gtest/gtest.h>

#include "GameBuiltins.h"
#include "GameNames.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Function/MathFunctions.h"

// ---- example ----
namespace tsl::game {

// Steps a value toward a target by at most amount.
// function Approach(value, target, amount) {
//     if (value < target) return min(value + amount, target);
//     return max(value - amount, target);
// }
TSL_SCRIPT(Approach, value, target, amount) {
    if (value < target) return min(value + amount, target);
    return max(value - amount, target);
}

// Wraps a value into the half-open range between a and b.
// function Wrap(value, a, b) {
//     var lo = min(a, b), hi = max(a, b), span = hi - lo;
//     return ((value - lo) - floor((value - lo) / span) * span) + lo;
// }
TSL_SCRIPT(Wrap, value, a, b) {
    Value lo = min(a, b), hi = max(a, b), span = hi - lo;
    return ((value - lo) - floor((value - lo) / span) * span) + lo;
}

}  // namespace tsl::game
// ---- end of example ----

namespace {

class GameScriptExample : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        InitCallstackFunctions();
        InitMathFunctions();
        Builtin_Register("test_double", [](ScriptValue* r, CInstance*, CInstance*, int32_t, ScriptValue*) {
            ScriptValue_SetReal(r, 0);
        }, 1);
        ASSERT_TRUE(codetest::LinkCode());
    }
};

TEST_F(GameScriptExample, ApproachAndWrapGiveThePartsResults) {
    struct Case {
        const tsl::Script& script;
        tsl::Value a, b, c;
        double result;
    };
    // The helpers work on the runtime's numbers (doubles), as the game passes them.
    const Case cases[] = {
        {tsl::game::Approach, 10.0, 10.0, 3.0, 10}, {tsl::game::Approach, 9.0, 10.0, 3.0, 10},
        {tsl::game::Approach, 10.0, 0.0, 4.0, 6},   {tsl::game::Approach, 5.0, 10.0, -2.0, 3},
        {tsl::game::Wrap, 5.0, 0.0, 5.0, 0},        {tsl::game::Wrap, -1.0, 0.0, 5.0, 4},
        {tsl::game::Wrap, 7.5, 5.0, 0.0, 2.5},
    };
    for (const Case& c : cases) {
        tsl::Value result = c.script(c.a, c.b, c.c);
        EXPECT_EQ(result.Real(), c.result) << c.script.Name() << "(" << c.a.Real() << ", " << c.b.Real() << ", "
                                           << c.c.Real() << ")";
    }
    EXPECT_EQ(TakeErrors(), "");
}

}  // namespace
