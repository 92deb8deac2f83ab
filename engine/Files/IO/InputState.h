// The keyboard and mouse state. Window messages write only the pending record; IO_Update, first
// in every step, moves it into the current state that scripts read, so a script sees the same
// input for a whole step. Main thread only.
#pragma once

#include <cstdint>

// The typed-text buffer keeps at most this many characters.
constexpr int32_t IO_KEYBOARD_STRING_MAX = 1024;
constexpr int32_t IO_KEY_COUNT = 256;
constexpr int32_t IO_MOUSE_DEVICES = 10;
constexpr int32_t IO_MOUSE_BUTTONS = 3;
constexpr int32_t IO_POINTER_COUNT = 128;

// Virtual-key codes the input layer itself needs.
enum : int32_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_NUMLOCK = 144,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
};

// One touch or pointer record; record 0 is the left mouse button.
struct PointerRecord {
    int32_t state;  // bit 31 while touching; 0x80000003 after a left press, 0 after release
    int32_t x, y;   // window-client pixels
    int32_t unused;
    int32_t moved;  // 0 whenever x and y are written
};
extern PointerRecord g_PointerTable[IO_POINTER_COUNT];
extern PointerRecord g_PreviousPointerTable[IO_POINTER_COUNT];

// What scripts read. The current, last key and last char live outside the record because the
// built-in variables address them directly.
struct IOState {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t text[IO_KEYBOARD_STRING_MAX + 1];  // code points, 0 at index textLength
    int32_t keyMap[IO_KEY_COUNT];
    int32_t lastButton[IO_MOUSE_DEVICES];
    int32_t currentButton[IO_MOUSE_DEVICES];
    uint8_t buttonDown[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonPressed[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t buttonReleased[IO_MOUSE_DEVICES][IO_MOUSE_BUTTONS];
    uint8_t wheelUp[IO_MOUSE_DEVICES];
    uint8_t wheelDown[IO_MOUSE_DEVICES];
    int32_t deviceX[IO_MOUSE_DEVICES];  // window-client pixels
    int32_t deviceY[IO_MOUSE_DEVICES];
    int32_t windowMouseX, windowMouseY;
    int32_t screenCursorX, screenCursorY;
};
extern IOState g_IOState;
extern int32_t g_IO_CurrentKey;  // keyboard_key
extern int32_t g_IO_LastKey;     // keyboard_lastkey
extern uint32_t g_IO_LastChar;   // keyboard_lastchar, a code point
extern int32_t g_IO_TextLength;  // shared by the current and the pending text

// What the window messages write between steps (device 0 only for the mouse).
struct IOPendingState {
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    int32_t currentKey, previousKey, lastKey;
    int32_t lastChar;
    int32_t text[IO_KEYBOARD_STRING_MAX + 1];
    int32_t lastButton, currentButton;
    uint8_t buttonDown[IO_MOUSE_BUTTONS];
    uint8_t buttonPressed[IO_MOUSE_BUTTONS];
    uint8_t buttonReleased[IO_MOUSE_BUTTONS];
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;  // window-client pixels, from mouse motion
};
extern IOPendingState g_IOPending;

// The platform answers for the step's polls (left/right Shift, the screen cursor); the
// window layer installs them, tests replace them.
struct IOPlatformHooks {
    bool (*isKeyDown)(int32_t virtualKey);
    void (*getScreenCursor)(int32_t* x, int32_t* y);
};
void IO_SetPlatformHooks(const IOPlatformHooks* hooks);  // null: nothing held, cursor at 0, 0

// Recording and playback of the current state, one 5086-byte frame per step.
constexpr int32_t IO_RECORD_FRAME_BYTES = 5086;
// Sets the file and mode before IO_Init opens it; playback wins when both are asked.
void IO_SetRecording(const char* recordFile, const char* playbackFile);

void IO_Init();
void IO_Shutdown();
void IO_Clear();
void IO_ClearKeyboard();
void IO_ClearKey(int32_t key);
void IO_ClearMouseButton(int32_t button, int32_t device);
void IO_ClearMouseDevice(int32_t device);
// Moves the pending record into the current state (step 3 of IO_Update); exposed for tests.
void IO_TransferPending();

bool IO_KeyDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool IO_MouseButtonDown(int32_t button, int32_t device = 0);
bool IO_MouseButtonPressed(int32_t button, int32_t device = 0);
bool IO_MouseButtonReleased(int32_t button, int32_t device = 0);
int32_t IO_GetCurrentMouseButton(int32_t device = 0);
int32_t IO_GetLastMouseButton(int32_t device = 0);
void IO_SetCurrentMouseButton(int32_t button, int32_t device = 0);
void IO_SetLastMouseButton(int32_t button, int32_t device = 0);
bool IO_WheelUp(int32_t device = 0);
bool IO_WheelDown(int32_t device = 0);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t character);
// The typed text as UTF-8 in one buffer that the next call overwrites; never null.
const char* IO_GetKeyboardString();
// Replaces the typed text with the first IO_KEYBOARD_STRING_MAX characters; null empties it.
// Bytes that are not UTF-8 become U+FFFD.
void IO_SetKeyboardString(const char* text);
void IO_ResetKeyMap();
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);

// Raw positions in window-client pixels; 0 for devices outside 0..9.
int32_t Mouse_GetRawX(int32_t device);
int32_t Mouse_GetRawY(int32_t device);

// Window-message handlers: they write only the pending record.
void IO_OnKeyDown(int32_t virtualKey, bool repeat);
void IO_OnKeyUp(int32_t virtualKey);
void IO_OnChar(int32_t code);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnWheelUp(bool* handled);
void IO_OnWheelDown(bool* handled);

// Device n's position in room coordinates (the client position itself without a room; 0 for
// n > 9). Defined with the window mapping.
int32_t IO_MouseRoomX(int32_t device = 0);
int32_t IO_MouseRoomY(int32_t device = 0);
