#include "engine/Files/Object/Event.h"

#include <cstdio>

#include "engine/Files/Object/Object.h"

namespace {

char g_keyName[64];
char g_description[512];

const char* KeyName(int32_t key) {
    switch (key) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        std::snprintf(g_keyName, sizeof g_keyName, "%c-key", static_cast<char>(key));
    } else if (key >= 96 && key <= 105) {
        std::snprintf(g_keyName, sizeof g_keyName, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        std::snprintf(g_keyName, sizeof g_keyName, "F%d", key - 111);
    } else {
        return "<unknown>";
    }
    return g_keyName;
}

const char* MouseName(int32_t number) {
    static const char* const kFirst[] = {
        "Left Button",    "Right Button",   "Middle Button",   "No Button",
        "Left Pressed",   "Right Pressed",  "Middle Pressed",  "Left Released",
        "Right Released", "Middle Released", "Mouse Enter",    "Mouse Leave",
    };
    static const char* const kJoystick[] = {"Left", "Right", "Up", "Down"};
    static const char* const kGlob[] = {
        "Glob Left Button",    "Glob Right Button",  "Glob Middle Button",
        "Glob Left Pressed",   "Glob Right Pressed", "Glob Middle Pressed",
        "Glob Left Released",  "Glob Right Released", "Glob Middle Released",
    };
    if (number >= 0 && number <= 11) return kFirst[number];
    for (int pad = 1; pad <= 2; ++pad) {
        const int32_t base = pad == 1 ? 16 : 31;  // directions, then 8 buttons after a gap of one
        if (number >= base && number < base + 4) {
            std::snprintf(g_keyName, sizeof g_keyName, "Joystick %d %s", pad, kJoystick[number - base]);
            return g_keyName;
        }
        if (number >= base + 5 && number < base + 13) {
            std::snprintf(g_keyName, sizeof g_keyName, "Joystick %d Button %d", pad, number - base - 4);
            return g_keyName;
        }
    }
    if (number >= 50 && number <= 58) return kGlob[number - 50];
    if (number == 60) return "Mouse Wheel Up";
    if (number == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

const char* OtherName(int32_t number) {
    static const char* const kFirst[] = {
        "Outside Room", "Intersect Boundary", "Game Start",    "Game End",      "Room Start",
        "Room End",     "No More Lives",      "Animation End", "End Of Path",   "No More Health",
    };
    if (number >= 0 && number <= 9) return kFirst[number];
    if (number >= 10 && number <= 25) {
        std::snprintf(g_keyName, sizeof g_keyName, "User Defined %d", number - 10);
        return g_keyName;
    }
    if (number == 30) return "Close Button";
    if (number >= 40 && number <= 47) {
        std::snprintf(g_keyName, sizeof g_keyName, "Outside View %d", number - 40);
        return g_keyName;
    }
    if (number >= 50 && number <= 57) {
        std::snprintf(g_keyName, sizeof g_keyName, "Boundary View %d", number - 50);
        return g_keyName;
    }
    if (number == 58) return "Animation Update";
    return "<unknown>";
}

const char* AsyncName(int32_t number) {
    switch (number) {
        case 60: return "Image Loaded";
        case 61: return "Sound Loaded";
        case 62: return "HTTP";
        case 63: return "Dialog";
        case 66: return "IAP";
        case 67: return "Cloud";
        case 68: return "Networking";
        case 69: return "Steam";
        case 70: return "Social";
        case 71: return "Push";
        case 72: return "Save-Load";
        case 73: return "Audio Recording";
        case 74: return "Audio Playback";
        case 75: return "System Event";
        default: return "<unknown>";
    }
}

}  // namespace

const char* Event_GetDescription(int32_t type, int32_t subtype) {
    char* out = g_description;
    const size_t size = sizeof g_description;
    switch (type) {
        case 0: return "Create Event";
        case 1: return "Destroy Event";
        case 2: std::snprintf(out, size, "Alarm Event for alarm %d", subtype); break;
        case 3: std::snprintf(out, size, " Step Event%d", subtype); break;
        case 4: std::snprintf(out, size, " Step Event%s", Object_GetName(subtype)); break;
        case 5: std::snprintf(out, size, "Keyboard Event for %s Key", KeyName(subtype)); break;
        case 6: std::snprintf(out, size, "Mouse Event for %s", MouseName(subtype)); break;
        case 7:
            if (subtype >= 60) {
                std::snprintf(out, size, "Async Event: %s", AsyncName(subtype));
            } else {
                std::snprintf(out, size, "Other Event: %s", OtherName(subtype));
            }
            break;
        case 8: return "Draw Event";
        case 9: std::snprintf(out, size, "Key Press Event for %s Key", KeyName(subtype)); break;
        case 10: std::snprintf(out, size, "Key Release Event for %s Key", KeyName(subtype)); break;
        case 14: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
    return out;
}
