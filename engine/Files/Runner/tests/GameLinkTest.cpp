#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

void BuiltinAbs(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void BuiltinJump(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
bool GetX(CInstance*, int32_t, ScriptValue*) { return true; }

ScriptValue* ScriptFn(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) { return result; }

}  // namespace

namespace tsl::game {

TSL_SCRIPT(scrWalk) { return none; }
TSL_EVENT(objPlayer, Step, 0) {}
TSL_SCRIPT(scrJump) { return none; }

}  // namespace tsl::game

namespace {

struct Capture {
    static inline std::vector<int> exits;
    static inline std::string out;
    static void Exit(int code) { exits.push_back(code); }
    static void Stdout(const char* text, size_t length) { out.append(text, length); }
};

// A small compiled game: its code bodies, variable and function references.
class GameLinkTest : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        Reset();
        Capture::exits.clear();
        Capture::out.clear();
        FatalExit_SetExitFunction(Capture::Exit);
        Console_SetStdoutSink(Capture::Stdout);
        g_Headless = true;

        BuiltinVar_Shutdown();  // a table of our own names only
        BuiltinVar_Add("x", GetX, nullptr);
        BuiltinVar_Add("y", GetX, nullptr);
        Builtin_Register("abs", BuiltinAbs, 1);
        Builtin_Register("scrJump", BuiltinJump, 0);

        const GameLinkRecord* game = tsl::RegisterGame();
        record_.globalVariableCount = 3;
        record_.instanceVariableCount = 3;
        record_.scriptCount = game->scriptCount;
        record_.scriptTable = game->scriptTable;
        record_.variableRefs = variableRefs_;
        record_.functionRefs = functionRefs_;
    }
    void TearDown() override {
        Reset();
        FatalExit_SetExitFunction(nullptr);
        Console_SetStdoutSink(nullptr);
        g_Headless = false;
    }
    static void Reset() {
        Builtin_Shutdown();
        Script_Reset();
        BuiltinVar_Shutdown();
        g_GameLink = nullptr;
        g_ErrorGameEnding = false;
        g_ErrorOccurred = false;
        if (g_ErrorLastText) ScriptString_Release(g_ErrorLastText);
        g_ErrorLastText = nullptr;
        g_LaunchedFromGame = false;
        g_ExitCode = 0;
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_QuitPosted = false;
    }
    static std::string LastError() { return g_ErrorLastText ? g_ErrorLastText->text : ""; }

    VariableRef score_{"score", 0}, health_{"health", 1}, title_{"title", 2};
    VariableRef x_{"x", -1}, member_{"member", -1}, y_{"y", -1}, counter_{"counter", -1};
    VariableRef* variableRefs_[8] = {&score_, &health_, &title_, &x_, &member_, &y_, &counter_, nullptr};
    FunctionRef abs_{"abs", 0}, jump_{"scrJump", 0}, walk_{"scrWalk", 0};
    FunctionRef* functionRefs_[4] = {&abs_, &jump_, &walk_, nullptr};
    GameLinkRecord record_{};
};

TEST_F(GameLinkTest, BindsScriptsVariablesAndFunctions) {
    ASSERT_TRUE(GameLink_Bind(&record_));
    EXPECT_EQ(g_GameLink, &record_);

    // Scripts are the bodies with a script function, by the name after "tsl_Script_"; their
    // code index is their place among the bodies.
    ASSERT_EQ(Script_Count(), 2);
    struct ScriptCase {
        int32_t index;
        const char* name;
        int32_t codeIndex;
    };
    for (const ScriptCase& c : {ScriptCase{0, "scrWalk", 0}, ScriptCase{1, "scrJump", 2}}) {
        const CScript* script = Script_Get(c.index);
        ASSERT_NE(script, nullptr);
        EXPECT_STREQ(script->name, c.name);
        EXPECT_EQ(script->codeIndex, c.codeIndex);
        EXPECT_EQ(script->compiled, &record_.scriptTable[c.codeIndex]);
    }
    EXPECT_EQ(Script_Find("tsl_Object_objPlayer_Create_0"), -1);

    // The game's own variables keep their slots; other names are built-ins or later slots.
    struct VariableCase {
        const VariableRef* ref;
        int32_t id;
    };
    const VariableCase variables[] = {
        {&score_, 100000}, {&health_, 100001}, {&title_, 100002}, {&x_, 0},
        {&member_, 100003}, {&y_, 1}, {&counter_, 100004},
    };
    for (const VariableCase& c : variables) EXPECT_EQ(c.ref->id, c.id) << c.ref->name;

    // The name lists hold the game's variables in slot order; every slot name is found.
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_STREQ(InstanceNameList.names[slot], variableRefs_[slot]->name);
        EXPECT_STREQ(GlobalNameList_Get(slot), variableRefs_[slot]->name);
    }
    EXPECT_EQ(GlobalNameList.count, 3);
    EXPECT_EQ(Variable_FindInstanceSlot("member"), 3);
    EXPECT_EQ(Variable_FindInstanceSlot("counter"), 4);
    EXPECT_EQ(Variable_FindInstanceSlot("x"), -1);
    EXPECT_EQ(Variable_FindGlobalSlot("member"), -1);

    // Scripts shadow the built-in of the same name.
    EXPECT_EQ(abs_.id, 0);
    EXPECT_EQ(jump_.id, 100001);
    EXPECT_EQ(walk_.id, 100000);
    EXPECT_TRUE(Capture::exits.empty());
}

