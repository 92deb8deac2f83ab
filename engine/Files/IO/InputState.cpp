#include "engine/Files/IO/InputState.h"

#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Function/Utf8Text.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/VirtualKeys.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

PointerRecord g_PointerTable[IO_POINTER_COUNT];
PointerRecord g_PreviousPointerTable[IO_POINTER_COUNT];
IOState g_IOState;
IOPendingState g_IOPending;
int32_t g_IO_CurrentKey = 0;
int32_t g_IO_LastKey = 0;
uint32_t g_IO_LastChar = 0;
int32_t g_IO_TextLength = 0;

namespace {

bool NoKeyDown(int32_t) { return false; }
void NoCursor(int32_t* x, int32_t* y) { *x = *y = 0; }
const IOPlatformHooks kNoHooks = {NoKeyDown, NoCursor};
IOPlatformHooks g_hooks = kNoHooks;

bool g_firstTransfer = true;

// Recording and playback.
char* g_recordPath = nullptr;
bool g_recordFlag = false;
bool g_playbackFlag = false;
HostFile g_recordFile;

// 1024 code points of up to four bytes, and the terminator.
char g_textUtf8[IO_KEYBOARD_STRING_MAX * 4 + 1];

bool KeyInRange(int32_t key) { return static_cast<uint32_t>(key) < static_cast<uint32_t>(IO_KEY_COUNT); }
bool DeviceInRange(int32_t device) { return device >= 0 && device < IO_MOUSE_DEVICES; }
bool ButtonInRange(int32_t button) { return button >= 1 && button <= IO_MOUSE_BUTTONS; }

void ClearDevice0(bool pending) {
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        g_IOState.buttonDown[0][b] = g_IOState.buttonPressed[0][b] = g_IOState.buttonReleased[0][b] = 0;
        if (pending) g_IOPending.buttonDown[b] = g_IOPending.buttonPressed[b] = g_IOPending.buttonReleased[b] = 0;
    }
    g_IOState.wheelUp[0] = g_IOState.wheelDown[0] = 0;
    if (pending) g_IOPending.wheelUp = g_IOPending.wheelDown = 0;
}

// ---- Frame layout ---------------------------------------------------------------------------

void Put32(uint8_t* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

int32_t Get32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

void EncodeFrame(uint8_t* frame) {
    Put32(frame + 0, static_cast<int32_t>(g_IO_LastChar));
    for (int i = 0; i <= IO_KEYBOARD_STRING_MAX; ++i) Put32(frame + 4 + 4 * i, g_IOState.text[i]);
    Put32(frame + 4104, g_IO_LastKey);
    Put32(frame + 4108, g_IO_CurrentKey);
    std::memcpy(frame + 4112, g_IOState.keyDown, 256);
    std::memcpy(frame + 4368, g_IOState.keyReleased, 256);
    std::memcpy(frame + 4624, g_IOState.keyPressed, 256);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) {
        Put32(frame + 4880 + 4 * d, g_IOState.lastButton[d]);
        Put32(frame + 4920 + 4 * d, g_IOState.currentButton[d]);
    }
    std::memcpy(frame + 4960, g_IOState.buttonDown, 30);
    std::memcpy(frame + 4990, g_IOState.buttonReleased, 30);
    std::memcpy(frame + 5020, g_IOState.buttonPressed, 30);
    std::memcpy(frame + 5050, g_IOState.wheelUp, 10);
    std::memcpy(frame + 5060, g_IOState.wheelDown, 10);
    Put32(frame + 5070, g_IOState.screenCursorX);
    Put32(frame + 5074, g_IOState.screenCursorY);
    Put32(frame + 5078, g_IOState.windowMouseX);
    Put32(frame + 5082, g_IOState.windowMouseY);
}

