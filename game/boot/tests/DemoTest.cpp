#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/Harness.h"
#include "game/boot/Game.h"
#include "tools/datafile/Manifest.h"

namespace {

// The demo's data file with the program's own code, as the build makes it: its instances drift
// and stay in the room.
TEST(Demo, InstancesDriftAndWrapAroundTheRoom) {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(WL_SOURCE_DIR "/tools/datafile/demo/manifest.json",
                                                    codetest::CodeList(), image, error))
        << error;
    Game_Register();
    Harness_SetGame(g_GameLink);
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
    ASSERT_NE(CurrentRoom, nullptr);
    ASSERT_EQ(std::string(Harness_ErrorText()), "") << Harness_ConsoleText();
    std::vector<float> startX;
    for (CInstance* i = CurrentRoom->active.first; i; i = i->roomNext) {
        EXPECT_GT(i->speed, 0.4f);
        startX.push_back(i->x);
    }
    EXPECT_EQ(startX.size(), 300u);
    Harness_RunFrames(600);  // long enough for every instance to leave the room at least once
    size_t moved = 0, k = 0;
    for (CInstance* i = CurrentRoom->active.first; i; i = i->roomNext, ++k) {
        moved += i->x != startX[k];
        EXPECT_GE(i->bbox_right, -1) << i->id;
        EXPECT_LE(i->bbox_left, CurrentRoom->width + 1) << i->id;
    }
    EXPECT_EQ(moved, startX.size());
    EXPECT_EQ(Harness_ExitCount(), 0);
    Harness_Stop();
    Harness_SetGame(nullptr);
}

}  // namespace
