#include "engine/Files/IO/InputBuiltins.h"

#include <cmath>

#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/InputEvents.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/VirtualKeys.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/Window/HostWindow.h"

namespace {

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

WL_BUILTIN(F_MouseCheckButton) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonDown, 0, Arg_GetInt32(args, 0)));
}
WL_BUILTIN(F_MouseCheckButtonPressed) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonPressed, 0, Arg_GetInt32(args, 0)));
}
WL_BUILTIN(F_MouseCheckButtonReleased) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonReleased, 0, Arg_GetInt32(args, 0)));
}
WL_BUILTIN(F_DeviceMouseCheckButton) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonDown, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
WL_BUILTIN(F_DeviceMouseCheckButtonPressed) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonPressed, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
WL_BUILTIN(F_DeviceMouseCheckButtonReleased) {
    Builtin_SetBool(result, MouseButtonQuery(IO_MouseButtonReleased, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)));
}
WL_BUILTIN(F_DeviceMouseX) {
    ScriptValue_SetReal(result, IO_MouseRoomX(Arg_GetInt32(args, 0)));
}
WL_BUILTIN(F_DeviceMouseY) {
    ScriptValue_SetReal(result, IO_MouseRoomY(Arg_GetInt32(args, 0)));
}

WL_BUILTIN(F_KeyboardCheckDirect) {
    const int32_t key = Arg_GetInt32(args, 0);
    const bool down = (key >= 0 && key < IO_KEY_COUNT && g_IOPending.keyDown[key]) || HostWindow_IsKeyDown(key);
    Builtin_SetBool(result, down);
}
WL_BUILTIN(F_KeyboardGetNumlock) {
    Builtin_SetBool(result, HostWindow_IsKeyDown(VK_NUMLOCK));
}
WL_BUILTIN(F_KeyboardSetNumlock) {
    if (HostWindow_IsKeyDown(VK_NUMLOCK) != Arg_GetBool(args, 0)) {
        HostWindow_PostKey(VK_NUMLOCK, true);
        HostWindow_PostKey(VK_NUMLOCK, false);
    }
}
WL_BUILTIN(F_KeyboardKeyPress) {
    HostWindow_PostKey(Arg_GetInt32(args, 0), true);
}
WL_BUILTIN(F_KeyboardKeyRelease) {
    HostWindow_PostKey(Arg_GetInt32(args, 0), false);
}
WL_BUILTIN(F_DoNothing) {}

// Blocks until the predicate holds, pumping messages; a quit ends the wait too.
template <typename Predicate>
void WaitFor(Predicate done) {
    while (!g_QuitPosted) {
        Window_ProcessMessages();
        if (done()) return;
        Thread_SleepMs(50);
    }
}