void DecodeFrame(const uint8_t* frame) {
    g_IO_LastChar = static_cast<uint32_t>(Get32(frame + 0));
    for (int i = 0; i <= IO_KEYBOARD_STRING_MAX; ++i) g_IOState.text[i] = Get32(frame + 4 + 4 * i);
    // The file is outside input: the text always ends within the buffer.
    g_IOState.text[IO_KEYBOARD_STRING_MAX] = 0;
    g_IO_LastKey = Get32(frame + 4104);
    g_IO_CurrentKey = Get32(frame + 4108);
    std::memcpy(g_IOState.keyDown, frame + 4112, 256);
    std::memcpy(g_IOState.keyReleased, frame + 4368, 256);
    std::memcpy(g_IOState.keyPressed, frame + 4624, 256);
    for (int d = 0; d < IO_MOUSE_DEVICES; ++d) {
        g_IOState.lastButton[d] = Get32(frame + 4880 + 4 * d);
        g_IOState.currentButton[d] = Get32(frame + 4920 + 4 * d);
    }
    std::memcpy(g_IOState.buttonDown, frame + 4960, 30);
    std::memcpy(g_IOState.buttonReleased, frame + 4990, 30);
    std::memcpy(g_IOState.buttonPressed, frame + 5020, 30);
    std::memcpy(g_IOState.wheelUp, frame + 5050, 10);
    std::memcpy(g_IOState.wheelDown, frame + 5060, 10);
    g_IOState.screenCursorX = Get32(frame + 5070);
    g_IOState.screenCursorY = Get32(frame + 5074);
    g_IOState.windowMouseX = Get32(frame + 5078);
    g_IOState.windowMouseY = Get32(frame + 5082);
    g_IOState.deviceX[0] = g_IOState.windowMouseX;
    g_IOState.deviceY[0] = g_IOState.windowMouseY;
    int32_t length = 0;
    while (length < IO_KEYBOARD_STRING_MAX && g_IOState.text[length] != 0) ++length;
    g_IO_TextLength = length;
}

void PlaybackFrame() {
    uint8_t frame[IO_RECORD_FRAME_BYTES];
    // At the end of the file (or a cut-off last frame) nothing is read.
    if (HostFile_Read(&g_recordFile, frame, sizeof frame) != sizeof frame) return;
    DecodeFrame(frame);
}

void RecordFrame() {
    if (!HostFile_IsOpen(g_recordFile)) return;
    uint8_t frame[IO_RECORD_FRAME_BYTES];
    EncodeFrame(frame);
    // Unbuffered: every frame is in the file as soon as the step has run. The target is a
    // regular file (nothing else opens), so a write never waits on a reader.
    if (!HostFile_Write(&g_recordFile, frame, sizeof frame)) {
        g_DebugConsole->Output("Input recording to %s stopped: the write failed (the disk may be full)\n", g_recordPath);
        HostFile_Close(&g_recordFile);
    }
}

// Opens the recording; one that cannot be opened leaves recording or playback doing nothing,
// and says why.
void OpenRecording() {
    if (!g_recordPath || !(g_recordFlag || g_playbackFlag)) return;
    // Recording over a file this run reads would destroy it: refused whatever path names it.
    if (g_recordFlag && HostFile_SameFile(HostFile_GetInfo(g_recordPath), HostFile_GetInfo(g_GameFile))) {
        g_DebugConsole->Output("Input is not recorded: %s is the game's data file\n", g_recordPath);
        return;
    }
    // The file named on the command line is the user's own choice: the file sandbox lets that
    // one file through, and nothing else beside it.
    const char* permitted =
        LoadSave_PermitAdd(g_playbackFlag ? &g_LoadSaveReadPermits : &g_LoadSaveWritePermits, g_recordPath, 0);
    char path[kLoadSavePathBytes] = "";
    if (permitted && g_playbackFlag) LoadSave_GetBundlePath(path, sizeof path, permitted);
    if (permitted && g_recordFlag) LoadSave_GetSavePath(path, sizeof path, permitted);
    const HostFileStatus status =
        LoadSave_OpenFile(&g_recordFile, path, g_playbackFlag ? HostFileMode::Read : HostFileMode::Write);
    if (status == HostFileStatus::Ok) return;
    g_DebugConsole->Output(g_playbackFlag ? "Input is not played back: unable to read %s: %s\n"
                                          : "Input is not recorded: unable to write %s: %s\n",
                           g_recordPath, HostFile_StatusText(status));
}

void PollShift(int32_t key) {
    if (g_hooks.isKeyDown(key)) {
        g_IOPending.keyDown[key] = 1;
        g_IOPending.keyReleased[key] = 0;
        g_IOPending.keyPressed[key] = g_IOState.keyDown[key] ? 0 : 1;
    } else {
        g_IOPending.keyDown[key] = 0;
        g_IOPending.keyPressed[key] = 0;
        g_IOPending.keyReleased[key] = g_IOState.keyDown[key] ? 1 : 0;
    }
}

