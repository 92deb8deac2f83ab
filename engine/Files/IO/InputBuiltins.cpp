#include "engine/Files/IO/InputBuiltins.h"

#include <cmath>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/InputEvents.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/VirtualKeys.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Run/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/Window/HostWindow.h"

namespace {

#define BUILTIN(name) void name(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)

int32_t BackWidth() {
    int32_t w = 0, h = 0;
    Window_GetBackBufferSize(&w, &h);
    return w;
}
int32_t BackHeight() {
    int32_t w = 0, h = 0;
    Window_GetBackBufferSize(&w, &h);
    return h;
}

// mb_any -1, mb_none 0, 1..3 a button, anything else 0.
bool MouseButtonQuery(bool (*flag)(int32_t, int32_t), int32_t device, int32_t button) {
    if (button == -1 || button == 0) {
        bool any = false;
        for (int32_t b = 1; b <= 3; ++b) any = any || flag(b, device);
        return button == -1 ? any : !any;
    }
    return button >= 1 && button <= 3 && flag(button, device);
}

BUILTIN(F_MouseCheckButton) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonDown, 0, Arg_GetInt32(args, 0)));
}
BUILTIN(F_MouseCheckButtonPressed) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonPressed, 0, Arg_GetInt32(args, 0)));
}
BUILTIN(F_MouseCheckButtonReleased) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonReleased, 0, Arg_GetInt32(args, 0)));
}
BUILTIN(F_DeviceMouseCheckButton) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonDown, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
BUILTIN(F_DeviceMouseCheckButtonPressed) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonPressed, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
BUILTIN(F_DeviceMouseCheckButtonReleased) {
    (void)argc;
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonReleased, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
BUILTIN(F_DeviceMouseX) {
    (void)argc;
    ScriptValue_SetReal(result, IO_MouseRoomX(Arg_GetInt32(args, 0)));
}
BUILTIN(F_DeviceMouseY) {
    (void)argc;
    ScriptValue_SetReal(result, IO_MouseRoomY(Arg_GetInt32(args, 0)));
}

BUILTIN(F_KeyboardCheckDirect) {
    (void)argc;
    const int32_t key = Arg_GetInt32(args, 0);
    const bool down = (key >= 0 && key < IO_KEY_COUNT && g_IOPending.keyDown[key]) || HostWindow_IsKeyDown(key);
    Builtin_SetBool(result, down);
}
BUILTIN(F_KeyboardGetNumlock) {
    (void)argc;
    (void)args;
    Builtin_SetBool(result, HostWindow_IsKeyDown(VK_NUMLOCK));
}
BUILTIN(F_KeyboardSetNumlock) {
    (void)argc;
    (void)result;
    if (HostWindow_IsKeyDown(VK_NUMLOCK) != Arg_GetBool(args, 0)) {
        HostWindow_PostKey(VK_NUMLOCK, true);
        HostWindow_PostKey(VK_NUMLOCK, false);
    }
}
BUILTIN(F_KeyboardKeyPress) {
    (void)argc;
    (void)result;
    HostWindow_PostKey(Arg_GetInt32(args, 0), true);
}
BUILTIN(F_KeyboardKeyRelease) {
    (void)argc;
    (void)result;
    HostWindow_PostKey(Arg_GetInt32(args, 0), false);
}
BUILTIN(F_DoNothing) {
    (void)argc;
    (void)args;
    (void)result;
}

// Blocks until the predicate holds, pumping messages; a quit ends the wait too.
template <typename Predicate>
void WaitFor(Predicate done) {
    while (!g_QuitPosted) {
        Window_ProcessMessages();
        if (done()) return;
        Thread_SleepMs(50);
    }
}

BUILTIN(F_KeyboardWait) {
    (void)argc;
    (void)args;
    (void)result;
    IO_SetLastKey(0);
    WaitFor([] { return g_IOPending.lastKey != 0; });
}
BUILTIN(F_MouseWait) {
    (void)argc;
    (void)args;
    (void)result;
    // Only a press after the call counts.
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) g_IOPending.buttonPressed[b] = 0;
    WaitFor([] { return g_IOPending.buttonPressed[0] || g_IOPending.buttonPressed[1] || g_IOPending.buttonPressed[2]; });
}

