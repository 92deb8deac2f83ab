#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Host/System/tests/TempFolder.h"
#include "engine/Host/Window/HostGamepad.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::string ToString(const CGamepadMapping* m) {
    char* text = GamepadMapping_ToString(m);
    std::string s = text ? text : "(null)";
    MemoryManager_Free(text);
    return s;
}

std::string& Printed() {
    static std::string printed;
    return printed;
}

class GamepadMappings : public ::testing::Test {
protected:
    void SetUp() override {
        Printed().clear();
        Console_SetStdoutSink([](const char* text, size_t length) { Printed().append(text, length); });
        Gamepad_ClearDatabase();
    }
    void TearDown() override {
        Gamepad_ClearDatabase();
        Console_SetStdoutSink(nullptr);
    }
};

TEST_F(GamepadMappings, MappingLinesParseAsTheTextSays) {
    struct Case {
        const char* line;
        const char* shown;  // ToString, or null when the line does not parse
    };
    const Case cases[] = {
        {"6d0416c2000000000000504944564944,Generic,a:b1,dpup:h0.1,leftx:a0,back:b8,platform:Windows,",
         "6d0416c2000000000000504944564944,Generic,platform:Windows,a:b1,dpup:h0.1,leftx:a0,back:b8,"},
        {"g,Keys ignore case,A:b3,LeftTrigger:a2,", "g,Keys ignore case,platform:Windows,a:b3,lefttrigger:a2,"},
        {"g,Unknown keys and empty values,foo:b1,b:,x:b2", "g,Unknown keys and empty values,platform:Windows,x:b2,"},
        {"g,No colon ends the line,a:b1,junk,b:b2", "g,No colon ends the line,platform:Windows,a:b1,"},
        {"g,Markers are not written,leftx:+a1,lefty:-a2,rightx:a3~", "g,Markers are not written,platform:Windows,leftx:a1,lefty:a2,rightx:a3,"},
        {"g,Platforms,platform:Mac OS X", "g,Platforms,platform:Mac OS X,"},
        {"g,Other platforms are Windows,platform:Amiga", "g,Other platforms are Windows,platform:Windows,"},
        {"g,Bad values are skipped,a:q1,b:b,x:b99999999999,y:h,dpup:hx.1", "g,Bad values are skipped,platform:Windows,"},
        {"g,", nullptr},
        {"only a guid", nullptr},
    };
    for (const Case& c : cases) {
        CGamepadMapping* m = Gamepad_ParseMapping(c.line);
        if (!c.shown) {
            EXPECT_EQ(m, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.line;
        EXPECT_FALSE(m->inDatabase);
        EXPECT_EQ(ToString(m), c.shown);
        GamepadMapping_Free(m);
    }
}

TEST_F(GamepadMappings, MarkersAreKept) {
    CGamepadMapping* m = Gamepad_ParseMapping("g,n,leftx:+a1,lefty:-a2,rightx:a3~,righty:a12~,dpdown:h1.4");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->controls[16].markers, 1);
    EXPECT_EQ(m->controls[17].markers, 2);
    EXPECT_EQ(m->controls[18].markers, 4);
    EXPECT_EQ(m->controls[19].markers, 0);  // only after a one-digit axis
    EXPECT_EQ(m->controls[13].kind, GAMEPAD_SOURCE_HAT);
    EXPECT_EQ(m->controls[13].index, 1);
    EXPECT_EQ(m->controls[13].hatMask, 4);
    GamepadMapping_Free(m);
}

TEST_F(GamepadMappings, DatabaseTextLinesCommentsAndOrder) {
    const char* text =
        "# a comment,with,commas\r\n\r\n"
        "00000000000000000000000000000001,First,a:b0\n"
        "no commas here\r"
        "00000000000000000000000000000001,Later,a:b1\n"
        "00000000000000000000000000000002,Linux pad,a:b1,platform:Linux\n";
    EXPECT_EQ(Gamepad_ParseMappingText(text, static_cast<int32_t>(std::strlen(text))), 3);
    EXPECT_NE(Printed().find("Unable to parse mapping string - no commas here\n"), std::string::npos);
    uint8_t guid[16] = {};
    guid[15] = 1;
    const CGamepadMapping* found = Gamepad_FindMapping(guid);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Later");
    EXPECT_TRUE(found->inDatabase);
    guid[15] = 2;
    EXPECT_EQ(Gamepad_FindMapping(guid), nullptr);  // never chosen here
}

// Three bytes make a mapping of a few hundred, so one text adds a bounded number of them.
TEST_F(GamepadMappings, ATextOfTinyLinesAddsABoundedNumber) {
    std::string text;
    for (int32_t i = 0; i < 65536 + 10; ++i) text += ",,\n";
    EXPECT_EQ(Gamepad_ParseMappingText(text.data(), static_cast<int32_t>(text.size())), 65536);
    int32_t count = 0;
    for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) ++count;
    EXPECT_EQ(count, 65536);
    EXPECT_NE(Printed().find("Gamepad mappings: only the first 65536 of a text are read\n"), std::string::npos);
}