size_t EncodeUtf8(int32_t cp, char* out) {
    uint32_t c = static_cast<uint32_t>(cp);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

void IO_SetPlatformHooks(const IOPlatformHooks* hooks) {
    g_hooks = hooks ? *hooks : kNoHooks;
    if (!g_hooks.isKeyDown) g_hooks.isKeyDown = NoKeyDown;
    if (!g_hooks.getScreenCursor) g_hooks.getScreenCursor = NoCursor;
}

void IO_SetRecording(const char* recordFile, const char* playbackFile) {
    MemoryManager_Free(g_recordPath);
    g_recordPath = nullptr;
    g_recordFlag = g_playbackFlag = false;
    const char* path = playbackFile ? playbackFile : recordFile;
    if (!path) return;
    g_playbackFlag = playbackFile != nullptr;
    g_recordFlag = !g_playbackFlag;
    const size_t length = std::strlen(path);
    g_recordPath = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    if (g_recordPath) std::memcpy(g_recordPath, path, length + 1);
}

void IO_Init() {
    std::memset(g_PreviousPointerTable, 0, sizeof g_PreviousPointerTable);
    std::memset(g_PointerTable, 0, sizeof g_PointerTable);
    std::memset(&g_IOState, 0, sizeof g_IOState);
    std::memset(&g_IOPending, 0, sizeof g_IOPending);
    g_firstTransfer = true;
    IO_Clear();
    IO_ResetKeyMap();
    HostFile_Close(&g_recordFile);
    OpenRecording();
    VirtualKeys_Init();
}

void IO_Shutdown() {
    Gamepad_Shutdown();
    HostFile_Close(&g_recordFile);
    MemoryManager_Free(g_recordPath);
    g_recordPath = nullptr;
    g_recordFlag = g_playbackFlag = false;
    VirtualKeys_Shutdown();
}

void IO_ClearKeyboard() {
    g_IO_LastKey = g_IO_CurrentKey = 0;
    g_IO_LastChar = 0;
    g_IOPending.lastKey = g_IOPending.currentKey = g_IOPending.lastChar = 0;
    std::memset(g_IOState.keyDown, 0, sizeof g_IOState.keyDown);
    std::memset(g_IOState.keyPressed, 0, sizeof g_IOState.keyPressed);
    std::memset(g_IOState.keyReleased, 0, sizeof g_IOState.keyReleased);
    std::memset(g_IOPending.keyDown, 0, sizeof g_IOPending.keyDown);
    std::memset(g_IOPending.keyPressed, 0, sizeof g_IOPending.keyPressed);
    std::memset(g_IOPending.keyReleased, 0, sizeof g_IOPending.keyReleased);
}

void IO_Clear() {
    g_IO_TextLength = 0;
    g_IOState.text[0] = 0;
    g_IOPending.text[0] = 0;
    IO_ClearKeyboard();
    g_IOState.lastButton[0] = g_IOState.currentButton[0] = 0;
    g_IOPending.lastButton = g_IOPending.currentButton = 0;
    ClearDevice0(true);
}

void IO_ClearKey(int32_t key) {
    if (!KeyInRange(key)) return;
    g_IOState.keyDown[key] = g_IOState.keyPressed[key] = g_IOState.keyReleased[key] = 0;
    g_IOPending.keyDown[key] = g_IOPending.keyPressed[key] = g_IOPending.keyReleased[key] = 0;
}

void IO_ClearMouseButton(int32_t button, int32_t device) {
    if (!ButtonInRange(button) || !DeviceInRange(device)) return;
    const int b = button - 1;
    g_IOState.buttonDown[device][b] = g_IOState.buttonPressed[device][b] = g_IOState.buttonReleased[device][b] = 0;
    if (device == 0) g_IOPending.buttonDown[b] = g_IOPending.buttonPressed[b] = g_IOPending.buttonReleased[b] = 0;
}

void IO_ClearMouseDevice(int32_t device) {
    if (!DeviceInRange(device)) return;
    g_IOState.lastButton[device] = g_IOState.currentButton[device] = 0;
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        g_IOState.buttonDown[device][b] = g_IOState.buttonPressed[device][b] = g_IOState.buttonReleased[device][b] = 0;
    }
    g_IOState.wheelUp[device] = g_IOState.wheelDown[device] = 0;
    if (device == 0) {
        g_IOPending.lastButton = g_IOPending.currentButton = 0;
        ClearDevice0(true);
    }
}