// ---- Legacy joysticks -----------------------------------------------------------------------

bool ReadJoystick(ScriptValue* args, LegacyJoystick* j) {
    const int32_t id = Arg_GetInt32(args, 0) == 2 ? 2 : 1;
    *j = LegacyJoystick{};
    return g_LegacyJoystickRead && g_LegacyJoystickRead(id, j);
}

BUILTIN(F_JoystickExists) {
    (void)argc;
    LegacyJoystick j;
    Builtin_SetBool(result, ReadJoystick(args, &j));
}
BUILTIN(F_JoystickName) {
    (void)argc;
    LegacyJoystick j;
    ScriptValue_SetString(result, ReadJoystick(args, &j) ? j.name : "");
}
BUILTIN(F_JoystickAxes) {
    (void)argc;
    LegacyJoystick j;
    ScriptValue_SetReal(result, ReadJoystick(args, &j) ? j.axisCount : 0);
}
BUILTIN(F_JoystickButtons) {
    (void)argc;
    LegacyJoystick j;
    ScriptValue_SetReal(result, ReadJoystick(args, &j) ? j.buttonCount : 0);
}
BUILTIN(F_JoystickHasPov) {
    (void)argc;
    LegacyJoystick j;
    Builtin_SetBool(result, ReadJoystick(args, &j) && j.hasPov);
}
BUILTIN(F_JoystickCheckButton) {
    (void)argc;
    LegacyJoystick j;
    const int32_t n = Arg_GetInt32(args, 1);
    Builtin_SetBool(result, ReadJoystick(args, &j) && n >= 1 && n <= 32 && (j.buttons & (1u << (n - 1))));
}

double AxisPosition(uint32_t raw) { return static_cast<double>(static_cast<float>(raw) / 32767.0f - 1.0f); }

template <int Axis>
BUILTIN(F_JoystickAxis) {
    (void)argc;
    LegacyJoystick j;
    if (!ReadJoystick(args, &j)) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    const uint32_t raw[6] = {j.x, j.y, j.z, j.r, j.u, j.v};
    ScriptValue_SetReal(result, AxisPosition(raw[Axis]));
}

BUILTIN(F_JoystickPov) {
    (void)argc;
    LegacyJoystick j;
    if (!ReadJoystick(args, &j)) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    const float degrees = static_cast<float>(j.pov) / 100.0f;
    ScriptValue_SetReal(result, degrees > 360.0f ? -1.0 : static_cast<double>(degrees));
}

BUILTIN(F_JoystickDirection) {
    (void)argc;
    LegacyJoystick j;
    if (!ReadJoystick(args, &j)) {
        ScriptValue_SetReal(result, 101);
        return;
    }
    const int32_t row = j.y < 20000 ? 2 : j.y > 44000 ? 0 : 1;  // 0: 1-2-3, 1: 4-5-6, 2: 7-8-9
    const int32_t column = j.x < 20000 ? 0 : j.x > 44000 ? 2 : 1;
    ScriptValue_SetReal(result, 97 + row * 3 + column);
}

// ---- Application surface, GUI layer, raw mouse and virtual keys -----------------------------

