#include "engine/Files/IO/InputState.h"

#include <cstring>

namespace {

float g_mouseX = 0, g_mouseY = 0;
int32_t g_currentButton = 0;
int32_t g_lastButton = 0;
// Characters are UTF-8: up to four bytes each, and a terminator.
char g_keyboardString[IO_KEYBOARD_STRING_MAX * 4 + 1] = {};

}  // namespace

int32_t g_IO_CurrentKey = 0;
int32_t g_IO_LastKey = 0;
uint32_t g_IO_LastChar = 0;

float IO_MouseRoomX() { return g_mouseX; }
float IO_MouseRoomY() { return g_mouseY; }

void IO_SetMouseRoomPosition(float x, float y) {
    g_mouseX = x;
    g_mouseY = y;
}

int32_t IO_GetCurrentMouseButton() { return g_currentButton; }
void IO_SetCurrentMouseButton(int32_t button) { g_currentButton = button; }
int32_t IO_GetLastMouseButton() { return g_lastButton; }
void IO_SetLastMouseButton(int32_t button) { g_lastButton = button; }

const char* IO_GetKeyboardString() { return g_keyboardString; }

void IO_SetKeyboardString(const char* text) {
    size_t bytes = 0;
    int32_t characters = 0;
    if (text) {
        // Count characters by their lead bytes; a cut never splits one.
        while (text[bytes] != '\0') {
            const bool lead = (static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80;
            if (lead && characters == IO_KEYBOARD_STRING_MAX) break;
            if (bytes + 1 >= sizeof g_keyboardString) break;  // malformed text: no overrun
            if (lead) ++characters;
            ++bytes;
        }
    }
    if (bytes) std::memmove(g_keyboardString, text, bytes);
    g_keyboardString[bytes] = '\0';
}
