#include "engine/Host/Window/HostWindow.h"

#include <SDL.h>

#include <cstring>
#include <vector>


namespace {

SDL_Window* g_window = nullptr;
SDL_Cursor* g_cursors[15] = {};
bool g_cursorsLoaded = false;

bool EnsureVideo() { return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

// Virtual-key codes of the keys SDL names by key code.
int32_t KeyFromKeycode(SDL_Keycode sym, uint16_t mod) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    const bool numLock = (mod & KMOD_NUM) != 0;
    switch (sym) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_CLEAR: return 12;
        case SDLK_RETURN: return 13;
        case SDLK_KP_ENTER: return 13;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_LALT: case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_SELECT: return 41;
        case SDLK_EXECUTE: return 43;
        case SDLK_PRINTSCREEN: return 44;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_HELP: return 47;
        case SDLK_LGUI: return 91;
        case SDLK_RGUI: return 92;
        case SDLK_APPLICATION: return 93;
        case SDLK_SLEEP: return 95;
        // Without Num Lock the keypad is the cursor block.
        case SDLK_KP_0: return numLock ? 96 : 45;
        case SDLK_KP_1: return numLock ? 97 : 35;
        case SDLK_KP_2: return numLock ? 98 : 40;
        case SDLK_KP_3: return numLock ? 99 : 34;
        case SDLK_KP_4: return numLock ? 100 : 37;
        case SDLK_KP_5: return numLock ? 101 : 12;
        case SDLK_KP_6: return numLock ? 102 : 39;
        case SDLK_KP_7: return numLock ? 103 : 36;
        case SDLK_KP_8: return numLock ? 104 : 38;
        case SDLK_KP_9: return numLock ? 105 : 33;
        case SDLK_KP_PERIOD: return numLock ? 110 : 46;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_NUMLOCKCLEAR: return 144;
        case SDLK_SCROLLLOCK: return 145;
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return 124 + (sym - SDLK_F13);
    return 0;
}

// Keys whose key code depends on the layout in a way that names no key fall back to their
// position.
int32_t KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0) return '0';
    if (code == SDL_SCANCODE_NONUSBACKSLASH) return 226;
    return 0;
}

int32_t VirtualKeyOf(const SDL_Keysym& keysym) {
    const int32_t key = KeyFromKeycode(keysym.sym, keysym.mod);
    return key ? key : KeyFromScancode(keysym.scancode);
}

// The character a key gives where text input gives none.
int32_t SynthesisedChar(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        default: return 0;
    }
}

int32_t ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

struct Out {
    HostEvent* events;
    int32_t capacity;
    int32_t count = 0;
    void Add(int32_t kind, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
        if (count < capacity) events[count++] = HostEvent{kind, a, b, c};
    }
};

void TranslateKey(const SDL_KeyboardEvent& key, Out& out) {
    const bool down = key.type == SDL_KEYDOWN;
    const int32_t kind = down ? HOST_EVENT_KEY_DOWN : HOST_EVENT_KEY_UP;
    const int32_t repeat = key.repeat ? 1 : 0;
    const int32_t vk = VirtualKeyOf(key.keysym);
    // Alt and Control arrive as the generic code, then as the side's own code.
    switch (key.keysym.sym) {
        case SDLK_LALT: out.Add(kind, 18, repeat); out.Add(kind, 164, repeat); return;
        case SDLK_RALT: out.Add(kind, 18, repeat); out.Add(kind, 165, repeat); return;
        case SDLK_LCTRL: out.Add(kind, 17, repeat); out.Add(kind, 162, repeat); return;
        case SDLK_RCTRL: out.Add(kind, 17, repeat); out.Add(kind, 163, repeat); return;
        default: break;
    }
    if (down && (key.keysym.mod & KMOD_ALT)) {
        if (key.keysym.sym == SDLK_F4) out.Add(HOST_EVENT_ALT_F4);
        if ((key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && !repeat) out.Add(HOST_EVENT_ALT_ENTER);
    }
    if (vk != 0) out.Add(kind, vk, repeat);
    if (down) {
        if (const int32_t ch = SynthesisedChar(key.keysym.sym)) out.Add(HOST_EVENT_CHAR, ch);
    }
}

void TranslateText(const char* text, Out& out) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t cp = *s;
        int extra = 0;
        if (cp >= 0xF0) {
            cp &= 0x07;
            extra = 3;
        } else if (cp >= 0xE0) {
            cp &= 0x0F;
            extra = 2;
        } else if (cp >= 0xC0) {
            cp &= 0x1F;
            extra = 1;
        } else if (cp >= 0x80) {
            ++s;  // a stray continuation byte
            continue;
        }
        ++s;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            if ((*s & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*s & 0x3F);
            ++s;
        }
        if (ok) out.Add(HOST_EVENT_CHAR, static_cast<int32_t>(cp));
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& w, Out& out) {
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.Add(HOST_EVENT_FOCUS, 1); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.Add(HOST_EVENT_FOCUS, 0); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.Add(HOST_EVENT_RESIZED, w.data1, w.data2); break;
        case SDL_WINDOWEVENT_CLOSE: out.Add(HOST_EVENT_CLOSE); break;
        case SDL_WINDOWEVENT_MINIMIZED: out.Add(HOST_EVENT_MINIMISED); break;
        case SDL_WINDOWEVENT_RESTORED: out.Add(HOST_EVENT_RESTORED); break;
        default: break;
    }
}