BUILTIN(F_ApplicationSurfaceEnable) {
    (void)argc;
    (void)result;
    ApplicationSurfaceState& s = g_ApplicationSurfaceState;
    if (s.enabled) {
        s.restoreWidth = s.width;
        s.restoreHeight = s.height;
    }
    s.enabled = Arg_GetReal(args, 0) > 0.5;
}
BUILTIN(F_ApplicationSurfaceIsEnabled) {
    (void)argc;
    (void)args;
    Builtin_SetBool(result, g_ApplicationSurfaceState.enabled);
}
BUILTIN(F_ApplicationSurfaceDrawEnable) {
    (void)argc;
    (void)result;
    g_ApplicationSurfaceState.drawEnabled = Arg_GetReal(args, 0) > 0.5;
}
BUILTIN(F_ApplicationGetPosition) {
    (void)argc;
    (void)args;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    ScriptArray_FromReals(result, 4, static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                          static_cast<double>(y1));
}
BUILTIN(F_DisplayGetGuiWidth) {
    (void)argc;
    (void)args;
    ScriptValue_SetReal(result, g_GuiLayer.width < 0 ? BackWidth() : g_GuiLayer.width);
}
BUILTIN(F_DisplayGetGuiHeight) {
    (void)argc;
    (void)args;
    ScriptValue_SetReal(result, g_GuiLayer.height < 0 ? BackHeight() : g_GuiLayer.height);
}
void ReapplyGui() {
    if (g_GuiDrawing && g_GuiApplyTransform) g_GuiApplyTransform();
}
BUILTIN(F_DisplaySetGuiSize) {
    (void)argc;
    g_GuiLayer.width = Arg_GetInt32(args, 0);
    g_GuiLayer.height = Arg_GetInt32(args, 1);
    g_GuiLayer.maximise = false;
    g_GuiLayer.xOffset = g_GuiLayer.yOffset = GUI_NO_OFFSET;
    g_GuiLayer.xScale = g_GuiLayer.yScale = 1.0f;
    ScriptValue_SetReal(result, 0);
    ReapplyGui();
}
BUILTIN(F_DisplaySetGuiMaximise) {
    (void)result;
    g_GuiLayer.maximise = true;
    g_GuiLayer.width = g_GuiLayer.height = -1;
    g_GuiLayer.xScale = argc > 0 ? Arg_GetFloat(args, 0) : 1.0f;
    g_GuiLayer.yScale = argc > 1 ? Arg_GetFloat(args, 1) : 1.0f;
    g_GuiLayer.xOffset = argc > 2 ? Arg_GetFloat(args, 2) : GUI_NO_OFFSET;
    g_GuiLayer.yOffset = argc > 3 ? Arg_GetFloat(args, 3) : GUI_NO_OFFSET;
    ReapplyGui();
}
BUILTIN(F_DeviceMouseXToGui) {
    (void)argc;
    const int32_t device = Arg_GetInt32(args, 0);
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    float gx = 0, gy = 0;
    GUI_MapWindowPoint(static_cast<float>(Mouse_GetRawX(device)), static_cast<float>(Mouse_GetRawY(device)), &gx, &gy);
    ScriptValue_SetReal(result, std::floor(static_cast<double>(gx)));
}
BUILTIN(F_DeviceMouseYToGui) {
    (void)argc;
    const int32_t device = Arg_GetInt32(args, 0);
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    float gx = 0, gy = 0;
    GUI_MapWindowPoint(static_cast<float>(Mouse_GetRawX(device)), static_cast<float>(Mouse_GetRawY(device)), &gx, &gy);
    ScriptValue_SetReal(result, std::floor(static_cast<double>(gy)));
}
BUILTIN(F_DeviceMouseRawX) {
    (void)argc;
    ScriptValue_SetReal(result, Mouse_GetRawX(Arg_GetInt32(args, 0)));
}
BUILTIN(F_DeviceMouseRawY) {
    (void)argc;
    ScriptValue_SetReal(result, Mouse_GetRawY(Arg_GetInt32(args, 0)));
}

BUILTIN(F_VirtualKeyAdd) {
    (void)argc;
    ScriptValue_SetReal(result, -1);
    VirtualKey* key = IO_FindFreeVirtualKey();
    if (!key) return;
    key->left = Arg_GetInt32(args, 0);
    key->top = Arg_GetInt32(args, 1);
    key->width = Arg_GetInt32(args, 2);
    key->height = Arg_GetInt32(args, 3);
    key->key = Arg_GetInt32(args, 4);
    key->right = static_cast<int32_t>(static_cast<uint32_t>(key->left) + static_cast<uint32_t>(key->width));
    key->bottom = static_cast<int32_t>(static_cast<uint32_t>(key->top) + static_cast<uint32_t>(key->height));
    key->u = key->v = 0;
    key->button = 0;
    key->flags = VIRTUAL_KEY_IN_USE;
    ScriptValue_SetReal(result, key->index + 1);
}