bool IO_KeyDown(int32_t key) { return KeyInRange(key) && g_IOState.keyDown[key]; }
bool IO_KeyPressed(int32_t key) { return KeyInRange(key) && g_IOState.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return KeyInRange(key) && g_IOState.keyReleased[key]; }

bool IO_MouseButtonDown(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_IOState.buttonDown[device][button - 1];
}
bool IO_MouseButtonPressed(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_IOState.buttonPressed[device][button - 1];
}
bool IO_MouseButtonReleased(int32_t button, int32_t device) {
    return ButtonInRange(button) && DeviceInRange(device) && g_IOState.buttonReleased[device][button - 1];
}

int32_t IO_GetCurrentMouseButton(int32_t device) { return DeviceInRange(device) ? g_IOState.currentButton[device] : 0; }
int32_t IO_GetLastMouseButton(int32_t device) { return DeviceInRange(device) ? g_IOState.lastButton[device] : 0; }

void IO_SetCurrentMouseButton(int32_t button, int32_t device) {
    if (ButtonInRange(button) && DeviceInRange(device)) g_IOState.currentButton[device] = button;
}
void IO_SetLastMouseButton(int32_t button, int32_t device) {
    if (ButtonInRange(button) && DeviceInRange(device)) g_IOState.lastButton[device] = button;
}

bool IO_WheelUp(int32_t device) { return DeviceInRange(device) && g_IOState.wheelUp[device]; }
bool IO_WheelDown(int32_t device) { return DeviceInRange(device) && g_IOState.wheelDown[device]; }

int32_t IO_GetCurrentKey() { return g_IO_CurrentKey; }
void IO_SetCurrentKey(int32_t key) {
    if (KeyInRange(key)) g_IO_CurrentKey = key;
}
int32_t IO_GetLastKey() { return g_IO_LastKey; }
void IO_SetLastKey(int32_t key) {
    g_IO_LastKey = key;
    g_IOPending.lastKey = key;
    g_IOPending.currentKey = 0;
}
int32_t IO_GetLastChar() { return static_cast<int32_t>(g_IO_LastChar); }
void IO_SetLastChar(int32_t character) {
    const int32_t low = static_cast<int8_t>(character & 0xFF);
    g_IO_LastChar = static_cast<uint32_t>(low);
    g_IOPending.lastChar = low;
}

const char* IO_GetKeyboardString() {
    size_t at = 0;
    for (int32_t i = 0; i < IO_KEYBOARD_STRING_MAX && g_IOState.text[i] != 0; ++i) {
        at += EncodeUtf8(g_IOState.text[i], g_textUtf8 + at);
    }
    g_textUtf8[at] = '\0';
    return g_textUtf8;
}

void IO_SetKeyboardString(const char* text) {
    int32_t length = 0;
    // Script text may hold any bytes: what is not UTF-8 becomes U+FFFD.
    const size_t size = text ? std::strlen(text) : 0;
    for (size_t at = 0; at < size && length < IO_KEYBOARD_STRING_MAX;) {
        const Utf8Decoded decoded = UTF8_DecodeStrict(text + at, size - at);
        g_IOState.text[length++] = static_cast<int32_t>(decoded.codePoint);
        at += decoded.length;
    }
    g_IO_TextLength = length;
    g_IOState.text[length] = 0;
    std::memcpy(g_IOPending.text, g_IOState.text, sizeof g_IOPending.text);
}

void IO_ResetKeyMap() {
    for (int32_t i = 0; i < IO_KEY_COUNT; ++i) g_IOState.keyMap[i] = i;
}
int32_t IO_GetKeyMap(int32_t key) { return KeyInRange(key) ? g_IOState.keyMap[key] : key; }
void IO_SetKeyMap(int32_t key, int32_t value) {
    if (KeyInRange(key)) g_IOState.keyMap[key] = value;
}

