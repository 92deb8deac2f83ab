#include <gtest/gtest.h>

#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Variable/tests/VariableAccess.h"

#include <cmath>
#include <string>

#include "engine/Files/Background/Background.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace {

using vartest::kNoIndex;

class RoomVars : public testing::Test, protected vartest::VariableAccess {
protected:
    void SetUp() override {
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        g_Headless = true;
        g_ErrorGameEnding = false;
        g_ErrorOccurred = false;
        Console_SetStdoutSink([](const char*, size_t) {});  // reports are checked through error_last
        g_GameHeader.version2 = false;
        CurrentRoom = &room;
        self = new CInstance(0.0f, 0.0f, 100001, -1, false);
    }
    void TearDown() override {
        g_ErrorGameEnding = false;  // a fatal report must not silence later tests
        g_ExitCode = 0;
        Console_SetStdoutSink(nullptr);
        delete self;
        CurrentRoom = nullptr;
        g_GameHeader.version2 = false;
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        Background_Clear();
        BuiltinVar_Shutdown();
    }

    CRoom room;
};

TEST_F(RoomVars, WrittenValuesReadBackWithTheFieldsConversion) {
    struct Case {
        const char* name;
        double written;
        double read;
    };
    const Case cases[] = {
        // integers: nearest, halves to even; out of range gives 0
        {"room_width", 640.5, 640},
        {"room_height", 480.5000001, 481},
        {"room_height", 1e12, 0},
        {"background_color", 255.5, 256},
        {"background_index", -1.5, -2},
        {"background_blend", 0x00FF00, 0x00FF00},
        {"view_xport", 10.5, 10},
        {"view_hport", 11.5, 12},
        {"view_hborder", -2.5, -2},
        {"view_object", 100003.4, 100003},
        {"view_surface_id", -1, -1},
        {"view_camera", 3.6, 4},
        // booleans: true when the nearest integer is 1 or more
        {"room_persistent", 0.5, 0},
        {"room_persistent", 1.5, 1},
        {"background_showcolor", 0.6, 1},
        {"background_visible", 0.4, 0},
        {"background_htiled", 7, 1},
        {"view_enabled", 1, 1},
        {"view_visible", -3, 0},
        // floats: narrowed to single precision
        {"background_x", 0.1, static_cast<float>(0.1)},
        {"background_alpha", 0.5, 0.5},
        {"view_xview", 1.0 / 3.0, static_cast<float>(1.0 / 3.0)},
        {"view_angle", 1e300, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Write(c.name, c.written));
        EXPECT_EQ(Read(c.name), c.read);
    }
}