void LoadCursors() {
    if (g_cursorsLoaded) return;
    g_cursorsLoaded = true;
    const SDL_SystemCursor kinds[15] = {
        SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR,
        SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_WAIT,      SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEALL,
    };
    for (int i = 0; i < 15; ++i) {
        if (i != 1) g_cursors[i] = SDL_CreateSystemCursor(kinds[i]);  // entry 1 is no cursor
    }
}

void FreeCursors() {
    for (SDL_Cursor*& cursor : g_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    g_cursorsLoaded = false;
}

}  // namespace

int HostWindow_ShowMessageBox(const char* caption, const char* text, const char* const* buttons, int count) {
    if (count <= 0 || !buttons) return -1;
    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        data[i].flags = i == count - 1 ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0;
        data[i].buttonid = i;
        data[i].text = buttons[i];
    }
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = g_window;
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
    // A box closed through the window manager reports no button: as Escape.
    return chosen >= 0 && chosen < count ? chosen : count - 1;
}

bool HostWindow_SetClipboardText(const char* text) {
    // The clipboard belongs to the video subsystem, which the window may not have started yet.
    if (!EnsureVideo()) return false;
    return SDL_SetClipboardText(text ? text : "") == 0;
}

bool HostWindow_ClipboardHasText() { return EnsureVideo() && SDL_HasClipboardText() == SDL_TRUE; }

char* HostWindow_GetClipboardText() {
    if (!EnsureVideo() || !SDL_HasClipboardText()) return nullptr;
    return SDL_GetClipboardText();
}

void HostWindow_FreeText(char* text) {
    if (text) SDL_free(text);
}

SDL_Window* HostWindow_GetSDLWindow() { return g_window; }

