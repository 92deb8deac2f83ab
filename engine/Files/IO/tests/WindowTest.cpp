#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Compiled/Constants.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputBuiltins.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/VirtualKeys.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Host/Window/HostWindow.h"
#include "engine/Platform/Thread.h"

namespace {

class WindowFixture : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        WindowState_Reset();
        g_DisplayResetCountdown = 0;
        GuiLayer_Reset();
        g_LayerRuntime = false;
        IO_SetRecording(nullptr, nullptr);
        IO_Init();
        IO_Update();
        g_QuitPosted = false;
    }
    void TearDown() override {
        IO_Shutdown();
        WindowState_Reset();
        GuiLayer_Reset();
        g_QuitPosted = false;
        g_MainWindowActive = true;
        World::TearDown();
    }
    void View(int32_t i, float portX, float portY, float portW, float portH, float viewX, float viewY, float viewW,
              float viewH, float angle = 0) {
        room.viewsEnabled = true;
        room.views[i].visible = true;
        room.views[i].surfaceId = -1;
        ViewMapping_Set(i, portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle, -1, -1);
    }
};

using Window = WindowFixture;

std::vector<int32_t> DisplayRect() {
    int32_t x0, y0, x1, y1;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    return {x0, y0, x1, y1};
}

TEST_F(Window, DisplayRectangleLetterboxesOnlyWithKeepAspect) {
    struct Case {
        bool keepAspect;
        int32_t surfaceW, surfaceH, clientW, clientH;
        std::vector<int32_t> rect;
    };
    const Case cases[] = {
        {true, 640, 360, 800, 600, {0, 75, 800, 525}},   // too tall: bars above and below
        {true, 640, 480, 1000, 480, {180, 0, 820, 480}},  // too wide: bars left and right
        {false, 640, 360, 800, 600, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        g_WindowState.keepAspect = c.keepAspect;
        g_ApplicationSurfaceState.width = c.surfaceW;
        g_ApplicationSurfaceState.height = c.surfaceH;
        g_WindowState.clientWidth = c.clientW;
        g_WindowState.clientHeight = c.clientH;
        EXPECT_EQ(DisplayRect(), c.rect);
    }
    g_WindowState.keepAspect = true;
    g_ApplicationSurfaceState.inUse = false;
    EXPECT_EQ(DisplayRect(), (std::vector<int32_t>{0, 0, 800, 600}));
}

TEST_F(Window, ClientToRoomWithoutViewsScalesByTheRoom) {
    room.width = 1280;
    room.height = 960;
    int32_t rx = -1, ry = -1;
    Window_ToRoom(100, 50, &rx, &ry);
    EXPECT_EQ(rx, 200);
    EXPECT_EQ(ry, 100);
    CurrentRoom = nullptr;
    Window_ToRoom(100, 50, &rx, &ry);
    EXPECT_EQ(rx, 100);
    g_IOState.deviceX[3] = 7;
    g_IOState.deviceY[3] = 8;
    EXPECT_EQ(IO_MouseRoomX(3), 7);  // no room: the client position itself
    EXPECT_EQ(IO_MouseRoomX(10), 0);
    EXPECT_EQ(IO_MouseRoomY(-1), 0);
}

TEST_F(Window, ClientToRoomThroughViews) {
    room.width = 2000;
    room.height = 2000;
    // Two side-by-side ports of 320 x 480: the left shows (100, 200) at twice the size, the
    // right shows (1000, 0) at the same size.
    View(0, 0, 0, 320, 480, 100, 200, 640, 960);
    View(1, 320, 0, 320, 480, 1000, 0, 320, 480);
    struct Case {
        int32_t wx, wy, rx, ry, view;
    };
    const Case cases[] = {
        {10, 10, 120, 220, 0},
        {330, 10, 1010, 10, 1},
        {319, 479, 738, 1158, 0},
    };
    for (const Case& c : cases) {
        int32_t rx = 0, ry = 0;
        Window_ToRoom(c.wx, c.wy, &rx, &ry);
        EXPECT_EQ(rx, c.rx) << c.wx;
        EXPECT_EQ(ry, c.ry) << c.wx;
        EXPECT_EQ(Window_ViewAtPoint(c.wx, c.wy), c.view);
    }
    // A view drawn into a surface does not take part.
    room.views[1].surfaceId = 3;
    EXPECT_EQ(Window_ViewAtPoint(330, 10), -1);
    int32_t rx = 0, ry = 0;
    Window_ToRoom(330, 10, &rx, &ry);  // outside every view: mapped through the lowest one
    EXPECT_EQ(rx, 100 + 2 * 330);
}

TEST_F(Window, ViewWithoutAPortLeavesTheOutputs) {
    View(0, 0, 0, 0, 480, 0, 0, 640, 480);
    int32_t rx = 11, ry = 12;
    Window_ToRoomThroughView(0, 5, 5, &rx, &ry);
    Window_ToRoomThroughView(40, 5, 5, &rx, &ry);
    EXPECT_EQ(rx, 11);
    EXPECT_EQ(ry, 12);
    g_IOState.deviceX[0] = 33;
    EXPECT_EQ(Window_ViewMouseX(0), 33);  // defined: the client position
}

TEST_F(Window, ExtremeMousePositionsSaturate) {
    // A recording may hold any position: the room position goes to the edge of the int32
    // range, never past it. Bars left and right (x0 > 0) and a port offset make the
    // differences that once overflowed.
    room.width = 1280;
    room.height = 960;
    g_WindowState.keepAspect = true;
    g_ApplicationSurfaceState.width = 640;
    g_ApplicationSurfaceState.height = 480;
    g_WindowState.clientWidth = 1000;
    g_WindowState.clientHeight = 480;
    struct Case {
        const char* layout;
        float angle;  // NaN: no view
    };
    const Case layouts[] = {{"no view", NAN}, {"view", 0.0f}, {"rotated view", 30.0f}};
    for (const Case& layout : layouts) {
        SCOPED_TRACE(layout.layout);
        ViewMapping_Reset();
        if (!std::isnan(layout.angle)) View(0, 50, 40, 320, 240, 100, 200, 640, 480, layout.angle);
        for (int32_t w : {INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
            g_IOState.deviceX[0] = g_IOState.deviceY[0] = w;
            const int32_t edge = w < 0 ? INT32_MIN : INT32_MAX;
            int32_t rx = 0, ry = 0;
            Window_ToRoom(w, w, &rx, &ry);
            if (std::isnan(layout.angle) || layout.angle == 0.0f) {
                EXPECT_EQ(rx, edge) << w;
                EXPECT_EQ(ry, edge) << w;
                EXPECT_EQ(IO_MouseRoomX(0), edge) << w;
                EXPECT_EQ(Window_ViewMouseY(0), std::isnan(layout.angle) ? w : edge) << w;
            }
            Window_ViewAtPoint(w, w / -2);
            Window_ToRoomThroughView(0, w, w / -2, &rx, &ry);
        }
    }
    // Floats of any size come back as the edge too.
    View(0, 0, 0, 640, 480, 0, 0, 640, 480);
    int32_t wx = 0, wy = 0;
    Room_ToWindowThroughView(0, 3e38f, -3e38f, &wx, &wy);
    EXPECT_EQ(wx, INT32_MAX);
    EXPECT_EQ(wy, INT32_MIN);
    Room_ToWindowThroughView(0, NAN, INFINITY, &wx, &wy);
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, INT32_MAX);
}

TEST_F(Window, RotationThresholdsDifferByDirection) {
    View(0, 0, 0, 640, 480, 0, 0, 640, 480, 0.005f);
    int32_t wx = 0, wy = 0;
    Room_ToWindowThroughView(0, 320.0f, 10.0f, &wx, &wy);  // below 0.01: unrotated
    EXPECT_EQ(wx, 320);
    EXPECT_EQ(wy, 10);
    int32_t rx = 0, ry = 0;
    Window_ToRoomThroughView(0, 320, 10, &rx, &ry);  // above 0.0001: rotated about the centre
    EXPECT_EQ(rx, 320);
    EXPECT_EQ(ry, 10);  // a tiny angle moves this point by less than half a pixel
    Window_ToRoomThroughView(0, 0, 0, &rx, &ry);
    EXPECT_EQ(rx, 0);
}

TEST_F(Window, SizeRequestsScheduleADisplayReset) {
    Window_SetSize(0, 600);
    EXPECT_EQ(Window_GetRequestedWidth(), 0);
    Window_SetSize(640, 480);  // the current size: only the request changes
    EXPECT_EQ(Window_GetRequestedWidth(), 640);
    EXPECT_EQ(g_DisplayResetCountdown, 0);
    Window_SetSize(800, 600);
    Window_SetSize(1024, 768);
    EXPECT_EQ(g_DisplayResetCountdown, 10);
    Window_SetFullscreen(true);
    EXPECT_EQ(g_WindowState.windowedWidth, 640);
    Window_SetFullscreen(false);
    Window_SetSize(800, 600);
    EXPECT_EQ(g_DisplayResetCountdown, 1);
    g_DisplayResetCountdown = 0;
}

TEST_F(Window, HeaderSizeFitsTheScreen) {
    struct Case {
        int32_t w, h, decoration;
        bool keepAspect;
        int32_t fitW, fitH;
    };
    const Case cases[] = {
        // 1366 wide first: 1080 * 1366 / 1920 = 768, then 768 > 768 - 30 shrinks again.
        {1920, 1080, 30, true, 1312, 738},
        {1920, 1080, 30, false, 1366, 738},
        {800, 600, 30, true, 800, 600},
        {1000, 900, 0, true, 853, 768},
    };
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        Window_FitToScreen(&w, &h, 1366, 768, c.decoration, c.keepAspect);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
}

TEST_F(Window, CursorCaptionAndColour) {
    Window_SetCursor(5);
    EXPECT_EQ(Window_GetCursor(), 5);
    EXPECT_EQ(Window_CursorEntry(5), -1);
    EXPECT_EQ(Window_CursorEntry(-2), 0);
    EXPECT_EQ(Window_CursorEntry(-15), 11);
    EXPECT_EQ(Window_CursorEntry(-21), 10);
    EXPECT_EQ(Window_CursorEntry(-23), -1);
    Window_SetCaption("Isle", false);
    EXPECT_STREQ(Window_GetCaption(), "Isle");
    Window_SetCaption(nullptr, false);
    EXPECT_STREQ(Window_GetCaption(), "");
    Window_SetColour(0x12345678);
    EXPECT_EQ(Window_GetColour(), 0x345678u);
    EXPECT_EQ(g_WindowState.backgroundColour, 0xFF345678u);
}

TEST_F(Window, EventsReachThePendingInput) {
    const HostEvent events[] = {
        {HOST_EVENT_MOUSE_MOVE, 0, 9, 10}, {HOST_EVENT_MOUSE_DOWN, 1, 9, 10}, {HOST_EVENT_MOUSE_DOWN, 2, 9, 10},
        {HOST_EVENT_MOUSE_UP, 1, 9, 10},   {HOST_EVENT_KEY_DOWN, 'W', 0, 0},  {HOST_EVENT_CHAR, 'w', 0, 0},
    };
    for (const HostEvent& e : events) Window_HandleEvent(e);
    EXPECT_EQ(g_WindowState.captureCount, 1);  // one button still held keeps the capture
    Window_HandleEvent({HOST_EVENT_MOUSE_UP, 2, 9, 10});
    EXPECT_EQ(g_WindowState.captureCount, 0);
    Window_HandleEvent({HOST_EVENT_MOUSE_UP, 2, 9, 10});
    EXPECT_EQ(g_WindowState.captureCount, 0);
    IO_Update();
    EXPECT_TRUE(IO_KeyDown('W'));
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "w");
    EXPECT_EQ(Window_GetMouseX(), 9);

    // Losing the focus lets go of everything held.
    Window_HandleEvent({HOST_EVENT_FOCUS, 0, 0, 0});
    IO_Update();
    EXPECT_FALSE(IO_KeyDown('W'));
    EXPECT_FALSE(g_MainWindowActive);
    Window_HandleEvent({HOST_EVENT_FOCUS, 1, 0, 0});
    EXPECT_TRUE(g_MainWindowActive);

    Window_HandleEvent({HOST_EVENT_RESIZED, 1024, 0, 0});
    EXPECT_EQ(g_WindowState.clientWidth, 1024);
    EXPECT_EQ(g_WindowState.clientHeight, 1);
    EXPECT_EQ(g_DisplayResetCountdown, 10);

    Window_HandleEvent({HOST_EVENT_ALT_ENTER, 0, 0, 0});  // the full-screen switch option is on
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_DisplayResetCountdown, 1);

    EXPECT_FALSE(g_QuitPosted);
    Window_HandleEvent({HOST_EVENT_CLOSE, 0, 0, 0});
    EXPECT_TRUE(g_QuitPosted);
}