// A data file without a variable chunk gives no count, and a global object may already exist
// (a game loaded again): instances still get a slot for every name the game binds.
TEST_F(GameLinkTest, InstancesGetASlotForEveryBoundNameWhateverTheFileCounted) {
    const int32_t savedCount = g_InstanceSlotCount;
    ZQObjectBase* const savedGlobal = g_GlobalObject;
    g_InstanceSlotCount = 0;
    ZQObjectBase* global = GlobalObject_Create(0);
    record_.globalVariableCount = 0;
    record_.instanceVariableCount = 0;
    ASSERT_TRUE(GameLink_Bind(&record_));
    EXPECT_GT(g_InstanceSlotCount, counter_.id - 100000);
    ZQObjectBase_Free(global, false);
    g_GlobalObject = savedGlobal;
    g_InstanceSlotCount = savedCount;
}

TEST_F(GameLinkTest, UnknownFunctionFailsTheLoad) {
    struct Case {
        bool launchedFromGame;
        std::vector<int> exits;
        int32_t roomRequest;
    };
    const Case cases[] = {
        {false, {1}, ROOM_REQUEST_LAUNCH_GAME},
        {true, {}, ROOM_REQUEST_END_GAME},
    };
    FunctionRef missing{"scrNowhere", 0};
    FunctionRef* refs[] = {&abs_, &missing, &walk_, nullptr};
    for (const Case& c : cases) {
        Reset();
        SetUp();
        g_LaunchedFromGame = c.launchedFromGame;
        record_.functionRefs = refs;
        EXPECT_FALSE(GameLink_Bind(&record_));
        EXPECT_EQ(LastError(), "Error on load\nUnable to find function scrNowhere\n");
        EXPECT_NE(Capture::out.find("Unable to find function scrNowhere"), std::string::npos);
        EXPECT_EQ(Capture::exits, c.exits);
        EXPECT_EQ(g_ExitCode, 1);
        EXPECT_EQ(g_NewRoomRequest, c.roomRequest);
        EXPECT_EQ(missing.id, -1);
        EXPECT_EQ(walk_.id, 0);  // binding stops at the failure
    }
}

TEST_F(GameLinkTest, VariableWithoutANameFailsTheLoad) {
    VariableRef unnamed{nullptr, -1};
    VariableRef* refs[] = {&score_, &unnamed, nullptr};
    record_.variableRefs = refs;
    EXPECT_FALSE(GameLink_Bind(&record_));
    EXPECT_EQ(LastError(), "Error on load\nUnable to find variable (null)\n");
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
}

TEST_F(GameLinkTest, TwoBodiesUnderOneNameFailTheLoad) {
    ScriptTableEntry twins[] = {{"tsl_Script_scrWalk", ScriptFn}, {"tsl_Script_scrRun", ScriptFn},
                                {"tsl_Script_scrWalk", ScriptFn}};
    record_.scriptTable = twins;
    record_.scriptCount = 3;
    EXPECT_FALSE(GameLink_Bind(&record_));
    EXPECT_EQ(LastError(), "Error on load\nTwo compiled bodies are named tsl_Script_scrWalk\n");
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
}

TEST_F(GameLinkTest, EmptyTablesBindNothing) {
    GameLinkRecord empty{};
    EXPECT_TRUE(GameLink_Bind(&empty));
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_TRUE(GameLink_Bind(nullptr));
    EXPECT_EQ(g_GameLink, nullptr);
    EXPECT_TRUE(Capture::exits.empty());
}

}  // namespace