// The slot of a handle, or null after reporting the handle.
VirtualKey* VirtualKeyOf(ScriptValue* args) {
    const int32_t slot = Arg_GetInt32(args, 0) - 1;
    VirtualKey* keys = IO_GetVirtualKeys();
    if (slot < 0 || slot >= IO_VIRTUAL_KEY_COUNT || !keys) {
        Error_Report("Illegal virtual key handle", false);
        return nullptr;
    }
    return &keys[slot];
}
BUILTIN(F_VirtualKeyDelete) {
    (void)argc;
    (void)result;
    if (VirtualKey* key = VirtualKeyOf(args)) IO_DeleteVirtualKey(key->index);
}
BUILTIN(F_VirtualKeyHide) {
    (void)argc;
    (void)result;
    if (VirtualKey* key = VirtualKeyOf(args)) key->flags &= static_cast<uint16_t>(~VIRTUAL_KEY_VISIBLE);
}
BUILTIN(F_VirtualKeyShow) {
    (void)argc;
    (void)result;
    if (VirtualKey* key = VirtualKeyOf(args)) key->flags |= VIRTUAL_KEY_VISIBLE;
}

// ---- Clipboard and application --------------------------------------------------------------

BUILTIN(F_ClipboardHasText) {
    (void)argc;
    (void)args;
    Builtin_SetBool(result, HostWindow_ClipboardHasText());
}
BUILTIN(F_ClipboardGetText) {
    (void)argc;
    (void)args;
    char* text = HostWindow_GetClipboardText();
    ScriptValue_SetString(result, text ? text : "");
    HostWindow_FreeText(text);
}
BUILTIN(F_ClipboardSetText) {
    (void)argc;
    const char* text = Arg_GetString(args, 0);
    if (!text) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    HostWindow_SetClipboardText(text);
}
BUILTIN(F_SetApplicationTitle) {
    (void)argc;
    (void)result;
    HostWindow_SetTitle(Arg_GetString(args, 0));
}
BUILTIN(F_SetProgramPriority) {
    (void)argc;
    (void)result;
    // Process and thread priorities are left to the system here.
    (void)Arg_GetInt32(args, 0);
}
BUILTIN(F_WindowHandle) {
    (void)argc;
    (void)args;
    ScriptValue_SetUndefined(result);
    result->kind = VALUE_PTR;
    result->ptr = HostWindow_GetSDLWindow();
}
BUILTIN(F_WindowDevice) {
    (void)argc;
    (void)args;
    ScriptValue_SetUndefined(result);
    result->kind = VALUE_PTR;
    result->ptr = g_WindowDevicePointer;
}

}  // namespace

void* g_WindowDevicePointer = nullptr;

void IO_BackBufferWidthReal(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, BackWidth());
}
void IO_BackBufferHeightReal(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, BackHeight());
}
void IO_ZeroResult(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) { ScriptValue_SetInt32(result, 0); }