int32_t Mouse_GetRawX(int32_t device) { return DeviceInRange(device) ? g_IOState.deviceX[device] : 0; }
int32_t Mouse_GetRawY(int32_t device) { return DeviceInRange(device) ? g_IOState.deviceY[device] : 0; }

// ---- Window-message handlers ----------------------------------------------------------------

void IO_OnKeyDown(int32_t virtualKey, bool repeat) {
    const int32_t key = KeyInRange(virtualKey) ? g_IOState.keyMap[virtualKey] : virtualKey;
    if (!KeyInRange(key)) return;
    g_IOPending.lastKey = key;
    g_IOPending.previousKey = g_IOPending.currentKey;
    g_IOPending.currentKey = key;
    if (!g_IOPending.keyDown[key] && !repeat) g_IOPending.keyPressed[key] = 1;
    g_IOPending.keyDown[key] = 1;
}

void IO_OnKeyUp(int32_t virtualKey) {
    const int32_t key = KeyInRange(virtualKey) ? g_IOState.keyMap[virtualKey] : virtualKey;
    if (!KeyInRange(key)) return;
    if (g_IOPending.currentKey == key) {
        const int32_t previous = g_IOPending.previousKey;
        g_IOPending.currentKey = KeyInRange(previous) && previous != key && g_IOPending.keyDown[previous] ? previous : 0;
    }
    g_IOPending.keyDown[key] = 0;
    g_IOPending.keyReleased[key] = 1;
}

void IO_OnChar(int32_t code) {
    g_IOPending.lastChar = code;
    int32_t& length = g_IO_TextLength;
    if (length >= IO_KEYBOARD_STRING_MAX - 1) {
        g_IOPending.text[0] = g_IOPending.text[length > 0 ? length - 1 : 0];
        length = 1;
        g_IOPending.text[1] = 0;
    }
    if (code == VK_BACK && g_IOPending.text[0] != 0) {
        if (length > 0) {
            --length;
            g_IOPending.text[length] = 0;
        }
        return;
    }
    if (code >= 32) g_IOPending.text[length++] = code;
    g_IOPending.text[length] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    g_IOPending.lastButton = button;
    g_IOPending.currentButton = button;
    if (!ButtonInRange(button)) return;
    if (!g_IOPending.buttonDown[button - 1]) g_IOPending.buttonPressed[button - 1] = 1;
    g_IOPending.buttonDown[button - 1] = 1;
    if (button == 1) g_PointerTable[0] = {static_cast<int32_t>(0x80000003u), x, y, g_PointerTable[0].unused, 0};
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    g_IOPending.currentButton = 0;
    if (!ButtonInRange(button)) return;
    g_IOPending.buttonDown[button - 1] = 0;
    g_IOPending.buttonPressed[button - 1] = 0;
    g_IOPending.buttonReleased[button - 1] = 1;
    if (button == 1) g_PointerTable[0] = {0, x, y, g_PointerTable[0].unused, 0};
}

void IO_OnMouseMove(int32_t x, int32_t y) {
    g_IOPending.mouseX = x;
    g_IOPending.mouseY = y;
}

void IO_OnWheelUp(bool* handled) {
    g_IOPending.wheelUp = 1;
    if (handled) *handled = true;
}

void IO_OnWheelDown(bool* handled) {
    g_IOPending.wheelDown = 1;
    if (handled) *handled = true;
}

// ---- The per-step update --------------------------------------------------------------------

