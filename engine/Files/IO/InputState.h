// The input state of device 0 that scripts read and write: the mouse in room coordinates,
// its buttons, the keys and the typed text.
#pragma once

#include <cstdint>

// The typed-text buffer keeps at most this many characters.
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;

float IO_MouseRoomX();
float IO_MouseRoomY();
// The window layer maps the pointer into the room and stores it here.
void IO_SetMouseRoomPosition(float x, float y);

int32_t IO_GetCurrentMouseButton();
void IO_SetCurrentMouseButton(int32_t button);
int32_t IO_GetLastMouseButton();
void IO_SetLastMouseButton(int32_t button);

extern int32_t g_IO_CurrentKey;
extern int32_t g_IO_LastKey;
extern uint32_t g_IO_LastChar;  // a character code

// The typed text; never null.
const char* IO_GetKeyboardString();
// Replaces the typed text, keeping its first IO_KEYBOARD_STRING_MAX characters; null empties it.
void IO_SetKeyboardString(const char* text);
