#include "engine/Files/IO/InputEvents.h"

#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

int32_t g_mouseRoomX = 0, g_mouseRoomY = 0;
int32_t g_previousMouseRoomX = 0, g_previousMouseRoomY = 0;
constexpr uint32_t kJoystick1 = 1u, kJoystick2 = 2u, kRescan = 1u << 16;
uint32_t g_joystickFlags = kRescan;
bool g_joystickEventsUsed = false;
bool g_joystickEventsKnown = false;

bool UnderMouse(CInstance* instance) {
    return instance->CollisionPoint(static_cast<float>(g_mouseRoomX), static_cast<float>(g_mouseRoomY), true);
}

void DispatchJoystick(int32_t id, int32_t base) {
    LegacyJoystick j = {};
    if (!g_LegacyJoystickRead || !g_LegacyJoystickRead(id, &j)) return;
    if (j.x < 20000) IO_DispatchEventToAll(EV_MOUSE, base);
    if (j.x > 44000) IO_DispatchEventToAll(EV_MOUSE, base + 1);
    if (j.y < 20000) IO_DispatchEventToAll(EV_MOUSE, base + 2);
    if (j.y > 44000) IO_DispatchEventToAll(EV_MOUSE, base + 3);
    for (int32_t n = 1; n <= 8; ++n) {
        if (j.buttons & (1u << (n - 1))) IO_DispatchEventToAll(EV_MOUSE, base + 4 + n);
    }
}

}  // namespace

bool (*g_LegacyJoystickRead)(int32_t id, LegacyJoystick* out) = Gamepad_ReadLegacyJoystick;

void IO_DispatchEventToAll(int32_t type, int32_t subtype) {
    const uint64_t snapshot = EventPhase_Begin();
    ForEachEligibleInstance(type, subtype, snapshot,
                            [&](CInstance* instance) { PerformEvent_Instance(instance, instance, type, subtype); });
}

void IO_DispatchMouseEventUnderMouse(int32_t subtype) {
    const uint64_t snapshot = EventPhase_Begin();
    ForEachEligibleInstance(EV_MOUSE, subtype, snapshot, [&](CInstance* instance) {
        if (UnderMouse(instance)) PerformEvent_Instance(instance, instance, EV_MOUSE, subtype);
    });
}

void IO_DispatchKeyEvents() {
    bool held = false, pressed = false, released = false;
    for (int32_t k = 8; k < IO_KEY_COUNT; ++k) {
        if (IO_KeyDown(k) || IO_KeyPressed(k)) {
            IO_DispatchEventToAll(EV_KEYBOARD, k);
            held = true;
        }
        if (IO_KeyPressed(k)) {
            IO_DispatchEventToAll(EV_KEYPRESS, k);
            pressed = true;
        }
        if (IO_KeyReleased(k)) {
            IO_DispatchEventToAll(EV_KEYRELEASE, k);
            released = true;
        }
    }
    IO_DispatchEventToAll(EV_KEYBOARD, held ? 1 : 0);
    IO_DispatchEventToAll(EV_KEYPRESS, pressed ? 1 : 0);
    IO_DispatchEventToAll(EV_KEYRELEASE, released ? 1 : 0);
}

void IO_UpdateMouseOver() {
    uint64_t snapshot = EventPhase_Begin();
    const auto test = [&](CInstance* instance) {
        if (instance->creationSerial >= snapshot) return;  // tested already in this pass
        instance->creationSerial = snapshot;
        const int16_t s = UnderMouse(instance) ? 1 : 2;
        instance->mouseState = static_cast<int16_t>(((instance->mouseState & 3) ^ s) * 4 + s);
    };
    // The walk admits instances up to the snapshot; the test skips the ones stamped already.
    ForEachEligibleInstance(EV_MOUSE, EV_MOUSE_ENTER, snapshot, test);
    ForEachEligibleInstance(EV_MOUSE, EV_MOUSE_LEAVE, snapshot, test);
    snapshot = EventPhase_Begin();
    ForEachEligibleInstance(EV_MOUSE, EV_MOUSE_ENTER, snapshot, [&](CInstance* instance) {
        if ((instance->mouseState & 5) == 5) PerformEvent_Instance(instance, instance, EV_MOUSE, EV_MOUSE_ENTER);
    });
    snapshot = EventPhase_Begin();
    ForEachEligibleInstance(EV_MOUSE, EV_MOUSE_LEAVE, snapshot, [&](CInstance* instance) {
        if ((instance->mouseState & 10) == 10) PerformEvent_Instance(instance, instance, EV_MOUSE, EV_MOUSE_LEAVE);
    });
}

