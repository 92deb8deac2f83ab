#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Variables.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

bool GetZero(CInstance*, int32_t, ScriptValue*) { return true; }
bool SetAny(CInstance*, int32_t, const ScriptValue*) { return true; }

class BuiltinVars : public testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        Messages().clear();
        Platform_SetMessageHandler([](const char*, const char* text) {
            Messages().push_back(text);
            return 0;
        });
    }
    void TearDown() override {
        Platform_SetMessageHandler(nullptr);
        BuiltinVar_Shutdown();
    }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
};

TEST_F(BuiltinVars, IdsFollowRegistrationAndNamesAreComparedAsTexts) {
    // These two names share their 31-bit hash; each must still find its own id.
    BuiltinVar_Add("v26295", GetZero, nullptr);
    BuiltinVar_Add("v101645", GetZero, SetAny);
    std::string name = "x";
    BuiltinVar_Add(name.c_str(), GetZero, SetAny);
    name = "changed";  // the table keeps its own copy

    struct Case {
        const char* name;
        int32_t id;
        bool canSet;
    };
    const Case cases[] = {{"v26295", 0, false}, {"v101645", 1, true}, {"x", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuiltinVar_Find(c.name), c.id);
        EXPECT_STREQ(BuiltinVar_GetName(c.id), c.name);
        ASSERT_NE(BuiltinVar_Get(c.id), nullptr);
        EXPECT_EQ(BuiltinVar_Get(c.id)->canSet, c.canSet);
    }
    EXPECT_EQ(BuiltinVar_Find("changed"), -1);
    EXPECT_EQ(BuiltinVar_Find("v1"), -1);
    EXPECT_EQ(BuiltinVar_Find(nullptr), -1);
    EXPECT_STREQ(BuiltinVar_GetName(3), "<unknown built-in variable>");
    EXPECT_STREQ(BuiltinVar_GetName(-1), "<unknown built-in variable>");
    EXPECT_EQ(BuiltinVar_Get(3), nullptr);
}

TEST_F(BuiltinVars, TheFiveHundredAndFirstIsRefused) {
    for (int32_t i = 0; i < BUILTIN_VAR_CAPACITY + 1; ++i) BuiltinVar_Add(("b" + std::to_string(i)).c_str(), GetZero, nullptr);
    EXPECT_EQ(g_BuiltinVarCount, BUILTIN_VAR_CAPACITY);
    EXPECT_EQ(Messages(), std::vector<std::string>{"INTERNAL ERROR: Adding too many variables"});
    EXPECT_EQ(BuiltinVar_Find("b499"), 499);
    EXPECT_EQ(BuiltinVar_Find("b500"), -1);
}

TEST_F(BuiltinVars, ShutdownEmptiesTheTableAndFreesTheGlobalFlags) {
    BuiltinVar_Add("x", GetZero, nullptr);
    GlobalVarFlags_Init();
    BuiltinVar_Shutdown();
    EXPECT_EQ(g_BuiltinVarCount, 0);
    EXPECT_EQ(BuiltinVar_Find("x"), -1);
    EXPECT_EQ(GlobalVarFlags.bytes, nullptr);
    EXPECT_EQ(GlobalVarFlags.length, 0);
    BuiltinVar_Init();
    BuiltinVar_Add("y", GetZero, nullptr);
    EXPECT_EQ(BuiltinVar_Find("y"), 0);
}

}  // namespace
