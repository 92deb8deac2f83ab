#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Platform/MemoryManager.h"

namespace {

#define BUILTIN(name) void name(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args)


// The slot of argument 0; null for a bad index.
Gamepad* Slot(ScriptValue* args, int32_t* index = nullptr) {
    const int32_t i = Arg_GetInt32(args, 0);
    if (index) *index = i;
    return Gamepad_GetSlot(i);
}

void Warn() {
    if (!Gamepad_IsXInputLoaded()) Gamepad_WarnNoXInput();
}

BUILTIN(F_GamepadIsSupported) {
    (void)argc;
    (void)args;
    Builtin_SetBool(result, Gamepad_IsXInputLoaded());
}
BUILTIN(F_GamepadGetDeviceCount) {
    (void)argc;
    (void)args;
    ScriptValue_SetReal(result, Gamepad_GetSlotCount());
}
BUILTIN(F_GamepadIsConnected) {
    (void)argc;
    Gamepad* pad = Slot(args);
    Builtin_SetBool(result, pad && pad->connected);
}
BUILTIN(F_GamepadGetDescription) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetString(result, pad ? pad->description : "");
}
BUILTIN(F_GamepadGetButtonThreshold) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->threshold : 0.0);
}
// A pad setting that takes values from 0 to 1; others are reported and leave it alone.
void SetUnitSetting(ScriptValue* result, ScriptValue* args, float Gamepad::*field, const char* refusal) {
    ScriptValue_SetReal(result, 0);
    Gamepad* pad = Slot(args);
    if (!pad) return;
    const double value = Arg_GetReal(args, 1);
    if (!(value >= 0.0 && value <= 1.0)) {
        Error_Report(refusal, false);
        return;
    }
    pad->*field = static_cast<float>(value);
}
BUILTIN(F_GamepadSetButtonThreshold) {
    (void)argc;
    SetUnitSetting(result, args, &Gamepad::threshold, "Button threshold is outside the accepted range");
}
BUILTIN(F_GamepadGetAxisDeadzone) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->deadZone : 0.0);
}
BUILTIN(F_GamepadSetAxisDeadzone) {
    (void)argc;
    SetUnitSetting(result, args, &Gamepad::deadZone, "Axis dead zone is outside the accepted range");
}
BUILTIN(F_GamepadButtonCount) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->ButtonCount() : 0);
}
BUILTIN(F_GamepadAxisCount) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->AxisCount() : 0);
}
BUILTIN(F_GamepadHatCount) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->HatCount() : 0);
}