TEST_F(GamepadMappings, BuiltInDatabaseUsesTheLaterOfTwinRows) {
    Gamepad_LoadDatabases();
    int32_t count = 0;
    for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) ++count;
    EXPECT_GE(count, 47);
    const uint8_t gembird[16] = {0xff, 0x11, 0x31, 0x33, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    ASSERT_NE(Gamepad_FindMapping(gembird), nullptr);
    EXPECT_STREQ(Gamepad_FindMapping(gembird)->name, "Gembird JPD-DualForce");
    // Loading again replaces rather than doubles the database.
    Gamepad_LoadDatabases();
    int32_t again = 0;
    for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) ++again;
    EXPECT_EQ(again, count);
}

TEST_F(GamepadMappings, MappingFilesAreReadFromTheSaveAreaElseTheBundle) {
    TempFolder tmp;
    static std::string bundle, save;
    bundle = tmp.path() + "/";
    save = tmp / "save/";
    ASSERT_EQ(mkdir(save.c_str(), 0777), 0);
    static const LoadSaveAreas kAreas = {[] { return bundle.c_str(); }, [] { return save.c_str(); }};
    LoadSave_SetAreas(&kAreas);
    const auto put = [](const std::string& path, const char* text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    put(tmp / "pads_db.txt", "# mine\n00000000000000000000000000000003,Desk pad,a:b0,\n");
    EXPECT_EQ(Gamepad_AddMappingsFromFile("pads_db.txt"), 1);
    put(save + "pads_db.txt", "00000000000000000000000000000004,Saved pad,a:b0,\n00000000000000000000000000000005,Two,a:b0,\n");
    EXPECT_EQ(Gamepad_AddMappingsFromFile("pads_db.txt"), 2);
    EXPECT_EQ(Gamepad_AddMappingsFromFile((tmp / "save/pads_db.txt").c_str()), 2);  // inside the save area
    EXPECT_EQ(Gamepad_AddMappingsFromFile("/nonexistent/gamecontrollerdb.txt"), 0);
    EXPECT_EQ(Gamepad_AddMappingsFromFile("../pads_db.txt"), 0);
    EXPECT_EQ(Gamepad_AddMappingsFromFile(nullptr), 0);
    LoadSave_SetAreas(nullptr);
}

// Mapping texts are outside input: any bytes parse or are refused without reading out of
// bounds (the sanitizer run watches).
TEST_F(GamepadMappings, ArbitraryBytesNeverBreakTheParser) {
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    const char alphabet[] = "abhx0123456789.,:+-~#\r\n platformleftxguide";
    std::vector<char> text(4096);
    for (int round = 0; round < 200; ++round) {
        const size_t length = next() % text.size();
        for (size_t i = 0; i < length; ++i) {
            text[i] = next() % 8 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % (sizeof alphabet - 1)];
        }
        Gamepad_ParseMappingText(text.data(), static_cast<int32_t>(length));
        for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) {
            char* shown = GamepadMapping_ToString(m);
            ASSERT_NE(shown, nullptr);
            MemoryManager_Free(shown);
        }
        Gamepad_ClearDatabase();
    }
}