void IO_TransferPending() {
    if (g_firstTransfer) {
        g_firstTransfer = false;
        std::memcpy(g_IOPending.text, g_IOState.text, sizeof g_IOPending.text);
        g_IOPending.lastChar = static_cast<int32_t>(g_IO_LastChar);
        g_IOPending.lastKey = g_IO_LastKey;
        g_IOPending.currentKey = g_IO_CurrentKey;
        std::memcpy(g_IOPending.keyDown, g_IOState.keyDown, sizeof g_IOPending.keyDown);
        std::memcpy(g_IOPending.keyPressed, g_IOState.keyPressed, sizeof g_IOPending.keyPressed);
        std::memcpy(g_IOPending.keyReleased, g_IOState.keyReleased, sizeof g_IOPending.keyReleased);
        g_IOPending.lastButton = g_IOState.lastButton[0];
        g_IOPending.currentButton = g_IOState.currentButton[0];
        std::memcpy(g_IOPending.buttonDown, g_IOState.buttonDown[0], IO_MOUSE_BUTTONS);
        std::memcpy(g_IOPending.buttonPressed, g_IOState.buttonPressed[0], IO_MOUSE_BUTTONS);
        std::memcpy(g_IOPending.buttonReleased, g_IOState.buttonReleased[0], IO_MOUSE_BUTTONS);
        g_IOPending.wheelUp = g_IOState.wheelUp[0];
        g_IOPending.wheelDown = g_IOState.wheelDown[0];
    }
    g_hooks.getScreenCursor(&g_IOState.screenCursorX, &g_IOState.screenCursorY);
    g_IOState.deviceX[0] = g_IOState.windowMouseX = g_IOPending.mouseX;
    g_IOState.deviceY[0] = g_IOState.windowMouseY = g_IOPending.mouseY;
    g_PointerTable[0].x = g_IOPending.mouseX;
    g_PointerTable[0].y = g_IOPending.mouseY;
    g_PointerTable[0].moved = 0;
    PollShift(VK_LSHIFT);
    PollShift(VK_RSHIFT);

    g_IO_LastChar = static_cast<uint32_t>(g_IOPending.lastChar);
    std::memcpy(g_IOState.text, g_IOPending.text, sizeof g_IOState.text);
    g_IO_LastKey = g_IOPending.lastKey;
    g_IO_CurrentKey = g_IOPending.currentKey;
    std::memcpy(g_IOState.keyDown, g_IOPending.keyDown, sizeof g_IOState.keyDown);
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        g_IOState.keyPressed[k] |= g_IOPending.keyPressed[k];
        g_IOState.keyReleased[k] |= g_IOPending.keyReleased[k];
    }
    g_IOState.lastButton[0] = g_IOPending.lastButton;
    g_IOState.currentButton[0] = g_IOPending.currentButton;
    for (int b = 0; b < IO_MOUSE_BUTTONS; ++b) {
        g_IOState.buttonDown[0][b] = g_IOPending.buttonDown[b];
        g_IOState.buttonPressed[0][b] |= g_IOPending.buttonPressed[b];
        g_IOState.buttonReleased[0][b] |= g_IOPending.buttonReleased[b];
    }
    g_IOState.wheelUp[0] = g_IOPending.wheelUp;
    g_IOState.wheelDown[0] = g_IOPending.wheelDown;

    std::memset(g_IOPending.keyPressed, 0, sizeof g_IOPending.keyPressed);
    std::memset(g_IOPending.keyReleased, 0, sizeof g_IOPending.keyReleased);
    std::memset(g_IOPending.buttonPressed, 0, sizeof g_IOPending.buttonPressed);
    std::memset(g_IOPending.buttonReleased, 0, sizeof g_IOPending.buttonReleased);
    g_IOPending.wheelUp = g_IOPending.wheelDown = 0;
}

void IO_Update() {
    std::memset(g_IOState.keyPressed, 0, sizeof g_IOState.keyPressed);
    std::memset(g_IOState.keyReleased, 0, sizeof g_IOState.keyReleased);
    std::memset(g_IOState.buttonPressed, 0, sizeof g_IOState.buttonPressed);
    std::memset(g_IOState.buttonReleased, 0, sizeof g_IOState.buttonReleased);
    std::memset(g_IOState.wheelUp, 0, sizeof g_IOState.wheelUp);
    std::memset(g_IOState.wheelDown, 0, sizeof g_IOState.wheelDown);
    if (g_playbackFlag) {
        PlaybackFrame();
    } else {
        IO_TransferPending();
        Gamepad_Update();
        IO_UpdateVirtualKeys();
    }
    if (g_recordFlag) RecordFrame();
}

void IO_StartFrame() { std::memcpy(g_PreviousPointerTable, g_PointerTable, sizeof g_PointerTable); }

bool g_IONoDirectInput = false;

void IO_SetCommandLine(const CommandLineOptions* options) {
    if (!options) return;
    IO_SetRecording(options->recording ? options->recordFile : nullptr, options->playback ? options->playbackFile : nullptr);
    g_IONoDirectInput = options->noDirectInput;
}

void IO_StartInput() { IO_Init(); }