template <int Which>
BUILTIN(F_GamepadButton) {
    (void)argc;
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    if (!pad) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    const int32_t code = Gamepad_ButtonCode(index, Arg_GetInt32(args, 1));
    switch (Which) {
        case 0: Builtin_SetBool(result, pad->ButtonDown(code)); break;
        case 1: Builtin_SetBool(result, pad->ButtonPressed(code)); break;
        case 2: Builtin_SetBool(result, pad->ButtonReleased(code)); break;
        default: ScriptValue_SetReal(result, pad->ButtonValue(code)); break;
    }
}
BUILTIN(F_GamepadAxisValue) {
    (void)argc;
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    ScriptValue_SetReal(result, pad ? pad->AxisValue(Gamepad_AxisCode(index, Arg_GetInt32(args, 1))) : 0.0);
}
BUILTIN(F_GamepadHatValue) {
    (void)argc;
    Warn();
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->HatValue(Arg_GetInt32(args, 1)) : 0);
}
BUILTIN(F_GamepadRemoveMapping) {
    (void)argc;
    (void)result;
    if (Gamepad* pad = Slot(args)) pad->RemoveMapping();
}
BUILTIN(F_GamepadTestMapping) {
    (void)argc;
    (void)result;
    if (Gamepad* pad = Slot(args)) pad->TestMapping(Arg_GetString(args, 1));
}
BUILTIN(F_GamepadGetMapping) {
    (void)argc;
    Gamepad* pad = Slot(args);
    if (!pad) {
        ScriptValue_SetString(result, "device index out of range");
        return;
    }
    if (!pad->mapping) {
        ScriptValue_SetString(result, "no mapping");
        return;
    }
    char* text = GamepadMapping_ToString(pad->mapping);
    ScriptValue_SetString(result, text ? text : "");
    MemoryManager_Free(text);
}
BUILTIN(F_GamepadGetGuid) {
    (void)argc;
    Gamepad* pad = Slot(args);
    ScriptValue_SetString(result, !pad ? "device index out of range" : pad->guid ? pad->guid : "none");
}
BUILTIN(F_GamepadSetVibration) {
    (void)argc;
    (void)result;
    Warn();
    if (Gamepad* pad = Slot(args)) pad->SetVibration(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
BUILTIN(F_GamepadAddMappingFromString) {
    (void)argc;
    (void)result;
    const char* text = Arg_GetString(args, 0);
    if (CGamepadMapping* m = Gamepad_ParseMapping(text)) {
        Gamepad_AddMapping(m);
    } else {
        g_DebugConsole->Output("Unable to parse mapping string - %s\n", text ? text : "");
    }
}
BUILTIN(F_GamepadAddMappingFromFile) {
    (void)argc;
    ScriptValue_SetReal(result, Gamepad_AddMappingsFromFile(Arg_GetString(args, 0)));
}
BUILTIN(F_GamepadGetHardwareMappings) {
    (void)argc;
    (void)args;
    size_t total = 1;
    for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) {
        char* text = GamepadMapping_ToString(m);
        total += (text ? std::strlen(text) : 0) + 1;
        MemoryManager_Free(text);
    }
    char* all = static_cast<char*>(MemoryManager_Alloc(total, __FILE__, __LINE__, true));
    if (!all) {
        ScriptValue_SetString(result, "");
        return;
    }
    size_t at = 0;
    for (CGamepadMapping* m = Gamepad_DatabaseHead(); m; m = m->next) {
        char* text = GamepadMapping_ToString(m);
        const size_t length = text ? std::strlen(text) : 0;
        if (at + length + 1 < total) {
            if (length) std::memcpy(all + at, text, length);
            at += length;
            all[at++] = '\n';
        }
        MemoryManager_Free(text);
    }
    all[at] = '\0';
    ScriptValue_SetString(result, all);
    MemoryManager_Free(all);
}
BUILTIN(F_GamepadSetColour) {
    (void)argc;
    Warn();
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, 0);
    if (!pad) return;
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    g_DebugConsole->Output("setting pad color to 0x%x\n", (colour & 0xFFFFFFu) | 0x1000000u);
}
BUILTIN(F_GamepadSetOption) {
    (void)argc;
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    ScriptValue_SetBool(result, false);
    if (!pad) return;
    // No options exist on this platform.
    const char* name = args[1].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[1]) : nullptr;
    g_DebugConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", index);
}
BUILTIN(F_GamepadGetOption) {
    (void)argc;
    (void)result;
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    if (!pad) return;
    const char* name = args[1].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[1]) : nullptr;
    g_DebugConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", index);
}

}  // namespace

void InitGamepadFunctions() {
    Builtin_Register("gamepad_is_supported", F_GamepadIsSupported, 0);
    Builtin_Register("gamepad_get_device_count", F_GamepadGetDeviceCount, 0);
    Builtin_Register("gamepad_is_connected", F_GamepadIsConnected, 1);
    Builtin_Register("gamepad_get_description", F_GamepadGetDescription, 1);
    Builtin_Register("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1);
    Builtin_Register("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2);
    Builtin_Register("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1);
    Builtin_Register("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2);
    Builtin_Register("gamepad_button_count", F_GamepadButtonCount, 1);
    Builtin_Register("gamepad_button_check", F_GamepadButton<0>, 2);
    Builtin_Register("gamepad_button_check_pressed", F_GamepadButton<1>, 2);
    Builtin_Register("gamepad_button_check_released", F_GamepadButton<2>, 2);
    Builtin_Register("gamepad_button_value", F_GamepadButton<3>, 2);
    Builtin_Register("gamepad_axis_count", F_GamepadAxisCount, 1);
    Builtin_Register("gamepad_axis_value", F_GamepadAxisValue, 2);
    Builtin_Register("gamepad_hat_value", F_GamepadHatValue, 2);
    Builtin_Register("gamepad_hat_count", F_GamepadHatCount, 1);
    Builtin_Register("gamepad_remove_mapping", F_GamepadRemoveMapping, 1);
    Builtin_Register("gamepad_test_mapping", F_GamepadTestMapping, 2);
    Builtin_Register("gamepad_get_mapping", F_GamepadGetMapping, 1);
    Builtin_Register("gamepad_get_guid", F_GamepadGetGuid, 1);
    Builtin_Register("gamepad_set_vibration", F_GamepadSetVibration, 3);
    Builtin_Register("gamepad_add_hardware_mapping_from_string", F_GamepadAddMappingFromString, 1);
    Builtin_Register("gamepad_add_hardware_mapping_from_file", F_GamepadAddMappingFromFile, 1);
    Builtin_Register("gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0);
    Builtin_Register("gamepad_set_color", F_GamepadSetColour, 2);
    Builtin_Register("gamepad_set_colour", F_GamepadSetColour, 2);
    Builtin_Register("gamepad_set_option", F_GamepadSetOption, 3);
    Builtin_Register("gamepad_get_option", F_GamepadGetOption, 2);
    Gamepad_LoadDatabases();
}