TEST_F(GamepadMappings, ApplyingAMappingBuildsTheStandardLayout) {
    CGamepadMapping* m =
        Gamepad_ParseMapping("g,n,a:b1,b:b0,guide:b2,back:b3,lefttrigger:a2,dpup:h0.1,leftx:a0,lefty:a1,rightx:a3");
    ASSERT_NE(m, nullptr);
    Gamepad pad;
    std::memset(&pad, 0, sizeof pad);
    pad.threshold = 0.5f;
    const float buttons[5] = {0, 1, 1, 0, 1};
    const float axes[4] = {0.1f, 0.2f, -1.0f, 0.4f};
    const int32_t hats[1] = {1 | 8};
    CGamepadMapping_Apply(&pad, m, buttons, 5, axes, 4, hats, 1);
    EXPECT_EQ(pad.buttonCount, 17 + 1);  // raw button 4 is the only unused one
    EXPECT_EQ(pad.buttons[0], 1.0f);      // a from raw 1
    EXPECT_EQ(pad.buttons[6], 0.0f);      // the trigger axis at rest
    EXPECT_EQ(pad.buttons[8], 1.0f);      // guide
    EXPECT_EQ(pad.buttons[12], 1.0f);     // d-pad up from the hat
    EXPECT_EQ(pad.buttons[16], 0.0f);     // back
    EXPECT_EQ(pad.buttons[17], 1.0f);     // raw button 4
    EXPECT_EQ(pad.axisCount, 4 + 1);      // raw axis 2 fed a button, so it stays an extra axis
    EXPECT_FLOAT_EQ(pad.axes[2], 0.4f);
    EXPECT_FLOAT_EQ(pad.axes[3], 0.0f);
    EXPECT_FLOAT_EQ(pad.axes[4], -1.0f);
    const float pressed[4] = {0.1f, 0.2f, 1.0f, 0.4f};
    CGamepadMapping_Apply(&pad, m, buttons, 5, pressed, 4, hats, 1);
    EXPECT_EQ(pad.buttons[6], 1.0f);
    // Sources outside the device give 0.
    CGamepadMapping_Apply(&pad, m, buttons, 1, axes, 1, hats, 0);
    EXPECT_EQ(pad.buttons[0], 0.0f);
    EXPECT_EQ(pad.buttons[12], 0.0f);
    GamepadMapping_Free(m);
}

TEST(GamepadValues, DeadZoneThresholdAndAxisAsButton) {
    Gamepad pad;
    std::memset(&pad, 0, sizeof pad);
    pad.axisCount = 2;
    pad.buttonCount = 12;
    pad.threshold = 0.5f;
    struct Case {
        float deadZone, value, expected;
    };
    const Case cases[] = {{0.25f, 0.2f, 0.0f}, {0.25f, 0.625f, 0.5f}, {0.25f, -1.0f, -1.0f},
                          {1.0f, 0.5f, 0.0f},  {1.0f, -1.0f, -1.0f},  {0.0f, 0.3f, 0.3f}};
    for (const Case& c : cases) {
        pad.deadZone = c.deadZone;
        pad.axes[0] = c.value;
        EXPECT_FLOAT_EQ(pad.AxisValue(0), c.expected) << c.deadZone << " " << c.value;
        EXPECT_FLOAT_EQ(pad.AxisValue(0x8000), -c.expected);
    }
    EXPECT_EQ(pad.AxisValue(5), 0.0f);
    EXPECT_EQ(pad.AxisValue(-1), 0.0f);
    pad.buttons[10] = 128.0f / 256.0f;
    EXPECT_TRUE(pad.ButtonDown(10));
    pad.buttons[10] = 127.0f / 256.0f;
    EXPECT_FALSE(pad.ButtonDown(10));
    // An axis read as a button, negative half, against the previous step.
    pad.deadZone = 0.1f;
    pad.previousAxes[1] = 0.0f;
    pad.axes[1] = -0.8f;
    EXPECT_TRUE(pad.ButtonPressed(0x1000 | 0x2000 | 1));
    EXPECT_FALSE(pad.ButtonDown(0x1000 | 1));
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 10), 127.0f / 256.0f);  // a button read as an axis
}

TEST(GamepadCodes, ConstantsTranslatePerSlotKind) {
    EXPECT_EQ(Gamepad_ButtonCode(0, 32769), 12);  // gp_face1 on a standard slot
    EXPECT_EQ(Gamepad_ButtonCode(0, 32777), 5);   // gp_select
    EXPECT_EQ(Gamepad_ButtonCode(0, 40000), 0);
    EXPECT_EQ(Gamepad_ButtonCode(0, 7), 7);
    EXPECT_EQ(Gamepad_ButtonCode(4, 32769), 0);
    EXPECT_EQ(Gamepad_ButtonCode(4, 32777), 8);  // guide on a mapped pad
    EXPECT_EQ(Gamepad_ButtonCode(4, 40000), 40000);
    EXPECT_EQ(Gamepad_AxisCode(1, 32786), 0x8001);
    EXPECT_EQ(Gamepad_AxisCode(1, 32790), 0);
    EXPECT_EQ(Gamepad_AxisCode(5, 32786), 1);
}