void HandleMouse() {
    if (!g_WindowState.visible) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_MOUSE);
    g_previousMouseRoomX = g_mouseRoomX;
    g_previousMouseRoomY = g_mouseRoomY;
    IO_MouseRoomPosition(0, &g_mouseRoomX, &g_mouseRoomY);

    const auto buttonBlock = [] {
        bool any = false;
        for (int32_t b = 1; b <= 3; ++b) {
            if (IO_MouseButtonDown(b, 0) || IO_MouseButtonPressed(b, 0)) {
                IO_DispatchMouseEventUnderMouse(b - 1);
                IO_DispatchEventToAll(EV_MOUSE, 49 + b);
                any = true;
            }
        }
        if (!any) IO_DispatchMouseEventUnderMouse(EV_NO_BUTTON);
    };
    const auto pressBlock = [] {
        for (int32_t b = 1; b <= 3; ++b) {
            if (!IO_MouseButtonPressed(b, 0)) continue;
            IO_DispatchMouseEventUnderMouse(b + 3);
            IO_DispatchEventToAll(EV_MOUSE, EV_GLOBAL_PRESS);
            IO_DispatchEventToAll(EV_MOUSE, 52 + b);
        }
    };
    if (g_GameHeader.version2) {
        pressBlock();
        buttonBlock();
    } else {
        buttonBlock();
        pressBlock();
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!IO_MouseButtonReleased(b, 0)) continue;
        IO_DispatchMouseEventUnderMouse(b + 6);
        IO_DispatchEventToAll(EV_MOUSE, EV_GLOBAL_RELEASE);
        IO_DispatchEventToAll(EV_MOUSE, 55 + b);
    }
    IO_UpdateMouseOver();
    if (IO_WheelUp(0)) IO_DispatchEventToAll(EV_MOUSE, EV_MOUSE_WHEEL_UP);
    if (IO_WheelDown(0)) IO_DispatchEventToAll(EV_MOUSE, EV_MOUSE_WHEEL_DOWN);
    if (g_ProfilerOn) Profiler::End();
}

void IO_RescanJoysticks() {
    if (!g_joystickEventsUsed) return;
    LegacyJoystick j = {};
    g_joystickFlags &= ~(kJoystick1 | kJoystick2);
    if (g_LegacyJoystickRead && g_LegacyJoystickRead(1, &j)) g_joystickFlags |= kJoystick1;
    if (g_LegacyJoystickRead && g_LegacyJoystickRead(2, &j)) g_joystickFlags |= kJoystick2;
}

void IO_ResetJoystickEvents() {
    g_joystickFlags = kRescan;
    g_joystickEventsUsed = false;
    g_joystickEventsKnown = false;
}

void IO_DispatchJoystickEvents() {
    if (g_IONoDirectInput) return;
    if (!g_joystickEventsKnown) {
        g_joystickEventsKnown = true;
        int32_t total = 0;
        for (int32_t subtype = 16; subtype <= 43; ++subtype) {
            if (subtype == 20 || subtype == 29 || subtype == 30 || subtype == 35) continue;
            int32_t count = 0;
            Object_GetEventList(EV_MOUSE, subtype, &count);
            total += count;
        }
        g_joystickEventsUsed = total > 0;
    }
    if (!g_joystickEventsUsed) return;
    if (g_joystickFlags & kRescan) {
        g_joystickFlags &= ~kRescan;
        IO_RescanJoysticks();
    }
    if (g_joystickFlags & kJoystick1) DispatchJoystick(1, 16);
    if (g_joystickFlags & kJoystick2) DispatchJoystick(2, 31);
}