TEST_F(Window, AltF4EndsALaunchedGameInsteadOfQuitting) {
    g_LaunchedFromGame = true;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    Window_HandleEvent({HOST_EVENT_ALT_F4, 0, 0, 0});
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_END_GAME);
    EXPECT_FALSE(g_QuitPosted);
    g_LaunchedFromGame = false;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    Window_HandleEvent({HOST_EVENT_ALT_F4, 0, 0, 0});
    EXPECT_TRUE(g_QuitPosted);
}

std::string Flags(int32_t key);

// A key event posted into the system's own queue travels the whole way: the pump translates
// it, the pending record takes it, the step sees it. The dummy video driver needs no display.
TEST_F(Window, SystemKeyEventsReachTheStep) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    int32_t w = 0, h = 0;
    if (!HostWindow_GetScreenSize(&w, &h)) GTEST_SKIP() << "no video layer";
    Thread_MarkMainThread();
    HostWindow_PostKey('A', true);
    HostWindow_PostKey(VK_RETURN, true);
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Flags('A'), "dp-");
    EXPECT_EQ(IO_GetLastKey(), VK_RETURN);
    EXPECT_EQ(IO_GetLastChar(), 13);  // the synthesised character
    HostWindow_PostKey('A', false);
    Window_ProcessMessages();
    IO_Update();
    EXPECT_EQ(Flags('A'), "--r");
    HostWindow_Shutdown();
}