bool HostWindow_GetScreenSize(int32_t* width, int32_t* height) {
    SDL_DisplayMode mode;
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool HostWindow_Create(const HostWindowDesc& desc) {
    if (g_window) return true;
    if (!EnsureVideo()) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (desc.borderless || desc.fullscreen) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow("", desc.x, desc.y, desc.width, desc.height, flags);
    if (!g_window) return false;
    LoadCursors();
    SDL_StartTextInput();
    return true;
}

void HostWindow_Destroy() {
    FreeCursors();
    if (g_window) SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

void HostWindow_Shutdown() {
    HostWindow_Destroy();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void HostWindow_Show() {
    if (g_window) SDL_ShowWindow(g_window);
}

void HostWindow_Raise() {
    if (g_window) SDL_RaiseWindow(g_window);
}

bool HostWindow_GetClientSize(int32_t* width, int32_t* height) {
    if (!g_window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    *width = w;
    *height = h;
    return true;
}

bool HostWindow_GetClientPosition(int32_t* x, int32_t* y) {
    if (!g_window) return false;
    int px = 0, py = 0;
    SDL_GetWindowPosition(g_window, &px, &py);
    *x = px;
    *y = py;
    return true;
}

void HostWindow_GetBorders(int32_t* top, int32_t* left, int32_t* bottom, int32_t* right) {
    int t = 0, l = 0, b = 0, r = 0;
    if (g_window && SDL_GetWindowBordersSize(g_window, &t, &l, &b, &r) != 0) t = l = b = r = 0;
    *top = t;
    *left = l;
    *bottom = b;
    *right = r;
}

void HostWindow_SetClientPosition(int32_t x, int32_t y) {
    if (g_window) SDL_SetWindowPosition(g_window, x, y);
}

void HostWindow_SetClientSize(int32_t width, int32_t height) {
    if (g_window && width > 0 && height > 0) SDL_SetWindowSize(g_window, width, height);
}

void HostWindow_SetMinimumSize(int32_t width, int32_t height) {
    if (g_window) SDL_SetWindowMinimumSize(g_window, width > 0 ? width : 0, height > 0 ? height : 0);
}

void HostWindow_SetMaximumSize(int32_t width, int32_t height) {
    if (g_window) SDL_SetWindowMaximumSize(g_window, width > 0 ? width : 0, height > 0 ? height : 0);
}

void HostWindow_SetFullscreen(bool on) {
    if (g_window) SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void HostWindow_Minimise() {
    if (g_window) SDL_MinimizeWindow(g_window);
}

void HostWindow_Restore() {
    if (g_window) SDL_RestoreWindow(g_window);
}

void HostWindow_SetTitle(const char* utf8) {
    if (g_window) SDL_SetWindowTitle(g_window, utf8 ? utf8 : "");
}

bool HostWindow_HasInputFocus() {
    return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void HostWindow_WarpMouse(int32_t clientX, int32_t clientY) {
    if (g_window) SDL_WarpMouseInWindow(g_window, clientX, clientY);
}

void HostWindow_GetGlobalMouse(int32_t* x, int32_t* y) {
    int gx = 0, gy = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&gx, &gy);
    *x = gx;
    *y = gy;
}

void HostWindow_CaptureMouse(bool on) {
    if (g_window) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool HostWindow_IsKeyDown(int32_t virtualKey) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (virtualKey == 144) return (SDL_GetModState() & KMOD_NUM) != 0;
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    switch (virtualKey) {
        case 160: return keys[SDL_SCANCODE_LSHIFT] != 0;
        case 161: return keys[SDL_SCANCODE_RSHIFT] != 0;
        case 162: return keys[SDL_SCANCODE_LCTRL] != 0;
        case 163: return keys[SDL_SCANCODE_RCTRL] != 0;
        case 164: return keys[SDL_SCANCODE_LALT] != 0;
        case 165: return keys[SDL_SCANCODE_RALT] != 0;
        case 16: return keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
        case 17: return keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL];
        case 18: return keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
        default: return false;
    }
}

void HostWindow_PostKey(int32_t virtualKey, bool down) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // Only keys with a plain key code can be posted; the translation maps them back.
    SDL_Keycode sym = SDLK_UNKNOWN;
    if (virtualKey >= 'A' && virtualKey <= 'Z') sym = SDLK_a + (virtualKey - 'A');
    else if (virtualKey >= '0' && virtualKey <= '9') sym = SDLK_0 + (virtualKey - '0');
    else if (virtualKey == 144) sym = SDLK_NUMLOCKCLEAR;
    else if (virtualKey == 32) sym = SDLK_SPACE;
    else if (virtualKey == 13) sym = SDLK_RETURN;
    else if (virtualKey == 27) sym = SDLK_ESCAPE;
    else if (virtualKey >= 37 && virtualKey <= 40) {
        const SDL_Keycode arrows[4] = {SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN};
        sym = arrows[virtualKey - 37];
    }
    if (sym == SDLK_UNKNOWN) return;
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    if (g_window) event.key.windowID = SDL_GetWindowID(g_window);
    SDL_PushEvent(&event);
}

void HostWindow_SetCursor(int32_t entry) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (entry < 0 || entry == 1) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (entry >= 15) return;
    SDL_ShowCursor(SDL_ENABLE);
    if (g_cursors[entry]) SDL_SetCursor(g_cursors[entry]);
}

int32_t HostWindow_GetDisplayRects(int32_t* rects, int32_t capacity) {
    if (!EnsureVideo()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    if (count <= 0) return 0;
    for (int i = 0; i < count && i < capacity; ++i) {
        SDL_Rect r = {0, 0, 0, 0};
        SDL_GetDisplayBounds(i, &r);
        rects[4 * i + 0] = r.x;
        rects[4 * i + 1] = r.y;
        rects[4 * i + 2] = r.x + r.w;
        rects[4 * i + 3] = r.y + r.h;
    }
    return count;
}

int32_t HostWindow_TranslateEvent(const void* sdlEvent, HostEvent* events, int32_t capacity) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Out out{events, capacity};
    switch (e.type) {
        case SDL_QUIT: out.Add(HOST_EVENT_CLOSE); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: TranslateKey(e.key, out); break;
        case SDL_TEXTINPUT: TranslateText(e.text.text, out); break;
        case SDL_MOUSEMOTION: out.Add(HOST_EVENT_MOUSE_MOVE, 0, e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int32_t button = ButtonOf(e.button.button)) {
                out.Add(e.type == SDL_MOUSEBUTTONDOWN ? HOST_EVENT_MOUSE_DOWN : HOST_EVENT_MOUSE_UP, button, e.button.x,
                        e.button.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            int32_t y = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            int mx = 0, my = 0;
            if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&mx, &my);
            if (y > 0) out.Add(HOST_EVENT_WHEEL, 1, mx, my);
            if (y < 0) out.Add(HOST_EVENT_WHEEL, -1, mx, my);
            break;
        }
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window, out); break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED: out.Add(HOST_EVENT_DEVICE_CHANGE); break;
        default: break;
    }
    return out.count;
}

int32_t HostWindow_PollEvent(HostEvent* events, int32_t capacity) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !SDL_WasInit(SDL_INIT_JOYSTICK)) return -1;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return -1;
    return HostWindow_TranslateEvent(&e, events, capacity);
}
