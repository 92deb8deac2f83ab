#include <gtest/gtest.h>

#include "engine/Files/Variable/tests/VariableAccess.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/InterpreterArguments.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Function/Date.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Files/Variable/GlobalVariables.h"

namespace {

using vartest::kNoIndex;

std::string& Printed() {
    static std::string out;
    return out;
}

class GlobalVars : public testing::Test, protected vartest::VariableAccess {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        GlobalVariables_Reset();
        g_Headless = true;
        g_ErrorGameEnding = false;
        Printed().clear();
        Console_SetStdoutSink([](const char* text, size_t length) { Printed().append(text, length); });
        self = new CInstance(0.0f, 0.0f, 100001, -1, false);
    }
    void TearDown() override {
        g_ErrorGameEnding = false;  // a fatal report must not silence later tests
        g_ExitCode = 0;
        delete self;
        CurrentRoom = nullptr;
        g_InterpreterArgCount = 0;
        g_InterpreterArgs = nullptr;
        IO_SetKeyboardString(nullptr);
        GlobalVariables_Shutdown();
        Console_SetStdoutSink(nullptr);
        BuiltinVar_Shutdown();
    }

};

TEST_F(GlobalVars, StartValuesAndWrittenValuesReadBack) {
    EXPECT_EQ(Read("score"), 0);
    EXPECT_EQ(Read("lives"), -1);
    EXPECT_EQ(Read("health"), 100);
    EXPECT_EQ(Read("show_score"), 1);
    EXPECT_EQ(Read("show_lives"), 0);
    EXPECT_EQ(Read("cursor_sprite"), -1);
    EXPECT_EQ(Read("application_surface"), -17899859);
    EXPECT_EQ(Read("font_texture_page_size"), 1024);
    EXPECT_EQ(ReadText("caption_score"), "Score: '");
    EXPECT_EQ(ReadText("caption_lives"), "Lives: ");
    EXPECT_EQ(ReadText("caption_health"), "Health: ");

    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {
        {"score", 2.5, 2},          {"score", 3.5, 4},           {"score", 1e20, 0},
        {"lives", 4.4, 4},          {"health", 12.75, 12.75},    {"show_lives", 0.5, 0},
        {"show_health", 1.5, 1},    {"cursor_sprite", 6.5, 6},   {"error_occurred", 0.5, 1},
        {"error_occurred", 0.49, 0}, {"font_texture_page_size", 2048.7, 2048},
        {"keyboard_lastkey", 65.5, 66}, {"mouse_lastbutton", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Write(c.name, c.written));
        EXPECT_EQ(Read(c.name), c.read);
    }
}

TEST_F(GlobalVars, ShowScoreTellsTheCaptionTheGameChose) {
    g_ScoreDisplaySetByGame = false;
    EXPECT_TRUE(Write("show_score", 0));
    EXPECT_EQ(Read("show_score"), 0);
    EXPECT_TRUE(g_ScoreDisplaySetByGame);
}

TEST_F(GlobalVars, MouseButtonAndKeyTakeOnlyValidValues) {
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {{"mouse_button", 2, 2}, {"mouse_button", 4, 2}, {"mouse_button", 0, 2},
                          {"keyboard_key", 255, 255}, {"keyboard_key", 256, 255}, {"keyboard_key", 13.4, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Write(c.name, c.written));
        EXPECT_EQ(Read(c.name), c.read);
    }
}

