#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Platform/MemoryManager.h"

namespace {


// The slot of argument 0; null for a bad index.
Gamepad* Slot(ScriptValue* args, int32_t* index = nullptr) {
    const int32_t i = Arg_GetInt32(args, 0);
    if (index) *index = i;
    return Gamepad_GetSlot(i);
}

void Warn() {
    if (!Gamepad_IsXInputLoaded()) Gamepad_WarnNoXInput();
}

WL_BUILTIN(F_GamepadIsSupported) {
    Builtin_SetBool(result, Gamepad_IsXInputLoaded());
}
WL_BUILTIN(F_GamepadGetDeviceCount) {
    ScriptValue_SetReal(result, Gamepad_GetSlotCount());
}
WL_BUILTIN(F_GamepadIsConnected) {
    Gamepad* pad = Slot(args);
    Builtin_SetBool(result, pad && pad->connected);
}
WL_BUILTIN(F_GamepadGetDescription) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetString(result, pad ? pad->description : "");
}
WL_BUILTIN(F_GamepadGetButtonThreshold) {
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
WL_BUILTIN(F_GamepadSetButtonThreshold) {
    SetUnitSetting(result, args, &Gamepad::threshold, "Button threshold is outside the accepted range");
}
WL_BUILTIN(F_GamepadGetAxisDeadzone) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->deadZone : 0.0);
}
WL_BUILTIN(F_GamepadSetAxisDeadzone) {
    SetUnitSetting(result, args, &Gamepad::deadZone, "Axis dead zone is outside the accepted range");
}
WL_BUILTIN(F_GamepadButtonCount) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->ButtonCount() : 0);
}
WL_BUILTIN(F_GamepadAxisCount) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->AxisCount() : 0);
}
WL_BUILTIN(F_GamepadHatCount) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->HatCount() : 0);
}

enum class ButtonQuery { Down, Pressed, Released, Value };

void GamepadButton(ScriptValue* result, ScriptValue* args, ButtonQuery query) {
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    if (!pad) {
        ScriptValue_SetReal(result, 0);
        return;
    }
    const int32_t code = Gamepad_ButtonCode(index, Arg_GetInt32(args, 1));
    switch (query) {
        case ButtonQuery::Down: Builtin_SetBool(result, pad->ButtonDown(code)); break;
        case ButtonQuery::Pressed: Builtin_SetBool(result, pad->ButtonPressed(code)); break;
        case ButtonQuery::Released: Builtin_SetBool(result, pad->ButtonReleased(code)); break;
        case ButtonQuery::Value: ScriptValue_SetReal(result, pad->ButtonValue(code)); break;
    }
}
WL_BUILTIN(F_GamepadButtonCheck) { GamepadButton(result, args, ButtonQuery::Down); }
WL_BUILTIN(F_GamepadButtonCheckPressed) { GamepadButton(result, args, ButtonQuery::Pressed); }
WL_BUILTIN(F_GamepadButtonCheckReleased) { GamepadButton(result, args, ButtonQuery::Released); }
WL_BUILTIN(F_GamepadButtonValue) { GamepadButton(result, args, ButtonQuery::Value); }
WL_BUILTIN(F_GamepadAxisValue) {
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    ScriptValue_SetReal(result, pad ? pad->AxisValue(Gamepad_AxisCode(index, Arg_GetInt32(args, 1))) : 0.0);
}
WL_BUILTIN(F_GamepadHatValue) {
    Warn();
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, pad ? pad->HatValue(Arg_GetInt32(args, 1)) : 0);
}
WL_BUILTIN(F_GamepadRemoveMapping) {
    if (Gamepad* pad = Slot(args)) pad->RemoveMapping();
}
WL_BUILTIN(F_GamepadTestMapping) {
    if (Gamepad* pad = Slot(args)) pad->TestMapping(Arg_GetString(args, 1));
}
WL_BUILTIN(F_GamepadGetMapping) {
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
WL_BUILTIN(F_GamepadGetGuid) {
    Gamepad* pad = Slot(args);
    ScriptValue_SetString(result, !pad ? "device index out of range" : pad->guid ? pad->guid : "none");
}
WL_BUILTIN(F_GamepadSetVibration) {
    Warn();
    if (Gamepad* pad = Slot(args)) pad->SetVibration(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}
WL_BUILTIN(F_GamepadAddMappingFromString) {
    const char* text = Arg_GetString(args, 0);
    if (CGamepadMapping* m = Gamepad_ParseMapping(text)) {
        Gamepad_AddMapping(m);
    } else {
        g_DebugConsole->Output("Unable to parse mapping string - %s\n", text ? text : "");
    }
}
WL_BUILTIN(F_GamepadAddMappingFromFile) {
    ScriptValue_SetReal(result, Gamepad_AddMappingsFromFile(Arg_GetString(args, 0)));
}
WL_BUILTIN(F_GamepadGetHardwareMappings) {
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
WL_BUILTIN(F_GamepadSetColour) {
    Warn();
    Gamepad* pad = Slot(args);
    ScriptValue_SetReal(result, 0);
    if (!pad) return;
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    g_DebugConsole->Output("setting pad color to 0x%x\n", (colour & 0xFFFFFFu) | 0x1000000u);
}
WL_BUILTIN(F_GamepadSetOption) {
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    ScriptValue_SetBool(result, false);
    if (!pad) return;
    // No options exist on this platform.
    const char* name = args[1].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[1]) : nullptr;
    g_DebugConsole->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", index);
}
WL_BUILTIN(F_GamepadGetOption) {
    Warn();
    int32_t index = 0;
    Gamepad* pad = Slot(args, &index);
    if (!pad) return;
    const char* name = args[1].Kind() == VALUE_STRING ? ScriptValue_GetText(&args[1]) : nullptr;
    g_DebugConsole->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", index);
}

const BuiltinRow kGamepadRows[] = {
#include "engine/Files/IO/GamepadBuiltins.def"
};

}  // namespace

void InitGamepadFunctions() { Builtin_RegisterRows(kGamepadRows); }