// ---- Virtual keys ---------------------------------------------------------------------------

void Touch(int32_t x, int32_t y, bool down) {
    g_PointerTable[0] = {down ? static_cast<int32_t>(0x80000003u) : 0, x, y, 0, 0};
    IO_StartFrame();
    IO_Update();
}

std::string Flags(int32_t key) {
    return std::string(IO_KeyDown(key) ? "d" : "-") + (IO_KeyPressed(key) ? "p" : "-") + (IO_KeyReleased(key) ? "r" : "-");
}

TEST_F(Window, VirtualKeysFromTheOptionsFile) {
    Code_Constant_Init();
    const char* text =
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=4\n"
        "[IO_BUTTON_0]\nX=10\nY=10\nW=20\nH=20\nKEY=A\n"
        "[IO_BUTTON_1]\nX=100\nY=10\nW=20\nH=20\nKEY=vk_space\n"
        "[IO_BUTTON_2]\nKEY=MB_LEFT\n"
        "[IO_BUTTON_3]\nX=200\nY=10\nW=20\nH=20\nBUTTON=MB_LEFT\n";
    IniFile ini;
    ini.OpenFromString(text);
    IO_LoadVirtualKeys(&ini);
    const VirtualKey* keys = IO_GetVirtualKeys();
    EXPECT_EQ(keys[0].key, 'A');
    EXPECT_EQ(keys[0].right, 30);
    EXPECT_EQ(keys[1].key, 32);
    EXPECT_EQ(keys[2].key, 0);
    EXPECT_EQ(keys[3].button, 1);
    EXPECT_EQ(keys[3].flags, VIRTUAL_KEY_IN_USE);
    EXPECT_EQ(keys[4].flags, 0);

    Touch(205, 15, true);
    EXPECT_TRUE(IO_MouseButtonPressed(1));
    Code_Constant_Clear();
}

