#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/Constants.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::vector<std::string> g_messages;
int RecordMessage(const char*, const char* text) {
    g_messages.emplace_back(text);
    return 1;
}

class ConstantsTest : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        Code_Constant_Clear();
        Script_Reset();
        g_messages.clear();
        Platform_SetMessageHandler(RecordMessage);
    }
    void TearDown() override {
        Code_Constant_Clear();
        Script_Reset();
        Platform_SetMessageHandler(nullptr);
    }

    // The number a name resolves to by each look-up; NaN-free sentinel when absent.
    static double Found(const char* name) {
        const ScriptValue* cell = Code_Constant_Find(name);
        return cell ? cell->real : -999999;
    }
};

TEST_F(ConstantsTest, EngineConstantsHaveTheirValues) {
    Code_Constant_Init();
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {
        {"self", -1}, {"noone", -4}, {"global", -5}, {"local", -7}, {"true", 1}, {"false", 0},
        {"pr_trianglefan", 6}, {"c_aqua", 0xFFFF00}, {"c_orange", 0x40A0FF}, {"c_ltgray", 0xC0C0C0},
        {"c_silver", 0xC0C0C0}, {"c_maroon", 0x80}, {"bm_src_alpha_sat", 11}, {"bm_inv_dest_colour", 10},
        {"mip_markedonly", 2}, {"audio_falloff_exponent_distance_clamped", 6}, {"audio_3d", 2},
        {"fa_bottom", 2}, {"mb_any", -1}, {"vk_enter", 13}, {"vk_return", 13}, {"vk_backspace", 8},
        {"vk_lalt", 164}, {"vk_rshift", 161}, {"gp_face1", 32769}, {"gp_axisrv", 32788},
        {"ev_clean_up", 12}, {"ev_cleanup", 12}, {"ev_pre_create", 14}, {"ev_joystick2_button8", 43},
        {"ev_mouse_wheel_down", 61}, {"ev_close_button", 30}, {"ev_step_end", 2},
        {"ev_gui", 64}, {"ev_global_gesture_tap", 64}, {"ev_system_event", 75}, {"dll_stdcall", 1},
        {"fa_archive", 32}, {"cr_size_nesw", -6}, {"cr_size_all", -22}, {"pt_shape_snow", 13},
        {"ps_change_motion", 2}, {"ef_snow", 11}, {"display_portrait_flipped", 3}, {"os_windows", 0},
        {"os_tvos", 20}, {"phy_joint_angle", 8}, {"phy_joint_motor_speed", 7},
        {"phy_debug_render_collision_pairs", 64}, {"matrix_world", 2}, {"ov_achievements", 5},
        {"lb_disp_time_ms", 3}, {"ugc_result_success", 1},
        {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7}, {"ugc_match_ControllerBindings", 11},
        {"timezone_utc", 1}, {"buffer_vbuffer", 4}, {"buffer_u64", 12}, {"buffer_text", 13},
        {"buffer_seek_end", 2}, {"buffer_surface_copy", 0},
    };
    for (const Case& c : cases) {
        const ScriptValue* cell = Code_Constant_Find(c.name);
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(cell->real, c.value) << c.name;
    }
    // pi is single precision, widened.
    const ScriptValue* pi = Code_Constant_Find("pi");
    ASSERT_NE(pi, nullptr);
    uint64_t bits;
    std::memcpy(&bits, &pi->real, sizeof bits);
    EXPECT_EQ(bits, 0x400921FB60000000ull);
    // Spellings that do not exist.
    for (const char* absent : {"bm_inv_dest_color", "os_psp4", "ev_user16", "c_grey"}) {
        EXPECT_EQ(Code_Constant_Find(absent), nullptr) << absent;
    }
}

TEST_F(ConstantsTest, FullTableIsSoundAndOnlyTheAudioFamilyRepeats) {
    Code_Constant_Init();
    EXPECT_EQ(g_ConstantTable.count, 514);
    std::map<std::string, std::vector<double>> byName;
    for (int32_t i = 0; i < g_ConstantTable.count; ++i) {
        const char* name = g_ConstantTable.names[i];
        EXPECT_TRUE(ConstantName_IsValid(name)) << name;
        EXPECT_EQ(g_ConstantTable.values[i].Kind(), VALUE_REAL) << name;
        byName[name].push_back(g_ConstantTable.values[i].real);
    }
    std::set<std::string> repeated;
    for (const auto& [name, values] : byName) {
        if (values.size() == 1) continue;
        repeated.insert(name);
        EXPECT_EQ(values.size(), 2u) << name;
        EXPECT_EQ(values.front(), values.back()) << name;
    }
    const std::set<std::string> audio = {
        "audio_falloff_none", "audio_falloff_inverse_distance", "audio_falloff_inverse_distance_clamped",
        "audio_falloff_linear_distance", "audio_falloff_linear_distance_clamped",
        "audio_falloff_exponent_distance", "audio_falloff_exponent_distance_clamped", "audio_old_system",
        "audio_new_system", "audio_mono", "audio_stereo", "audio_3d",
    };
    EXPECT_EQ(repeated, audio);
    // Registration order starts with the special targets.
    EXPECT_STREQ(g_ConstantTable.names[0], "self");
    EXPECT_STREQ(g_ConstantTable.names[5], "local");
    EXPECT_STREQ(g_ConstantTable.names[g_ConstantTable.count - 1], "buffer_surface_copy");
}