// ---- Slots over a fake controller layer -----------------------------------------------------

struct FakeDevice {
    int32_t id;
    bool standard;
    float buttons[16];
    float axes[4];
};
std::vector<FakeDevice> g_devices;
std::vector<std::string> g_notices;

bool FakeInit() { return true; }
int32_t FakeEnumerate(HostPadDevice* out, int32_t capacity) {
    int32_t n = 0;
    for (const FakeDevice& d : g_devices) {
        if (n >= capacity) break;
        std::memset(&out[n], 0, sizeof out[n]);
        out[n].instanceId = d.id;
        out[n].standard = d.standard;
        out[n].productGuid[0] = static_cast<uint8_t>(d.id);
        std::strcpy(out[n].name, "Fake pad");
        ++n;
    }
    return n;
}
FakeDevice* Find(int32_t id) {
    for (FakeDevice& d : g_devices) {
        if (d.id == id) return &d;
    }
    return nullptr;
}
bool FakeOpen(int32_t id, bool) { return Find(id) != nullptr; }
void FakeClose(int32_t) {}
bool FakeReadStandard(int32_t id, float* buttons, float* axes) {
    FakeDevice* d = Find(id);
    if (!d) return false;
    std::memcpy(buttons, d->buttons, sizeof d->buttons);
    std::memcpy(axes, d->axes, sizeof d->axes);
    return true;
}
bool FakeRawCounts(int32_t id, int32_t* b, int32_t* a, int32_t* h) {
    if (!Find(id)) return false;
    *b = 4;
    *a = 2;
    *h = 1;
    return true;
}
bool FakeReadRaw(int32_t id, float* buttons, int32_t nb, float* axes, int32_t na, int32_t* hats, int32_t nh) {
    FakeDevice* d = Find(id);
    if (!d) return false;
    for (int32_t i = 0; i < nb; ++i) buttons[i] = d->buttons[i];
    for (int32_t i = 0; i < na; ++i) axes[i] = d->axes[i];
    for (int32_t i = 0; i < nh; ++i) hats[i] = 0;
    return true;
}
void FakeRumble(int32_t, float, float) {}
const GamepadBackend kFake = {FakeInit, FakeEnumerate, FakeOpen, FakeClose, FakeReadStandard, FakeRawCounts,
                              FakeReadRaw, FakeRumble};

class GamepadSlots : public ::testing::Test {
protected:
    void SetUp() override {
        g_devices.clear();
        g_notices.clear();
        g_GamepadSystemEventSink = [](const char* type, int32_t pad) {
            g_notices.push_back(std::string(type) + " " + std::to_string(pad));
        };
        Gamepad_SetBackend(&kFake);
        g_GameHeader.optionMaskB = ~0ull;
        g_MainWindowActive = true;
        g_IONoDirectInput = false;
        Gamepad_CreatePool();
        Gamepad_InitDevices();
    }
    void TearDown() override {
        Gamepad_Shutdown();
        Gamepad_SetBackend(nullptr);
        g_GamepadSystemEventSink = nullptr;
        g_IONoDirectInput = false;
    }
    static void Plug(int32_t id, bool standard) {
        g_devices.push_back(FakeDevice{id, standard, {}, {}});
        Gamepad_Rescan();
    }
    static void Unplug(int32_t id) {
        for (size_t i = 0; i < g_devices.size(); ++i) {
            if (g_devices[i].id == id) g_devices.erase(g_devices.begin() + static_cast<long>(i));
        }
        Gamepad_Rescan();
    }
};

using Notices = std::vector<std::string>;

TEST_F(GamepadSlots, TwelveSlotsWithNothingAttached) {
    EXPECT_EQ(Gamepad_GetSlotCount(), 12);
    EXPECT_EQ(Gamepad_GetSlot(12), nullptr);
    EXPECT_FALSE(Gamepad_GetSlot(0)->connected);
    Gamepad_Shutdown();
    g_IONoDirectInput = true;
    Gamepad_CreatePool();
    Gamepad_InitDevices();
    EXPECT_EQ(Gamepad_GetSlotCount(), 4);
}

