// The data file's code entries are bound to the program's compiled bodies by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Run/Harness.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

// What objPlayer's handlers ran.
std::vector<std::string> g_ran;

}  // namespace

namespace tsl::game {

TSL_EVENT(objPlayer, Create, 0) { g_ran.push_back("create"); }
TSL_EVENT(objPlayer, Other, 0) { g_ran.push_back("outside room"); }

// A variable of the game's own, not a built-in one: it needs a slot on every instance.
TSL_VAR(stepsTaken);
TSL_EVENT(objWalker, Create, 0) { stepsTaken = 0; }
TSL_EVENT(objWalker, Step, 0) { stepsTaken += 1; }

}  // namespace tsl::game

namespace {

// A data file with objPlayer (its Create and Outside Room events naming the code entries given)
// and one instance of it.
std::vector<uint8_t> PlayerGame(const std::vector<std::string>& code, int32_t create, int32_t outside) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = "Binding";
    header.roomOrder = {0};
    header.lastInstanceId = 100001;
    datafile::WriteHeader(w, header);
    datafile::ObjectDef player;
    player.name = "objPlayer";
    player.events.resize(8);
    player.events[0] = {{0, create}};
    player.events[7] = {{0, outside}};
    datafile::WriteObjects(w, {player}, header.version);
    datafile::RoomDef room;
    room.name = "rmStart";
    datafile::RoomInstanceDef placed;
    placed.object = 0;
    placed.id = 100001;
    placed.x = 10;
    placed.y = 10;
    room.instances = {placed};
    datafile::WriteRooms(w, {room}, header.version);
    std::vector<datafile::CodeEntryDef> entries;
    for (const std::string& name : code) entries.push_back(datafile::CodeEntryDef{name, {}, 0, 0, -1});
    datafile::WriteCode(w, header.version, entries);
    return w.Finish();
}

class CodeBinding : public testing::Test {
protected:
    void SetUp() override {
        g_ran.clear();
        Harness_SetGame(tsl::RegisterGame());
    }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
    }
    bool Start(const std::vector<std::string>& code, int32_t create, int32_t outside) {
        image_ = PlayerGame(code, create, outside);
        return Harness_Start(image_.data(), image_.size());
    }
    std::vector<uint8_t> image_;
};

TEST_F(CodeBinding, EntriesInAnotherOrderThanTheBodiesRunUnderTheirOwnNames) {
    // The program registers Create before Outside Room; the file lists them the other way round.
    ASSERT_TRUE(Start({"tsl_Object_objPlayer_Other_0", "tsl_Object_objPlayer_Create_0"}, 1, 0))
        << Harness_MessageText();
    EXPECT_EQ(g_ran, std::vector<std::string>{"create"});
}

TEST_F(CodeBinding, AnEntryThatNoBodyAnswersToFailsTheLoad) {
    EXPECT_FALSE(Start({"tsl_Object_objPlayer_Create_0", "tsl_Object_objPlayer_Destroy_0"}, 0, -1));
    ASSERT_NE(g_ErrorLastText, nullptr);
    EXPECT_STREQ(g_ErrorLastText->text, "Error on load\nUnable to find code tsl_Object_objPlayer_Destroy_0\n");
    EXPECT_EQ(Harness_LastExitCode(), 1);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(CodeBinding, TheGamesOwnVariablesKeepTheirValuesOnInstances) {
    image_ = codetest::OneInstanceGame("Walker", "objWalker", "rmWalk");
    ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText();
    Harness_RunFrames(3);
    EXPECT_EQ(tsl::Inst(100001)[tsl::game::stepsTaken].Get().Int32(), 3);
    EXPECT_EQ(std::string(Harness_ErrorText()), "");
}

}  // namespace
