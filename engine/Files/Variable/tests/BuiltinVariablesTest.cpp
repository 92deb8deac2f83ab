#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

bool GetZero(CInstance*, int32_t, ScriptValue*) { return true; }
bool SetAny(CInstance*, int32_t, const ScriptValue*) { return true; }

// An empty table: entries are added by hand.
class BuiltinVars : public testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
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
    BuiltinVar_Add("y", GetZero, nullptr);
    EXPECT_EQ(BuiltinVar_Find("y"), 0);
}

// The whole table as start-up fills it.
class BuiltinVarTable : public testing::Test {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
    }
    void TearDown() override { BuiltinVar_Shutdown(); }
};

TEST_F(BuiltinVarTable, IdsFollowTheRegistrationOrder) {
    struct Case {
        const char* name;
        int32_t id;
        bool canSet;
    };
    const Case cases[] = {
        {"x", 0, true},
        {"gravity_direction", 12, true},
        {"in_collision_tree", 13, false},
        {"id", 15, false},
        {"alarm", 16, true},
        {"bbox_bottom", 24, false},
        {"image_single", 27, true},
        {"sprite_yoffset", 32, false},
        {"path_index", 40, false},
        {"timeline_loop", 51, true},
        {"async_load", 52, false},
        {"iap_data", 54, false},
        {"phy_rotation", 55, true},
        {"phy_active", 67, true},
        {"phy_mass", 68, false},
        {"phy_col_normal_y", 82, false},
        {"display_aa", 83, false},
        {"webgl_enabled", 85, false},
        {"layer", 86, true},
        {"argument_relative", 87, false},
        {"argument", 88, true},
        {"argument0", 89, true},
        {"argument15", 104, true},
        {"argument_count", 105, false},
        {"NaN", 110, false},
        {"room", 112, true},
        {"room_last", 114, false},
        {"health", 119, true},
        {"program_directory", 127, false},
        {"instance_id", 129, false},
        {"room_width", 130, true},
        {"background_color", 135, true},
        {"background_colour", 137, true},
        {"background_alpha", 153, true},
        {"view_enabled", 154, true},
        {"view_current", 155, false},
        {"view_camera", 172, true},
        {"mouse_x", 173, false},
        {"keyboard_string", 180, true},
        {"caption_health", 187, true},
        {"current_second", 197, false},
        {"event_action", 201, false},
        {"error_last", 204, true},
        {"application_surface", 205, false},
        {"font_texture_page_size", 206, true},
        {"os_type", 207, false},
        {"browser_height", 212, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuiltinVar_Find(c.name), c.id);
        EXPECT_STREQ(BuiltinVar_GetName(c.id), c.name);
        ASSERT_NE(BuiltinVar_Get(c.id), nullptr);
        EXPECT_EQ(BuiltinVar_Get(c.id)->canSet, c.canSet);
    }
    EXPECT_EQ(g_BuiltinVarCount, 213);
    EXPECT_STREQ(BuiltinVar_GetName(213), "<unknown built-in variable>");
    // Two spellings, two ids, one pair of functions.
    EXPECT_EQ(BuiltinVar_Get(135)->getter, BuiltinVar_Get(137)->getter);
    EXPECT_EQ(BuiltinVar_Get(135)->setter, BuiltinVar_Get(137)->setter);
    EXPECT_EQ(BuiltinVar_Find("transition_color"), -1);
}

TEST_F(BuiltinVarTable, EveryEntryHasAGetterAndEachNameOneId) {
    for (int32_t id = 0; id < g_BuiltinVarCount; ++id) {
        SCOPED_TRACE(BuiltinVar_GetName(id));
        EXPECT_NE(BuiltinVar_Get(id)->getter, nullptr);
        EXPECT_EQ(BuiltinVar_Find(BuiltinVar_GetName(id)), id);
    }
}