TEST_F(GlobalVars, TypedTextAndLastCharacter) {
    ScriptValue text;
    ScriptValue_InitUnset(&text);
    ScriptValue_SetString(&text, "\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(Write("keyboard_lastchar", text));
    EXPECT_EQ(ReadText("keyboard_lastchar"), "\xC3\x83");  // the first byte, as a character
    EXPECT_TRUE(Write("keyboard_string", text));
    EXPECT_EQ(ReadText("keyboard_string"), "\xC3\xA9t\xC3\xA9");

    const std::string longText(1500, 'a');
    ScriptValue_SetString(&text, longText.c_str());
    EXPECT_TRUE(Write("keyboard_string", text));
    EXPECT_EQ(ReadText("keyboard_string"), std::string(1024, 'a'));
    // Bytes that never start a character are still bounded by the buffer.
    const std::string malformed(10000, '\x80');
    ScriptValue_SetString(&text, malformed.c_str());
    EXPECT_TRUE(Write("keyboard_string", text));
    std::string replaced;
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_MAX; ++i) replaced += "\xEF\xBF\xBD";  // each stray byte is U+FFFD
    EXPECT_EQ(ReadText("keyboard_string"), replaced);
    ScriptValue_SetString(&text, "");
    EXPECT_TRUE(Write("keyboard_lastchar", text));
    EXPECT_EQ(ReadText("keyboard_lastchar"), "\xC3\x83");
    ScriptValue_Free(&text);

    EXPECT_TRUE(Write("keyboard_string", 5));  // not a string: no text
    EXPECT_EQ(ReadText("keyboard_string"), "");
}

TEST_F(GlobalVars, CaptionsShareTheAssignedString) {
    ScriptValue text;
    ScriptValue_InitUnset(&text);
    ScriptValue_SetString(&text, "Gold: ");
    EXPECT_TRUE(Write("caption_score", text));
    EXPECT_EQ(g_CaptionScore, text.str);
    EXPECT_EQ(text.str->refCount, 2);
    ScriptValue read = ReadValue("caption_score");
    EXPECT_EQ(read.str, text.str);
    EXPECT_EQ(text.str->refCount, 3);
    ScriptValue_Free(&read);
    ScriptValue_Free(&text);
    EXPECT_STREQ(g_CaptionScore->text, "Gold: ");

    EXPECT_TRUE(Write("caption_score", 1));  // another kind keeps the caption
    EXPECT_STREQ(g_CaptionScore->text, "Gold: ");
}