TEST_F(Window, TouchedVirtualKeyPressesThenHoldsThenReleases) {
    VirtualKey* key = IO_FindFreeVirtualKey();
    ASSERT_NE(key, nullptr);
    *key = VirtualKey{VIRTUAL_KEY_IN_USE, key->index, 10, 10, 30, 30, 20, 20, 0, 0, 'K', 0};
    Touch(30, 15, true);  // the right edge is outside
    EXPECT_EQ(Flags('K'), "---");
    Touch(29, 29, true);
    EXPECT_EQ(Flags('K'), "-p-");
    Touch(29, 29, true);
    EXPECT_EQ(Flags('K'), "d--");
    Touch(29, 29, false);
    EXPECT_EQ(Flags('K'), "--r");
    Touch(29, 29, false);
    EXPECT_EQ(Flags('K'), "---");

    // Slot 40 is beyond the 32-bit touch mask.
    VirtualKey* far = &IO_GetVirtualKeys()[40];
    *far = VirtualKey{VIRTUAL_KEY_IN_USE, 40, 100, 100, 120, 120, 20, 20, 0, 0, 'L', 0};
    Touch(110, 110, true);
    EXPECT_EQ(Flags('L'), "---");
    IO_ClearVirtualKeys();
    EXPECT_EQ(IO_GetVirtualKeys()[0].flags, 0);
}