TEST_F(BuiltinVarTable, ScopeListNamesTheGlobalObjectsMembers) {
    struct Case {
        const char* name;
        bool global;
    };
    const Case cases[] = {
        {"x", false},          {"layer", false},        {"phy_speed", false},   {"event_data", false},
        {"webgl_enabled", false}, {"async_load", true}, {"iap_data", true},     {"display_aa", true},
        {"delta_time", true},  {"room", true},          {"argument7", true},    {"view_xview", true},
        {"os_browser", true},  {"NaN", false},          {"infinity", false},    {"game_guid", false},
        {"working_directory", false}, {"font_texture_page_size", false}, {"transition_color", true},
        {"", false},           {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(BuiltinVar_IsGlobalScope(c.name), c.global);
    }
    // Every listed name but transition_color is registered.
    int32_t globals = 0;
    for (int32_t id = 0; id < g_BuiltinVarCount; ++id) globals += BuiltinVar_IsGlobalScope(BuiltinVar_GetName(id));
    EXPECT_EQ(globals, 125);
}

TEST_F(BuiltinVarTable, ARestartFillsTheTableAgainFromIdZero) {
    BuiltinVar_Shutdown();
    BuiltinVar_Init();
    EXPECT_EQ(g_BuiltinVarCount, 213);
    EXPECT_EQ(BuiltinVar_Find("x"), 0);
    EXPECT_EQ(BuiltinVar_Find("browser_height"), 212);
}

TEST(BuiltinVarDirectory, EndsInASeparator) {
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"/games/demo/", "/games/demo/"},
        {"C:\\games\\", "C:\\games\\"},
        {"/games/demo", "/games/demo\\"},
        {"", "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptValue v;
        ScriptValue_InitUnset(&v);
        BuiltinVar_SetDirectory(&v, c.path);
        ASSERT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_STRING));
        EXPECT_STREQ(ScriptValue_GetText(&v), c.text);
        ScriptValue_Free(&v);
    }
}

TEST(BuiltinVarDirectory, WorkingDirectoryIsTheDataFilesFolderSetOnce) {
    struct Case {
        const char* dataFile;
        const char* directory;
    };
    const Case cases[] = {
        {"/opt/game/data.win", "/opt/game/"},
        {"C:\\game\\data.win", "C:\\game\\"},
        {"mixed\\dir/data.win", "mixed\\dir/"},
        {"data.win", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFile);
        BuiltinVar_Shutdown();
        EXPECT_EQ(BuiltinVar_GetWorkingDirectory(), nullptr);
        BuiltinVar_InitWorkingDirectory(c.dataFile);
        BuiltinVar_InitWorkingDirectory("/elsewhere/data.win");  // the first one stays
        ASSERT_NE(BuiltinVar_GetWorkingDirectory(), nullptr);
        EXPECT_STREQ(BuiltinVar_GetWorkingDirectory(), c.directory);
    }
    BuiltinVar_Shutdown();
}

TEST(TargetObjectName, NamesTheObjectOfWhatTheTargetNames) {
    Startup_InstallHooks();
    auto* object = new CObjectResource(3);
    object->SetName("objLamp");
    Object_Insert(object);
    CInstance* lamp = new CInstance(0.0f, 0.0f, 100007, 3, false);
    g_InstanceIdMap.Insert(lamp->id, lamp);

    EXPECT_STREQ(Target_GetObjectName(3), "objLamp");
    EXPECT_STREQ(Target_GetObjectName(100007), "objLamp");
    EXPECT_STREQ(Target_GetObjectName(100008), "<unknown_object>");
    EXPECT_STREQ(Target_GetObjectName(TARGET_SELF), "<unknown_object>");
    lamp->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    EXPECT_STREQ(Target_GetObjectName(100007), "<unknown_object>");

    g_VariableInstanceNotFound = false;
    CRoom* const saved = CurrentRoom;
    CurrentRoom = nullptr;
    EXPECT_STREQ(Target_GetObjectName(TARGET_ALL), "<unknown_object>");
    EXPECT_TRUE(g_VariableInstanceNotFound);
    CurrentRoom = saved;

    g_InstanceIdMap.Delete(lamp->id);
    delete lamp;
    Object_FreeAll();
}

}  // namespace