WL_BUILTIN(F_KeyboardWait) {
    IO_SetLastKey(0);
    WaitFor([] { return g_IOPending.lastKey != 0; });
}
WL_BUILTIN(F_MouseWait) {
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

WL_BUILTIN(F_JoystickExists) {
    LegacyJoystick j;
    Builtin_SetBool(result, ReadJoystick(args, &j));
}
WL_BUILTIN(F_JoystickName) {
    LegacyJoystick j;
    ScriptValue_SetString(result, ReadJoystick(args, &j) ? j.name : "");
}
WL_BUILTIN(F_JoystickAxes) {
    LegacyJoystick j;
    ScriptValue_SetReal(result, ReadJoystick(args, &j) ? j.axisCount : 0);
}
WL_BUILTIN(F_JoystickButtons) {
    LegacyJoystick j;
    ScriptValue_SetReal(result, ReadJoystick(args, &j) ? j.buttonCount : 0);
}
WL_BUILTIN(F_JoystickHasPov) {
    LegacyJoystick j;
    Builtin_SetBool(result, ReadJoystick(args, &j) && j.hasPov);
}
WL_BUILTIN(F_JoystickCheckButton) {
    LegacyJoystick j;
    const int32_t n = Arg_GetInt32(args, 1);
    Builtin_SetBool(result, ReadJoystick(args, &j) && n >= 1 && n <= 32 && (j.buttons & (1u << (n - 1))));
}

double AxisPosition(uint32_t raw) { return static_cast<double>(static_cast<float>(raw) / 32767.0f - 1.0f); }

// Axis 0..5: x, y, z, r, u, v.
void JoystickAxis(ScriptValue* result, ScriptValue* args, int32_t axis) {
    LegacyJoystick j;
    if (!ReadJoystick(args, &j)) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    const uint32_t raw[6] = {j.x, j.y, j.z, j.r, j.u, j.v};
    ScriptValue_SetReal(result, AxisPosition(raw[axis]));
}
WL_BUILTIN(F_JoystickXpos) { JoystickAxis(result, args, 0); }
WL_BUILTIN(F_JoystickYpos) { JoystickAxis(result, args, 1); }
WL_BUILTIN(F_JoystickZpos) { JoystickAxis(result, args, 2); }
WL_BUILTIN(F_JoystickRpos) { JoystickAxis(result, args, 3); }
WL_BUILTIN(F_JoystickUpos) { JoystickAxis(result, args, 4); }
WL_BUILTIN(F_JoystickVpos) { JoystickAxis(result, args, 5); }

WL_BUILTIN(F_JoystickPov) {
    LegacyJoystick j;
    if (!ReadJoystick(args, &j)) {
        ScriptValue_SetReal(result, -1);
        return;
    }
    const float degrees = static_cast<float>(j.pov) / 100.0f;
    ScriptValue_SetReal(result, degrees > 360.0f ? -1.0 : static_cast<double>(degrees));
}

WL_BUILTIN(F_JoystickDirection) {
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

WL_BUILTIN(F_ApplicationSurfaceEnable) {
    ApplicationSurfaceState& s = g_ApplicationSurfaceState;
    if (s.enabled) {
        s.restoreWidth = s.width;
        s.restoreHeight = s.height;
    }
    s.enabled = Arg_GetReal(args, 0) > 0.5;
}
WL_BUILTIN(F_ApplicationSurfaceIsEnabled) {
    Builtin_SetBool(result, g_ApplicationSurfaceState.enabled);
}
WL_BUILTIN(F_ApplicationSurfaceDrawEnable) {
    g_ApplicationSurfaceState.drawEnabled = Arg_GetReal(args, 0) > 0.5;
}
WL_BUILTIN(F_ApplicationGetPosition) {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    ScriptArray_FromReals(result, 4, static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                          static_cast<double>(y1));
}
WL_BUILTIN(F_DisplayGetGuiWidth) {
    ScriptValue_SetReal(result, g_GuiLayer.width < 0 ? BackWidth() : g_GuiLayer.width);
}
WL_BUILTIN(F_DisplayGetGuiHeight) {
    ScriptValue_SetReal(result, g_GuiLayer.height < 0 ? BackHeight() : g_GuiLayer.height);
}
void ReapplyGui() {
    if (g_GuiDrawing && g_GuiApplyTransform) g_GuiApplyTransform();
}
WL_BUILTIN(F_DisplaySetGuiSize) {
    g_GuiLayer.width = Arg_GetInt32(args, 0);
    g_GuiLayer.height = Arg_GetInt32(args, 1);
    g_GuiLayer.maximise = false;
    g_GuiLayer.xOffset = g_GuiLayer.yOffset = GUI_NO_OFFSET;
    g_GuiLayer.xScale = g_GuiLayer.yScale = 1.0f;
    ScriptValue_SetReal(result, 0);
    ReapplyGui();
}
WL_BUILTIN(F_DisplaySetGuiMaximise) {
    g_GuiLayer.maximise = true;
    g_GuiLayer.width = g_GuiLayer.height = -1;
    g_GuiLayer.xScale = argc > 0 ? Arg_GetFloat(args, 0) : 1.0f;
    g_GuiLayer.yScale = argc > 1 ? Arg_GetFloat(args, 1) : 1.0f;
    g_GuiLayer.xOffset = argc > 2 ? Arg_GetFloat(args, 2) : GUI_NO_OFFSET;
    g_GuiLayer.yOffset = argc > 3 ? Arg_GetFloat(args, 3) : GUI_NO_OFFSET;
    ReapplyGui();
}
WL_BUILTIN(F_DeviceMouseXToGui) {
    const int32_t device = Arg_GetInt32(args, 0);
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    float gx = 0, gy = 0;
    GUI_MapWindowPoint(static_cast<float>(Mouse_GetRawX(device)), static_cast<float>(Mouse_GetRawY(device)), &gx, &gy);
    ScriptValue_SetReal(result, std::floor(static_cast<double>(gx)));
}
WL_BUILTIN(F_DeviceMouseYToGui) {
    const int32_t device = Arg_GetInt32(args, 0);
    if (device < 0 || device >= IO_MOUSE_DEVICES) return;
    float gx = 0, gy = 0;
    GUI_MapWindowPoint(static_cast<float>(Mouse_GetRawX(device)), static_cast<float>(Mouse_GetRawY(device)), &gx, &gy);
    ScriptValue_SetReal(result, std::floor(static_cast<double>(gy)));
}
WL_BUILTIN(F_DeviceMouseRawX) {
    ScriptValue_SetReal(result, Mouse_GetRawX(Arg_GetInt32(args, 0)));
}
WL_BUILTIN(F_DeviceMouseRawY) {
    ScriptValue_SetReal(result, Mouse_GetRawY(Arg_GetInt32(args, 0)));
}

WL_BUILTIN(F_VirtualKeyAdd) {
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
WL_BUILTIN(F_VirtualKeyDelete) {
    if (VirtualKey* key = VirtualKeyOf(args)) IO_DeleteVirtualKey(key->index);
}
WL_BUILTIN(F_VirtualKeyHide) {
    if (VirtualKey* key = VirtualKeyOf(args)) key->flags &= static_cast<uint16_t>(~VIRTUAL_KEY_VISIBLE);
}
WL_BUILTIN(F_VirtualKeyShow) {
    if (VirtualKey* key = VirtualKeyOf(args)) key->flags |= VIRTUAL_KEY_VISIBLE;
}

// ---- Clipboard and application --------------------------------------------------------------

WL_BUILTIN(F_ClipboardHasText) {
    Builtin_SetBool(result, HostWindow_ClipboardHasText());
}
WL_BUILTIN(F_ClipboardGetText) {
    char* text = HostWindow_GetClipboardText();
    ScriptValue_SetString(result, text ? text : "");
    HostWindow_FreeText(text);
}
WL_BUILTIN(F_ClipboardSetText) {
    const char* text = Arg_GetString(args, 0);
    if (!text) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    HostWindow_SetClipboardText(text);
}
WL_BUILTIN(F_SetApplicationTitle) {
    HostWindow_SetTitle(Arg_GetString(args, 0));
}
WL_BUILTIN(F_SetProgramPriority) {
    // Process and thread priorities are left to the system here.
    (void)Arg_GetInt32(args, 0);
}
WL_BUILTIN(F_WindowHandle) {
    ScriptValue_SetUndefined(result);
    result->kind = VALUE_PTR;
    result->ptr = HostWindow_GetSDLWindow();
}
WL_BUILTIN(F_WindowDevice) {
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

namespace {
const BuiltinRow kInteractionRows[] = {
#include "engine/Files/IO/InteractionBuiltins.def"
};
const BuiltinRow kVirtualKeyboardRows[] = {
#include "engine/Files/IO/InteractionVirtualKeyboardBuiltins.def"
};
const BuiltinRow kJoystickRows[] = {
#include "engine/Files/IO/InteractionJoystickBuiltins.def"
};
const BuiltinRow kEventExternalRows[] = {
#include "engine/Files/IO/EventExternalBuiltins.def"
};
const BuiltinRow kPlatformRows[] = {
#include "engine/Files/IO/PlatformBuiltins.def"
};
}  // namespace

void IO_RegisterInteractionFunctions() {
    Builtin_RegisterRows(kInteractionRows);
    // A version-2 game has the virtual keyboard where older ones have legacy joysticks.
    if (g_GameHeader.version2) {
        Builtin_RegisterRows(kVirtualKeyboardRows);
    } else {
        Builtin_RegisterRows(kJoystickRows);
    }
}

void Window_RegisterEventExternalFunctions() { Builtin_RegisterRows(kEventExternalRows); }

void IO_RegisterPlatformInputFunctions() { Builtin_RegisterRows(kPlatformRows); }