TEST_F(Window, VisibleVirtualKeysBecomeSixVerticesEach) {
    VirtualKey* key = IO_FindFreeVirtualKey();
    *key = VirtualKey{VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE, key->index, 0, 0, 320, 240, 320, 240, 0, 0, 'A', 0};
    VirtualKeyVertex v[6];
    ASSERT_EQ(IO_BuildVirtualKeyVertices(v, 6), 6);
    EXPECT_FLOAT_EQ(v[2].x, 320.0f);
    EXPECT_FLOAT_EQ(v[2].y, 240.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    key->flags = VIRTUAL_KEY_IN_USE;
    EXPECT_EQ(IO_BuildVirtualKeyVertices(v, 6), 0);
}

// ---- Built-ins ------------------------------------------------------------------------------

class WindowBuiltins : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        IO_RegisterInteractionFunctions();
        IO_RegisterPlatformInputFunctions();
        Window_RegisterEventExternalFunctions();
    }
    static ScriptValue Call(const char* name, std::vector<double> numbers) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
        BuiltinFunction function = nullptr;
        Builtin_GetEntry(id, nullptr, &function, nullptr);
        std::vector<ScriptValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) ScriptValue_SetReal(&args[i], numbers[i]);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        function(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    static double Number(const char* name, std::vector<double> numbers = {}) {
        ScriptValue r = Call(name, numbers);
        const double d = r.Kind() == VALUE_REAL ? r.real : -999;
        ScriptValue_Free(&r);
        return d;
    }
    static bool Undefined(const char* name, std::vector<double> numbers = {}) {
        ScriptValue r = Call(name, numbers);
        const bool undefined = r.Kind() == VALUE_UNDEFINED;
        ScriptValue_Free(&r);
        return undefined;
    }
};

