// The input, window and application built-ins, registered into their families' steps.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

// The keyboard, mouse and joystick built-ins of the interaction family.
void IO_RegisterInteractionFunctions();
// Clipboard, application title, program priority, window handle and device.
void Window_RegisterEventExternalFunctions();
// Device mouse, application surface, GUI layer and virtual-key built-ins of the platform family.
void IO_RegisterPlatformInputFunctions();

// The graphics device handed out by window_device; the graphics layer sets it.
extern void* g_WindowDevicePointer;
// The gamepad built-ins and the mapping databases (Gamepad.h).
void InitGamepadFunctions();

// Small built-in bodies other families register: the back-buffer width and height as reals,
// and the integer 0.
void IO_BackBufferWidthReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void IO_BackBufferHeightReal(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void IO_ZeroResult(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
