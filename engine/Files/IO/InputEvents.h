// Keyboard, mouse and legacy joystick events: which event numbers fire each step, in which
// order, and for which instances.
#pragma once

#include <cstdint>

enum : int32_t {
    EV_KEYBOARD = 5,
    EV_MOUSE = 6,
    EV_KEYPRESS = 9,
    EV_KEYRELEASE = 10,
};

enum : int32_t {
    EV_NO_BUTTON = 3,
    EV_GLOBAL_PRESS = 12,
    EV_GLOBAL_RELEASE = 13,
    EV_MOUSE_ENTER = 10,
    EV_MOUSE_LEAVE = 11,
    EV_MOUSE_WHEEL_UP = 60,
    EV_MOUSE_WHEEL_DOWN = 61,
};

// Runs (type, subtype) for every eligible instance of every object that handles it.
void IO_DispatchEventToAll(int32_t type, int32_t subtype);
// Runs (ev_mouse, subtype) for the eligible instances under the step's room mouse position.
void IO_DispatchMouseEventUnderMouse(int32_t subtype);
// Updates every tested instance's mouse-over word and runs the enter and leave events.
void IO_UpdateMouseOver();
void IO_RescanJoysticks();
// Forgets what the joystick dispatcher learned (whether joystick events are used), as at start.
void IO_ResetJoystickEvents();

// A legacy joystick as the multimedia interface reports it: axes 0..65535, buttons as bits,
// the point of view in hundredths of a degree (65535 centred).
struct LegacyJoystick {
    uint32_t x, y, z, r, u, v;
    uint32_t buttons;
    uint32_t pov;
    int32_t axisCount, buttonCount;
    bool hasPov;
    char name[64];
};
// The source of legacy joysticks: id 1 or 2; false when that joystick cannot be read.
extern bool (*g_LegacyJoystickRead)(int32_t id, LegacyJoystick* out);