TEST_F(GamepadSlots, StandardPadConnectsAtOnceAndIsReadWhileTheWindowIsActive) {
    Plug(7, true);
    EXPECT_EQ(g_notices, (Notices{"gamepad discovered 0"}));
    Gamepad* pad = Gamepad_GetSlot(0);
    EXPECT_STREQ(pad->description, "XInput STANDARD GAMEPAD");
    Find(7)->axes[1] = -1.0f;  // pushed down
    Find(7)->buttons[12] = 1.0f;
    Gamepad_Update();
    EXPECT_GT(pad->AxisValue(Gamepad_AxisCode(0, 32786)), 0.0f);
    EXPECT_TRUE(pad->ButtonPressed(Gamepad_ButtonCode(0, 32769)));
    g_MainWindowActive = false;  // values freeze while another window is active
    Find(7)->buttons[12] = 0.0f;
    Gamepad_Update();
    EXPECT_TRUE(pad->ButtonDown(12));
    g_MainWindowActive = true;
    Unplug(7);
    EXPECT_EQ(g_notices, (Notices{"gamepad discovered 0", "gamepad lost 0"}));
    EXPECT_STREQ(pad->description, "");
    EXPECT_FALSE(pad->ButtonDown(12));
}

TEST_F(GamepadSlots, OtherControllersConnectAtTheirFirstPollAndKeepTheirSlot) {
    Plug(3, false);
    EXPECT_EQ(g_notices, Notices{});
    Gamepad_Update();
    EXPECT_EQ(g_notices, (Notices{"gamepad discovered 4"}));
    EXPECT_EQ(Gamepad_GetSlot(4)->buttonCount, 4);
    EXPECT_STREQ(Gamepad_GetSlot(4)->description, "Fake pad");
    EXPECT_STREQ(Gamepad_GetSlot(4)->guid, "03000000000000000000000000000000");
    Plug(9, false);
    Gamepad_Update();
    Unplug(3);
    Plug(3, false);  // replugged: the slot of the last device lost
    Gamepad_Update();
    EXPECT_EQ(g_notices, (Notices{"gamepad discovered 4", "gamepad discovered 5", "gamepad lost 4", "gamepad discovered 4"}));
    Gamepad_PostDiscoveredEvents();
    EXPECT_EQ(g_notices.back(), "gamepad discovered 5");
}

class GamepadBuiltinsTest : public GamepadSlots {
protected:
    void SetUp() override {
        GamepadSlots::SetUp();
        Builtin_Shutdown();
        InitGamepadFunctions();
    }
    void TearDown() override {
        Builtin_Shutdown();
        Gamepad_ClearDatabase();
        GamepadSlots::TearDown();
    }
    static std::string Text(const char* name, std::vector<double> numbers) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id));
        BuiltinFunction function = nullptr;
        Builtin_GetEntry(id, nullptr, &function, nullptr);
        std::vector<ScriptValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) ScriptValue_SetReal(&args[i], numbers[i]);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        function(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        std::string shown = result.Kind() == VALUE_STRING ? ScriptValue_GetText(&result)
                            : result.Kind() == VALUE_REAL ? std::to_string(result.real)
                                                          : "?";
        ScriptValue_Free(&result);
        return shown;
    }
};

TEST_F(GamepadBuiltinsTest, AnswersForSlotsAndBadIndexes) {
    EXPECT_EQ(Builtin_Count(), 29);
    EXPECT_EQ(Text("gamepad_get_device_count", {}), "12.000000");
    EXPECT_EQ(Text("gamepad_get_guid", {0}), "none");
    EXPECT_EQ(Text("gamepad_get_mapping", {0}), "no mapping");
    EXPECT_EQ(Text("gamepad_get_guid", {12}), "device index out of range");
    EXPECT_EQ(Text("gamepad_get_mapping", {-1}), "device index out of range");
    EXPECT_EQ(Text("gamepad_is_connected", {40}), "0.000000");
    EXPECT_EQ(Text("gamepad_get_description", {40}), "");
    EXPECT_EQ(Text("gamepad_button_check", {40, 32769}), "0.000000");

    g_Headless = true;
    EXPECT_EQ(Text("gamepad_set_axis_deadzone", {0, 0.25}), "0.000000");
    EXPECT_EQ(Text("gamepad_set_axis_deadzone", {0, 1.5}), "0.000000");
    g_Headless = false;
    g_ExitCode = 0;
    EXPECT_EQ(Text("gamepad_get_axis_deadzone", {0}), "0.250000");

    Plug(2, false);
    Gamepad_Update();
    EXPECT_EQ(Text("gamepad_button_count", {4}), std::to_string(4.0));
    EXPECT_EQ(Text("gamepad_get_mapping", {4}), "no mapping");
}

}  // namespace