TEST_F(RoomVars, SlotIndexesOutsideZeroToSevenAddressSlotZero) {
    EXPECT_TRUE(Write("view_xview", 900, 9));
    EXPECT_EQ(room.views[0].xview, 900);
    struct Case {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {{"view_yview", -1}, {"view_wport", 8}, {"background_y", kNoIndex},
                          {"background_vspeed", ARRAY_ROW_STRIDE + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Write(c.name, 42, c.index));
        EXPECT_EQ(Read(c.name, 0), 42);
    }
    EXPECT_TRUE(Write("background_xscale", 2, 7));
    EXPECT_EQ(room.backgrounds[7].xscale, 2);
    EXPECT_EQ(room.backgrounds[0].xscale, 1);
}

TEST_F(RoomVars, ColourAndColorShareTheRoomsColour) {
    EXPECT_TRUE(Write("background_colour", 0x123456));
    EXPECT_EQ(Read("background_color"), 0x123456);
    EXPECT_TRUE(Write("background_showcolour", 0));
    EXPECT_EQ(Read("background_showcolor"), 0);
    EXPECT_TRUE(Write("background_showcolor", 1));
    EXPECT_EQ(Read("background_showcolour"), 1);
    EXPECT_TRUE(Write("background_color", 0xFFFFFFFFu));  // beyond int32: 0
    EXPECT_EQ(Read("background_colour"), 0);
}

TEST_F(RoomVars, BackgroundSizeComesFromTheSlotsResource) {
    const int32_t wide = Background_Add(320, 200);
    EXPECT_EQ(Read("background_width", 2), 0);  // index -1: no resource
    EXPECT_TRUE(Write("background_index", wide, 2));
    EXPECT_EQ(Read("background_width", 2), 320);
    EXPECT_EQ(Read("background_height", 2), 200);
    EXPECT_TRUE(Write("background_index", wide + 1, 2));
    EXPECT_EQ(Read("background_height", 2), 0);
}

TEST_F(RoomVars, ReadOnlyVariablesRefuseWrites) {
    for (const char* name : {"room_first", "room_last", "background_width", "background_height", "view_current"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(BuiltinVar_Get(Id(name))->canSet);
        EXPECT_FALSE(Write(name, 1));
    }
}

TEST_F(RoomVars, ViewGeometryMakesTheVisibleRectangleStale) {
    struct Case {
        const char* name;
        bool stale;
    };
    const Case cases[] = {{"view_xview", true}, {"view_hview", true}, {"view_angle", true}, {"view_wport", true},
                          {"view_hborder", false}, {"view_object", false}, {"view_visible", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GR_View_BoundsRecomputed();
        Write(c.name, 5);
        EXPECT_EQ(GR_View_BoundsStale(), c.stale);
    }
}

TEST_F(RoomVars, CaptionKeepsACopyAndOtherKindsClearIt) {
    ScriptValue text;
    ScriptValue_InitUnset(&text);
    ScriptValue_SetString(&text, "Level 1");
    EXPECT_TRUE(Write("room_caption", text));
    ScriptValue_Free(&text);
    ASSERT_NE(room.caption, nullptr);
    EXPECT_STREQ(room.caption, "Level 1");

    ScriptValue read;
    ScriptValue_InitUnset(&read);
    ASSERT_TRUE(Variable_Read(self, Id("room_caption"), kNoIndex, &read));
    EXPECT_STREQ(ScriptValue_GetText(&read), "Level 1");

    EXPECT_TRUE(Write("room_caption", 3));
    EXPECT_EQ(room.caption, nullptr);
    ASSERT_TRUE(Variable_Read(self, Id("room_caption"), kNoIndex, &read));
    ASSERT_EQ(read.Kind(), static_cast<uint32_t>(VALUE_STRING));
    EXPECT_EQ(read.str->length, 0);
    ScriptValue_Free(&read);
}

TEST_F(RoomVars, RoomSpeedRefusesSpeedsBelowOne) {
    room.speed = 30;
    for (double bad : {0.0, 0.4, -5.0}) {
        SCOPED_TRACE(bad);
        g_ErrorOccurred = false;
        EXPECT_FALSE(Write("room_speed", bad));
        EXPECT_TRUE(g_ErrorOccurred);
        ASSERT_NE(g_ErrorLastText, nullptr);
        EXPECT_NE(std::string(g_ErrorLastText->text).find("Trying to set the room speed to a value <= 0."),
                  std::string::npos);
        EXPECT_EQ(room.speed, 30);
    }
    // The older format truncates; 0.6 passes the check (its nearest integer is 1).
    struct Case {
        double written;
        int32_t speed;
    };
    for (const Case& c : {Case{59.9, 59}, Case{0.6, 0}, Case{60, 60}}) {
        EXPECT_TRUE(Write("room_speed", c.written));
        EXPECT_EQ(room.speed, c.speed);
        EXPECT_EQ(Read("room_speed"), c.speed);
    }
}

TEST_F(RoomVars, RoomSpeedOfTheNewerFormatIsTheGameSpeed) {
    g_GameHeader.version2 = true;
    room.speed = 30;
    EXPECT_TRUE(Write("room_speed", 0.6));
    EXPECT_EQ(CFrameTimer::GetTargetFPS(), 0.6);
    EXPECT_EQ(Read("room_speed"), 0.6);
    EXPECT_EQ(room.speed, 30);
    CFrameTimer::SetFPS(0);
}

TEST_F(RoomVars, AssigningRoomOnlyRequestsTheSwitch) {
    g_CurrentRoomIndex = 0;
    room.width = 640;
    Write("room", 0);
    EXPECT_EQ(Read("room"), 0);
    EXPECT_EQ(Read("room_width"), 640);
    // No room is loaded here, so the request names no room: the game ends instead.
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_LAUNCH_GAME);
    EXPECT_NE(std::string(g_ErrorLastText->text).find("Unexisting room number: 0"), std::string::npos);
    g_CurrentRoomIndex = -1;
}

TEST_F(RoomVars, WithoutARoomReadsLeaveTheResultUnsetAndWritesAreIgnored) {
    CurrentRoom = nullptr;
    EXPECT_TRUE(Write("view_xview", 3));
    EXPECT_TRUE(Write("room_width", 3));
    ScriptValue v;
    ScriptValue_InitUnset(&v);
    Variable_Read(self, Id("background_x"), kNoIndex, &v);
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(VALUE_UNSET));
}

}  // namespace
