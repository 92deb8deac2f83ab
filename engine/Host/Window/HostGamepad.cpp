#include "engine/Host/Window/HostGamepad.h"

#include <SDL.h>

#include <cstring>

namespace {

struct Open {
    int32_t id = -1;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};
constexpr int kMaxOpen = 32;
Open g_open[kMaxOpen];

Open* Find(int32_t id) {
    for (Open& o : g_open) {
        if (o.id == id && (o.controller || o.joystick)) return &o;
    }
    return nullptr;
}

float Axis(Sint16 value) { return static_cast<float>(value) / 32768.0f; }

}  // namespace

bool HostGamepad_Init() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void HostGamepad_Shutdown() {
    for (Open& o : g_open) {
        if (o.controller) SDL_GameControllerClose(o.controller);
        else if (o.joystick) SDL_JoystickClose(o.joystick);
        o = Open();
    }
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int32_t HostGamepad_Enumerate(HostPadDevice* out, int32_t capacity) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return 0;
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    int32_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (n >= capacity) break;
        HostPadDevice& d = out[n];
        std::memset(&d, 0, sizeof d);
        d.instanceId = SDL_JoystickGetDeviceInstanceID(i);
        if (d.instanceId < 0) continue;
        d.standard = SDL_IsGameController(i) == SDL_TRUE;
        const Uint16 vendor = SDL_JoystickGetDeviceVendor(i);
        const Uint16 product = SDL_JoystickGetDeviceProduct(i);
        d.productGuid[0] = static_cast<uint8_t>(vendor);
        d.productGuid[1] = static_cast<uint8_t>(vendor >> 8);
        d.productGuid[2] = static_cast<uint8_t>(product);
        d.productGuid[3] = static_cast<uint8_t>(product >> 8);
        std::memcpy(d.productGuid + 10, "PIDVID", 6);
        const char* name = d.standard ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
        if (name) std::strncpy(d.name, name, sizeof d.name - 1);
        ++n;
    }
    return n;
}

bool HostGamepad_Open(int32_t instanceId, bool standard) {
    if (Find(instanceId)) return true;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) != instanceId) continue;
        for (Open& o : g_open) {
            if (o.controller || o.joystick) continue;
            if (standard) {
                o.controller = SDL_GameControllerOpen(i);
                if (!o.controller) return false;
            } else {
                o.joystick = SDL_JoystickOpen(i);
                if (!o.joystick) return false;
            }
            o.id = instanceId;
            return true;
        }
        return false;
    }
    return false;
}

void HostGamepad_Close(int32_t instanceId) {
    if (Open* o = Find(instanceId)) {
        if (o->controller) SDL_GameControllerClose(o->controller);
        else SDL_JoystickClose(o->joystick);
        *o = Open();
    }
}

bool HostGamepad_ReadStandard(int32_t instanceId, float* buttons, float* axes) {
    Open* o = Find(instanceId);
    if (!o || !o->controller || !SDL_GameControllerGetAttached(o->controller)) return false;
    SDL_GameController* c = o->controller;
    const SDL_GameControllerButton order[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,     SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,  SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,   SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,     SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A,           SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
    };
    for (int k = 0; k < 16; ++k) {
        buttons[k] = order[k] == SDL_CONTROLLER_BUTTON_INVALID ? 0.0f
                                                              : (SDL_GameControllerGetButton(c, order[k]) ? 1.0f : 0.0f);
    }
    buttons[10] = Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    buttons[11] = Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // The controller layer counts y downwards; the slots count it upwards.
    axes[0] = Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    axes[1] = -Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    axes[2] = Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    axes[3] = -Axis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

bool HostGamepad_RawCounts(int32_t instanceId, int32_t* buttons, int32_t* axes, int32_t* hats) {
    Open* o = Find(instanceId);
    if (!o || !o->joystick) return false;
    *buttons = SDL_JoystickNumButtons(o->joystick);
    *axes = SDL_JoystickNumAxes(o->joystick);
    *hats = SDL_JoystickNumHats(o->joystick);
    return *buttons >= 0 && *axes >= 0 && *hats >= 0;
}

bool HostGamepad_ReadRaw(int32_t instanceId, float* buttons, int32_t buttonCount, float* axes, int32_t axisCount,
                         int32_t* hats, int32_t hatCount) {
    Open* o = Find(instanceId);
    if (!o || !o->joystick || !SDL_JoystickGetAttached(o->joystick)) return false;
    for (int32_t i = 0; i < buttonCount; ++i) buttons[i] = SDL_JoystickGetButton(o->joystick, i) ? 1.0f : 0.0f;
    for (int32_t i = 0; i < axisCount; ++i) axes[i] = Axis(SDL_JoystickGetAxis(o->joystick, i));
    for (int32_t i = 0; i < hatCount; ++i) hats[i] = SDL_JoystickGetHat(o->joystick, i) & 0x0F;
    return true;
}

void HostGamepad_Rumble(int32_t instanceId, float left, float right) {
    Open* o = Find(instanceId);
    if (!o || !o->controller) return;
    const auto motor = [](float v) { return static_cast<Uint16>(v <= 0 ? 0 : v >= 1 ? 65535 : static_cast<int>(v * 65535.0f)); };
    SDL_GameControllerRumble(o->controller, motor(left), motor(right), 100);
}
