// The window facility: the main window and its events, cursors, message boxes and the
// clipboard. Main thread only.
#pragma once

#include <cstdint>

// Shows a modal message box with the buttons left to right and waits for a choice. Returns the
// index of the chosen button (Escape or closing the box chooses the last one), or -1 when no
// box could be shown (no display).
int HostWindow_ShowMessageBox(const char* caption, const char* text, const char* const* buttons, int count);

// Puts the text on the system clipboard; false when it could not.
bool HostWindow_SetClipboardText(const char* text);
bool HostWindow_ClipboardHasText();
// The clipboard's text, or null when it holds none; give it back with HostWindow_FreeText.
char* HostWindow_GetClipboardText();
void HostWindow_FreeText(char* text);

struct SDL_Window;
// The game's main window; null while there is none (headless runs, before start-up opens it).
// It is made for OpenGL 3.3 core drawing (double-buffered, 24-bit depth, 8-bit stencil).
SDL_Window* HostWindow_GetSDLWindow();

struct HostWindowDesc {
    int32_t x, y;  // screen position of the client area
    int32_t width, height;
    bool fullscreen;
    bool borderless;
    bool resizable;
};
// The desktop size of the first display; false when there is no display.
bool HostWindow_GetScreenSize(int32_t* width, int32_t* height);
// Creates the main window hidden; false (and no window) when it cannot be made.
bool HostWindow_Create(const HostWindowDesc& desc);
void HostWindow_Destroy();
// Destroys the window and stops the video layer (end of the process, tests).
void HostWindow_Shutdown();
void HostWindow_Show();
void HostWindow_Raise();
bool HostWindow_GetClientSize(int32_t* width, int32_t* height);
bool HostWindow_GetClientPosition(int32_t* x, int32_t* y);
// Border sizes around the client area (0 when unknown).
void HostWindow_GetBorders(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right);
void HostWindow_SetClientPosition(int32_t x, int32_t y);
void HostWindow_SetClientSize(int32_t width, int32_t height);
void HostWindow_SetMinimumSize(int32_t width, int32_t height);  // 0: none
void HostWindow_SetMaximumSize(int32_t width, int32_t height);  // 0: none
void HostWindow_SetFullscreen(bool on);
void HostWindow_Minimise();
void HostWindow_Restore();
void HostWindow_SetTitle(const char* utf8);
bool HostWindow_HasInputFocus();
void HostWindow_WarpMouse(int32_t clientX, int32_t clientY);
void HostWindow_GetGlobalMouse(int32_t* x, int32_t* y);
void HostWindow_CaptureMouse(bool on);
// Whether a key (a virtual-key code: left/right Shift, Control, Alt, Num Lock) is down now;
// for Num Lock whether it is toggled on.
bool HostWindow_IsKeyDown(int32_t virtualKey);
// Posts a synthetic key event into the window's own event queue.
void HostWindow_PostKey(int32_t virtualKey, bool down);
// Cursor table entries 0..14 (arrow, none, cross, I-beam, four sizing arrows, up arrow, wait,
// hand, no, app-starting, help, size all); -1 hides the cursor.
void HostWindow_SetCursor(int32_t entry);
// Each display's desktop rectangle as left, top, right, bottom; returns the display count
// (at most capacity are written).
int32_t HostWindow_GetDisplayRects(int32_t* rects, int32_t capacity);

// Window events, in the engine's own terms.
enum HostEventKind : int32_t {
    HOST_EVENT_KEY_DOWN,    // a: virtual key, b: repeat
    HOST_EVENT_KEY_UP,      // a: virtual key
    HOST_EVENT_CHAR,        // a: code point
    HOST_EVENT_MOUSE_DOWN,  // a: button 1 left, 2 right, 3 middle; b, c: client x, y
    HOST_EVENT_MOUSE_UP,
    HOST_EVENT_MOUSE_MOVE,  // b, c: client x, y
    HOST_EVENT_WHEEL,       // a: +1 away from the user, -1 towards; b, c: client x, y
    HOST_EVENT_FOCUS,       // a: 1 gained, 0 lost
    HOST_EVENT_RESIZED,     // a, b: client width, height
    HOST_EVENT_CLOSE,       // the user closes the window
    HOST_EVENT_ALT_F4,
    HOST_EVENT_ALT_ENTER,
    HOST_EVENT_DEVICE_CHANGE,  // a controller came or went
    HOST_EVENT_MINIMISED,
    HOST_EVENT_RESTORED,
};
struct HostEvent {
    int32_t kind;
    int32_t a, b, c;
};
// One system event becomes up to this many window events (a text of several characters is
// cut at this many).
constexpr int32_t HOST_EVENTS_PER_MESSAGE = 32;
// Translates one SDL event (an SDL_Event*) into window events; returns how many.
int32_t HostWindow_TranslateEvent(const void* sdlEvent, HostEvent* out, int32_t capacity);
// Takes the next system event off the queue and translates it; -1 when the queue is empty.
int32_t HostWindow_PollEvent(HostEvent* out, int32_t capacity);