TEST_F(ConstantsTest, NameRule) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"_a1", true}, {"A", true}, {"_", true}, {"vk_F12", true}, {"", false}, {"1a", false},
        {"a-b", false}, {"a b", false}, {" a", false}, {"caf\xC3\xA9", false}, {"\xC3\xA9t\xC3\xA9", false},
        {nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ConstantName_IsValid(c.text), c.valid) << (c.text ? c.text : "(null)");
}

TEST_F(ConstantsTest, OptionConstantsAreTrimmedAndDefinedAsZero) {
    EXPECT_TRUE(Code_Constant_AddOption("  \tOPT_Speed \r\n", "12"));
    EXPECT_TRUE(Code_Constant_AddOption("\x80\xFFhidden\x81", "x"));
    EXPECT_EQ(Found("OPT_Speed"), 0);
    EXPECT_EQ(Found("hidden"), 0);
    EXPECT_EQ(g_ConstantTable.count, 2);

    EXPECT_FALSE(Code_Constant_AddOption("  9lives ", "1"));
    EXPECT_FALSE(Code_Constant_AddOption("   ", "1"));
    const std::vector<std::string> shown = {"Constant name 9lives  is not valid.", "Constant name   is not valid."};
    EXPECT_EQ(g_messages, shown);
    EXPECT_EQ(g_ConstantTable.count, 2);
}

TEST_F(ConstantsTest, PrepareStopsAtTheFirstInvalidName) {
    const char* names[] = {"first", "has space", "third"};
    const char* values[] = {"1", "2", "3"};
    EXPECT_TRUE(Code_Constant_Prepare(names, values, 1));
    EXPECT_FALSE(Code_Constant_Prepare(names + 1, values + 1, 2));
    EXPECT_EQ(Found("first"), 0);
    EXPECT_EQ(Code_Constant_Find("third"), nullptr);
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_TRUE(Code_Constant_Prepare(nullptr, nullptr, 0));
}

TEST_F(ConstantsTest, FindIgnoresCaseButResolveDoesNot) {
    Code_Constant_Init();
    EXPECT_EQ(Found("VK_LEFT"), 37);
    EXPECT_EQ(Found("Vk_Left"), 37);

    ScriptValue result;
    ScriptValue_SetString(&result, "old");
    EXPECT_FALSE(Code_Constant_Resolve("VK_LEFT", &result));
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.real, -1);
    EXPECT_TRUE(Code_Constant_Resolve("vk_left", &result));
    EXPECT_EQ(result.real, 37);
    EXPECT_FALSE(Code_Constant_Resolve(nullptr, &result));
    ScriptValue_Free(&result);
}

TEST_F(ConstantsTest, LaterDefinitionWinsAndResourcesWinOverConstants) {
    Code_Constant_AddNumber("again", 1);
    Code_Constant_AddNumber("again", 2);
    Code_Constant_AddNumber("twice", 1);
    Code_Constant_AddNumber("TWICE", 2);
    Code_Constant_AddNumber("c_red", 255);
    Script_Add("scrFirst", nullptr, 0);
    Script_Add("c_red", nullptr, 1);

    EXPECT_EQ(Found("twice"), 2);
    ScriptValue result;
    ScriptValue_SetReal(&result, 0);
    EXPECT_TRUE(Code_Constant_Resolve("again", &result));
    EXPECT_EQ(result.real, 2);
    EXPECT_TRUE(Code_Constant_Resolve("twice", &result));
    EXPECT_EQ(result.real, 1);  // exact case: only the first definition matches
    EXPECT_TRUE(Code_Constant_Resolve("c_red", &result));
    EXPECT_EQ(result.real, 1);  // the script's index
    EXPECT_TRUE(Code_Constant_Resolve("scrFirst", &result));
    EXPECT_EQ(result.real, 0);
}

TEST_F(ConstantsTest, StringConstantsAreCopiedAndReleased) {
    ScriptValue text;
    ScriptValue_SetString(&text, "greeting");
    Code_Constant_Add("hello", &text);
    EXPECT_EQ(text.str->refCount, 2);

    ScriptValue result;
    ScriptValue_SetString(&result, "replaced");
    EXPECT_TRUE(Code_Constant_Resolve("hello", &result));
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.str, text.str);
    EXPECT_EQ(text.str->refCount, 3);

    ScriptValue_Free(&result);
    Code_Constant_Clear();
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_EQ(g_ConstantTable.count, 0);
    EXPECT_EQ(Code_Constant_Find("hello"), nullptr);
    ScriptValue_Free(&text);
}

TEST_F(ConstantsTest, Trimming) {
    struct Case {
        const char* text;
        const char* trimmed;  // null: null
    };
    const Case cases[] = {
        {"  \t x y \n", "x y"}, {"plain", "plain"}, {"   ", ""}, {"", ""}, {"\xC3\xA9t\xC3\xA9", "t"}, {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        char* owned = String_Duplicate("previous");
        String_AssignTrimmed(&owned, c.text);
        if (c.trimmed) {
            ASSERT_NE(owned, nullptr);
            EXPECT_STREQ(owned, c.trimmed);
        } else {
            EXPECT_EQ(owned, nullptr);
        }
        MemoryManager_Free(owned);
    }
}

}  // namespace