TEST_F(WindowBuiltins, MouseButtonSelection) {
    IO_OnMouseDown(2, 0, 0);
    IO_Update();
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    const Case cases[] = {
        {"mouse_check_button", {-1}, 1},
        {"mouse_check_button", {0}, 0},
        {"mouse_check_button", {2}, 1},
        {"mouse_check_button", {4}, 0},
        {"mouse_check_button_pressed", {0}, 0},
        {"mouse_check_button_released", {0}, 1},
        {"device_mouse_check_button", {0, 2}, 1},
        {"device_mouse_check_button", {12, 1}, 0},
        {"Quorrin_MouseCheckButton", {0, 2}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Number(c.name, c.args), c.result) << c.name << " " << c.args.back();
    IO_Update();
    EXPECT_EQ(Number("mouse_check_button_pressed", {0}), 1);  // no new press this step
}

TEST_F(WindowBuiltins, GuiLayerAndApplicationSurface) {
    EXPECT_EQ(Number("display_set_gui_size", {-1, -1}), 0);
    EXPECT_EQ(Number("display_get_gui_width"), 640);
    EXPECT_EQ(Number("display_set_gui_size", {320, 200}), 0);
    EXPECT_EQ(Number("display_get_gui_height"), 200);
    Call("display_set_gui_maximise", {});
    EXPECT_EQ(g_GuiLayer.xScale, 1.0f);
    EXPECT_EQ(g_GuiLayer.xOffset, GUI_NO_OFFSET);
    Call("display_set_gui_maximize", {2, 3});
    EXPECT_EQ(g_GuiLayer.yScale, 3.0f);
    EXPECT_EQ(g_GuiLayer.yOffset, GUI_NO_OFFSET);
    EXPECT_EQ(g_GuiLayer.width, -1);

    g_ApplicationSurfaceState.width = 800;
    g_ApplicationSurfaceState.height = 450;
    Call("application_surface_enable", {0});
    EXPECT_EQ(Number("application_surface_is_enabled"), 0);
    Call("application_surface_enable", {1});
    EXPECT_EQ(g_ApplicationSurfaceState.restoreWidth, 800);

    g_IOState.deviceX[2] = 11;
    g_GuiTransform[0] = 0.5f;
    EXPECT_EQ(Number("device_mouse_raw_x", {2}), 11);
    EXPECT_EQ(Number("device_mouse_raw_x", {10}), 0);
    EXPECT_EQ(Number("device_mouse_x_to_gui", {2}), 5);
    EXPECT_TRUE(Undefined("device_mouse_x_to_gui", {10}));
}

TEST_F(WindowBuiltins, VirtualKeyHandles) {
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 10, 10, 'A'}), 1);
    for (int i = 1; i < IO_VIRTUAL_KEY_COUNT; ++i) Number("virtual_key_add", {0, 0, 1, 1, 'B'});
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 1, 1, 'C'}), -1);
    Call("virtual_key_show", {1});
    EXPECT_EQ(IO_GetVirtualKeys()[0].flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_VISIBLE);
    static std::string printed;
    printed.clear();
    Console_SetStdoutSink([](const char* text, size_t length) { printed.append(text, length); });
    g_Headless = true;
    Call("virtual_key_hide", {0});
    Call("virtual_key_show", {129});
    g_Headless = false;
    Console_SetStdoutSink(nullptr);
    g_ExitCode = 0;
    size_t count = 0;
    for (size_t at = printed.find("Illegal virtual key handle"); at != std::string::npos;
         at = printed.find("Illegal virtual key handle", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(IO_GetVirtualKeys()[128 - 1].flags, VIRTUAL_KEY_IN_USE);
    Call("virtual_key_delete", {1});
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 1, 1, 'D'}), 1);
}

TEST_F(WindowBuiltins, ApplicationPositionIsTheDisplayRectangle) {
    ScriptValue r = Call("application_get_position", {});
    ASSERT_EQ(r.Kind(), VALUE_ARRAY);
    ScriptValue element;
    ScriptValue_InitUnset(&element);
    ScriptValue_GetIndexed(&element, &r, 2);
    EXPECT_EQ(element.real, 640);
    ScriptValue_Free(&element);
    ScriptValue_Free(&r);
}

}  // namespace