TEST_F(GlobalVars, TransitionKindStaysZero) {
    EXPECT_TRUE(Write("transition_kind", 5));
    EXPECT_EQ(Read("transition_kind"), 0);
    EXPECT_NE(Printed().find("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                             "SV_TransitionKind() .\n"),
              std::string::npos);
    EXPECT_TRUE(Write("transition_steps", 9));
    EXPECT_EQ(Read("transition_steps"), 0);
}

TEST_F(GlobalVars, FixedValues) {
    const double nan = Read("NaN");
    EXPECT_NE(nan, nan);
    uint64_t bits;
    std::memcpy(&bits, &nan, sizeof bits);
    EXPECT_EQ(bits, 0xFFF8000000000000ull);
    EXPECT_EQ(Read("infinity"), INFINITY);
    EXPECT_EQ(ReadValue("undefined").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    const ScriptValue null = ReadValue("pointer_null");
    EXPECT_EQ(null.Kind(), static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(null.ptr, nullptr);
    const ScriptValue invalid = ReadValue("pointer_invalid");
    EXPECT_EQ(invalid.Kind(), static_cast<uint32_t>(VALUE_PTR));
    EXPECT_EQ(ScriptValue_AsPtr(&invalid), -1);
    EXPECT_EQ(Read("secure_mode"), 0);
    EXPECT_EQ(Read("webgl_enabled"), 1);
    EXPECT_EQ(Read("os_type"), 0);
    EXPECT_EQ(ReadText("game_guid"), "");
}

TEST_F(GlobalVars, ReadOnlyVariablesRefuseWrites) {
    for (const char* name : {"argument_count", "argument_relative", "NaN", "undefined", "game_id", "instance_count",
                             "instance_id", "mouse_x", "fps", "current_time", "current_year", "event_type",
                             "application_surface", "working_directory", "async_load", "delta_time", "os_type"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(BuiltinVar_Get(Id(name))->canSet);
        EXPECT_FALSE(Write(name, 1));
    }
}

TEST_F(GlobalVars, DirectoriesEndInASeparator) {
    for (const char* name : {"program_directory", "temp_directory", "working_directory", "game_save_id"}) {
        SCOPED_TRACE(name);
        const std::string dir = ReadText(name);
        ASSERT_FALSE(dir.empty());
        EXPECT_TRUE(dir.back() == '/' || dir.back() == '\\');
    }
}

TEST_F(GlobalVars, InstancesOfTheRoomByPosition) {
    CRoom room;
    CurrentRoom = &room;
    CInstance a(0, 0, 100010, -1, false), b(0, 0, 100011, -1, false);
    InstanceList_InsertByDepth(&room.active, &a);
    InstanceList_InsertByDepth(&room.active, &b);
    EXPECT_EQ(Read("instance_count"), 2);
    struct Case {
        int32_t index;
        double id;
    };
    for (const Case& c : {Case{0, 100010}, Case{1, 100011}, Case{2, -4}, Case{-1, -4}, Case{kNoIndex, -4}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Read("instance_id", c.index), c.id);
    }
    InstanceList_Remove(&room.active, &a);
    InstanceList_Remove(&room.active, &b);
}

TEST_F(GlobalVars, ArgumentsOfTheInterpretedCall) {
    ScriptValue args[2];
    ScriptValue_SetReal(&args[0], 7);
    ScriptValue_InitUnset(&args[1]);
    ScriptValue_SetString(&args[1], "two");
    g_InterpreterArgs = args;
    g_InterpreterArgCount = 2;

    EXPECT_EQ(Read("argument_count"), 2);
    EXPECT_EQ(Read("argument0"), 7);
    EXPECT_EQ(ReadValue("argument2").Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Read("argument", 0), 7);

    if (g_ErrorLastText) ScriptString_Release(g_ErrorLastText);
    g_ErrorLastText = nullptr;
    const ScriptValue missing = ReadValue("argument", 2);
    EXPECT_EQ(missing.Kind(), static_cast<uint32_t>(VALUE_UNSET));
    ASSERT_NE(g_ErrorLastText, nullptr);
    EXPECT_NE(std::string(g_ErrorLastText->text).find("illegal access of argument, argument is not provided to script"),
              std::string::npos);

    EXPECT_TRUE(Write("argument", 9, 40));  // outside 0..15: argument 0
    EXPECT_EQ(args[0].real, 9);
    EXPECT_TRUE(Write("argument1", 3));
    EXPECT_EQ(args[1].Kind(), static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(args[1].real, 3);
    // Past the call's arguments there is no room to write.
    EXPECT_FALSE(Write("argument5", 1));
    EXPECT_FALSE(Write("argument", 1, 3));
    ScriptValue_Free(&args[0]);
    ScriptValue_Free(&args[1]);
}

TEST_F(GlobalVars, CurrentTimeCountsWholeMillisecondsSinceStartUp) {
    static int64_t now = 0;
    static const TimingSource fake = {[] { return now; }, [](int64_t us) { now += us; }};
    now = 5000;
    Timing_SetSource(&fake);
    Timer_Init();
    now += 1500;
    EXPECT_EQ(Read("current_time"), 1);
    now += 998500;
    EXPECT_EQ(Read("current_time"), 1000);
    Timing_SetSource(nullptr);
}

// The date fields read the engine's wall clock, here 2024-02-29 13:45:30.25 UTC, a Thursday.
TEST_F(GlobalVars, DateFieldsBreakTheWallClockDown) {
    Timing_SetWallClock([] { return int64_t{1709214330250000}; });
    const bool local = g_DateUseLocalTime;
    g_DateUseLocalTime = false;
    struct Case {
        const char* name;
        double value;
    };
    const Case cases[] = {{"current_year", 2024},  {"current_month", 2},   {"current_day", 29},
                          {"current_weekday", 4}, {"current_hour", 13},   {"current_minute", 45},
                          {"current_second", 30}};
    for (const Case& c : cases) EXPECT_EQ(Read(c.name), c.value) << c.name;
    g_DateUseLocalTime = local;
    Timing_SetWallClock(nullptr);
}

}  // namespace