void IO_RegisterInteractionFunctions() {
    Builtin_Register("mouse_check_button", F_MouseCheckButton, 1);
    Builtin_Register("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
    Builtin_Register("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
    Builtin_Register("keyboard_check_direct", F_KeyboardCheckDirect, 1);
    Builtin_Register("keyboard_get_numlock", F_KeyboardGetNumlock, 0);
    Builtin_Register("keyboard_set_numlock", F_KeyboardSetNumlock, 1);
    Builtin_Register("keyboard_key_press", F_KeyboardKeyPress, 1);
    Builtin_Register("keyboard_key_release", F_KeyboardKeyRelease, 1);
    Builtin_Register("keyboard_wait", F_KeyboardWait, 0);
    Builtin_Register("mouse_wait", F_MouseWait, 0);
    if (g_GameHeader.version2) {
        Builtin_Register("keyboard_virtual_show", F_DoNothing, 4);
        Builtin_Register("keyboard_virtual_hide", F_DoNothing, 0);
        Builtin_Register("keyboard_virtual_status", F_DoNothing, 0);
        Builtin_Register("keyboard_virtual_height", F_DoNothing, 0);
        return;
    }
    Builtin_Register("joystick_exists", F_JoystickExists, 1);
    Builtin_Register("joystick_name", F_JoystickName, 1);
    Builtin_Register("joystick_axes", F_JoystickAxes, 1);
    Builtin_Register("joystick_buttons", F_JoystickButtons, 1);
    Builtin_Register("joystick_has_pov", F_JoystickHasPov, 1);
    Builtin_Register("joystick_direction", F_JoystickDirection, 1);
    Builtin_Register("joystick_check_button", F_JoystickCheckButton, 2);
    Builtin_Register("joystick_xpos", F_JoystickAxis<0>, 1);
    Builtin_Register("joystick_ypos", F_JoystickAxis<1>, 1);
    Builtin_Register("joystick_zpos", F_JoystickAxis<2>, 1);
    Builtin_Register("joystick_rpos", F_JoystickAxis<3>, 1);
    Builtin_Register("joystick_upos", F_JoystickAxis<4>, 1);
    Builtin_Register("joystick_vpos", F_JoystickAxis<5>, 1);
    Builtin_Register("joystick_pov", F_JoystickPov, 1);
}

void Window_RegisterEventExternalFunctions() {
    Builtin_Register("clipboard_get_text", F_ClipboardGetText, 0);
    Builtin_Register("clipboard_has_text", F_ClipboardHasText, 0);
    Builtin_Register("clipboard_set_text", F_ClipboardSetText, 1);
    Builtin_Register("set_application_title", F_SetApplicationTitle, 1);
    Builtin_Register("set_program_priority", F_SetProgramPriority, 1);
    Builtin_Register("window_handle", F_WindowHandle, 0);
    Builtin_Register("window_device", F_WindowDevice, 0);
}

void IO_RegisterPlatformInputFunctions() {
    Builtin_Register("device_mouse_check_button", F_DeviceMouseCheckButton, 2);
    Builtin_Register("Quorrin_MouseCheckButton", F_DeviceMouseCheckButton, 2);
    Builtin_Register("device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2);
    Builtin_Register("Quorrin_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2);
    Builtin_Register("device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2);
    Builtin_Register("Quorrin_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2);
    Builtin_Register("device_mouse_x", F_DeviceMouseX, 1);
    Builtin_Register("Quorrin_MouseX", F_DeviceMouseX, 1);
    Builtin_Register("device_mouse_y", F_DeviceMouseY, 1);
    Builtin_Register("Quorrin_MouseY", F_DeviceMouseY, 1);
    Builtin_Register("device_mouse_raw_x", F_DeviceMouseRawX, 1);
    Builtin_Register("Quorrin_MouseXRaw", F_DeviceMouseRawX, 1);
    Builtin_Register("device_mouse_raw_y", F_DeviceMouseRawY, 1);
    Builtin_Register("Quorrin_MouseYRaw", F_DeviceMouseRawY, 1);
    Builtin_Register("device_mouse_x_to_gui", F_DeviceMouseXToGui, 1);
    Builtin_Register("device_mouse_y_to_gui", F_DeviceMouseYToGui, 1);
    Builtin_Register("application_surface_enable", F_ApplicationSurfaceEnable, 1);
    Builtin_Register("application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0);
    Builtin_Register("application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1);
    Builtin_Register("application_get_position", F_ApplicationGetPosition, 0);
    Builtin_Register("display_get_gui_width", F_DisplayGetGuiWidth, 0);
    Builtin_Register("display_get_gui_height", F_DisplayGetGuiHeight, 0);
    Builtin_Register("display_set_gui_size", F_DisplaySetGuiSize, 2);
    Builtin_Register("display_set_gui_maximise", F_DisplaySetGuiMaximise, -1);
    Builtin_Register("display_set_gui_maximize", F_DisplaySetGuiMaximise, -1);
    Builtin_Register("virtual_key_add", F_VirtualKeyAdd, 5);
    Builtin_Register("Quorrin_AddVirtualKey", F_VirtualKeyAdd, 5);
    Builtin_Register("virtual_key_delete", F_VirtualKeyDelete, 1);
    Builtin_Register("Quorrin_DeleteVirtualKey", F_VirtualKeyDelete, 1);
    Builtin_Register("virtual_key_hide", F_VirtualKeyHide, 1);
    Builtin_Register("Quorrin_HideVirtualKey", F_VirtualKeyHide, 1);
    Builtin_Register("virtual_key_show", F_VirtualKeyShow, 1);
    Builtin_Register("Quorrin_ShowVirtualKey", F_VirtualKeyShow, 1);
}
