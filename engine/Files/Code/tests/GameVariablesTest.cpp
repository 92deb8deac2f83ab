// The game's own variables live on instances whatever the data file holds: a file without a
// variable chunk still gives every instance a slot for each, so no write is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Run/Harness.h"

namespace {

// What the game's code read, for the test.
tsl::Value g_seen;

}  // namespace

namespace tsl::game {

TSL_VAR(tally, step);

// tally = 5; step = 0.5;
TSL_EVENT(objTally, Create, 0) {
    tally = 5;
    step = 0.5;
}

// tally += step; seen = tally;
TSL_EVENT(objTally, Step, 0) {
    tally += step;
    g_seen = tally;
}

}  // namespace tsl::game

namespace {

TEST(GameVariables, AFileWithoutAVariableChunkKeepsEveryWrite) {
    const std::vector<uint8_t> image = codetest::OneInstanceGame("Tally", "objTally", "rmTally");
    Harness_SetGame(tsl::RegisterGame());
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_MessageText() << Harness_ErrorText();
    EXPECT_EQ(Harness_RunFrames(3), 3);
    EXPECT_EQ(std::string(Harness_ErrorText()), "");
    EXPECT_EQ(g_seen.Kind(), VALUE_REAL);
    EXPECT_EQ(g_seen.Real(), 6.5);
    // Another instance's variable, by id, reads the same slot.
    EXPECT_EQ(tsl::Value(tsl::Inst(tsl::Value(100001))[tsl::game::tally]).Real(), 6.5);
    g_seen = tsl::none;
    Harness_Stop();
    Harness_SetGame(nullptr);
}

}  // namespace
