#include "engine/Files/IO/Window.h"


#include <cmath>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/IO/Gamepad.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/InputEvents.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Host/Window/HostWindow.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"
#include "engine/Platform/Thread.h"

WindowState g_WindowState;
bool g_MainWindowActive = true;
ViewMappingRecord g_ViewMapping[VIEW_MAPPING_COUNT];
int32_t g_ViewMappingCount = 0;
bool (*g_ViewCameraMatrix)(int32_t cameraId, bool inverse, float* matrix16) = nullptr;

namespace {

enum : uint32_t {
    HEADER_KEEP_ASPECT = 0x10,
    HEADER_SHOW_CURSOR = 0x20,
    HEADER_SIZEABLE = 0x40,
    HEADER_BORDERLESS = 0x4000,
};

bool g_showPending = true;

// Positions come from input records and recordings, so any int32 or float may arrive:
// conversions saturate and differences are taken wider than int32.
int32_t Trunc(double v) { return Number_SaturateToInt32(v); }
// Nearest integer, halves to even.
int32_t Nearest(double v) { return Number_SaturateToInt32(Number_RoundHalfEven(v)); }
// a - b as a float, without overflowing int32 first.
float Offset(int64_t a, int64_t b) { return static_cast<float>(a - b); }

int32_t BackBufferWidth() { return g_BackBufferWidth > 0 ? g_BackBufferWidth : 640; }
int32_t BackBufferHeight() { return g_BackBufferHeight > 0 ? g_BackBufferHeight : 480; }

int32_t SurfaceWidth() {
    return g_ApplicationSurfaceState.width > 0 ? g_ApplicationSurfaceState.width : BackBufferWidth();
}
int32_t SurfaceHeight() {
    return g_ApplicationSurfaceState.height > 0 ? g_ApplicationSurfaceState.height : BackBufferHeight();
}

bool Qualifies(int32_t i) {
    if (i >= ROOM_VIEW_COUNT || !g_ViewMapping[i].active || !CurrentRoom) return false;
    const RoomView& view = CurrentRoom->views[i];
    return view.visible && view.surfaceId == -1;
}

bool AnyQualifies() {
    if (!CurrentRoom) return false;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        if (Qualifies(i)) return true;
    }
    return false;
}

// The walk of Window_ToRoom; returns the containing view or -1.
int32_t WalkViews(int32_t wx, int32_t wy, int32_t* rx, int32_t* ry) {
    int32_t found = -1;
    for (int32_t i = VIEW_MAPPING_COUNT - 1; i >= 0; --i) {
        if (!Qualifies(i)) continue;
        Window_ToRoomThroughView(i, wx, wy, rx, ry);
        const ViewMappingRecord& r = g_ViewMapping[i];
        bool inside;
        if (g_LayerRuntime) {
            int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            Window_GetDisplayRect(&x0, &y0, &x1, &y1);
            const float sw = static_cast<float>(SurfaceWidth());
            const float sh = static_cast<float>(SurfaceHeight());
            const int32_t fx = Trunc(sw / Offset(BackBufferWidth(), 2 * int64_t{x0}) / g_WindowState.portScaleX *
                                     static_cast<float>(wx));
            const int32_t fy = Trunc(sh / Offset(BackBufferHeight(), 2 * int64_t{y0}) / g_WindowState.portScaleY *
                                     static_cast<float>(wy));
            inside = r.portX <= fx && fx < r.portX + r.portWidth && r.portY <= fy && fy < r.portY + r.portHeight;
        } else {
            const float x = static_cast<float>(*rx), y = static_cast<float>(*ry);
            inside = r.viewX <= x && x < r.viewX + r.viewWidth && r.viewY <= y && y < r.viewY + r.viewHeight;
        }
        if (inside) {
            found = i;
            break;
        }
    }
    return found;
}

void ApplyCursor() {
    const int32_t entry = Window_CursorEntry(g_WindowState.cursor);
    // With the cursor option off the window keeps showing no cursor.
    if (entry < 0 || !g_EngineOptions.showCursor) return;
    HostWindow_SetCursor(entry);
}

}  // namespace

// ---- View mapping ---------------------------------------------------------------------------

void ViewMapping_Reset() {
    g_ApplicationSurfaceState.enabled = true;
    g_ApplicationSurfaceState.inUse = true;
    for (ViewMappingRecord& r : g_ViewMapping) r.active = 0;
    g_ViewMappingCount = 0;
}

void ViewMapping_Set(int32_t i, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                     float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId) {
    if (i < 0 || i >= VIEW_MAPPING_COUNT) return;
    ViewMappingRecord& r = g_ViewMapping[i];
    if (!r.active) ++g_ViewMappingCount;
    r = ViewMappingRecord{1, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surfaceId, cameraId};
}

void ViewMapping_Clear(int32_t i) {
    if (i < 0 || i >= VIEW_MAPPING_COUNT) return;
    if (g_ViewMapping[i].active) --g_ViewMappingCount;
    g_ViewMapping[i].active = 0;
}

void Window_GetBackBufferSize(int32_t* width, int32_t* height) {
    *width = BackBufferWidth();
    *height = BackBufferHeight();
}

void Window_GetDisplayRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    const int32_t cw = g_WindowState.clientWidth, ch = g_WindowState.clientHeight;
    const float sw = static_cast<float>(SurfaceWidth()), sh = static_cast<float>(SurfaceHeight());
    if (!g_WindowState.keepAspect || !g_ApplicationSurfaceState.inUse || sw <= 0 || sh <= 0) {
        *x0 = 0;
        *y0 = 0;
        *x1 = cw;
        *y1 = ch;
        return;
    }
    const float a = sw / sh;
    if (static_cast<float>(ch) > static_cast<float>(cw) / a) {
        const float h = sh / sw * static_cast<float>(cw);
        const int32_t top = Trunc((static_cast<float>(ch) - h) * 0.5f);
        *x0 = 0;
        *y0 = top;
        *x1 = cw;
        *y1 = Trunc(static_cast<float>(top) + h);
    } else {
        const float w = static_cast<float>(ch) * a;
        const int32_t left = Trunc((static_cast<float>(cw) - w) * 0.5f);
        *x0 = left;
        *y0 = 0;
        *x1 = Trunc(static_cast<float>(left) + w);
        *y1 = ch;
    }
}

void Window_ToRoomThroughView(int32_t i, int32_t wx, int32_t wy, int32_t* rx, int32_t* ry) {
    if (i < 0 || i >= VIEW_MAPPING_COUNT) return;
    const ViewMappingRecord& r = g_ViewMapping[i];
    if (!r.active || r.portWidth == 0 || r.portHeight == 0) return;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    const float sw = static_cast<float>(SurfaceWidth()), sh = static_cast<float>(SurfaceHeight());
    int32_t px = Trunc(sw / Offset(BackBufferWidth(), 2 * int64_t{x0}) / g_WindowState.portScaleX *
                       Offset(wx, x0));
    int32_t py = Trunc(Offset(wy, y0) * (sh / Offset(BackBufferHeight(), 2 * int64_t{y0}) / g_WindowState.portScaleY));
    px = Trunc(static_cast<double>(px) - Trunc(r.portX));
    py = Trunc(static_cast<double>(py) - Trunc(r.portY));
    *rx = px;
    *ry = py;
    if (g_LayerRuntime) {
        float m[16];
        if (!g_ViewCameraMatrix || !g_ViewCameraMatrix(r.cameraId, true, m)) return;
        const float nx = static_cast<float>(px) / r.portWidth * 2.0f - 1.0f;
        const float ny = static_cast<float>(py) / r.portHeight * 2.0f - 1.0f;
        *rx = Trunc(m[0] * nx + m[4] * ny + m[12] + 0.5f);
        *ry = Trunc(m[1] * nx + m[5] * ny + m[13] + 0.5f);
        return;
    }
    const float vx = static_cast<float>(px) * r.viewWidth / r.portWidth;
    const float vy = static_cast<float>(py) * r.viewHeight / r.portHeight;
    if (std::fabs(r.angle) < 0.0001f) {
        *rx = Nearest(static_cast<double>(r.viewX + vx));
        *ry = Nearest(static_cast<double>(r.viewY + vy));
        return;
    }
    const float t = r.angle * -3.1415927f / 180.0f;
    const float hw = r.viewWidth * 0.5f, hh = r.viewHeight * 0.5f;
    const float dx = vx - hw, dy = vy - hh;
    const double c = std::cos(static_cast<double>(t)), s = std::sin(static_cast<double>(t));
    *rx = Nearest(c * dx + static_cast<double>(r.viewX + hw) + s * dy);
    *ry = Nearest(static_cast<double>(hh + r.viewY) - s * dx + c * dy);
}

void Room_ToWindowThroughView(int32_t i, float x, float y, int32_t* wx, int32_t* wy) {
    *wx = Nearest(static_cast<double>(x));
    *wy = Nearest(static_cast<double>(y));
    if (i < 0 || i >= VIEW_MAPPING_COUNT) return;
    const ViewMappingRecord& r = g_ViewMapping[i];
    if (!r.active || r.viewWidth == 0 || r.viewHeight == 0) return;
    if (g_LayerRuntime) {
        float m[16];
        if (!g_ViewCameraMatrix || !g_ViewCameraMatrix(r.cameraId, false, m)) return;
        const float w = m[3] * x + m[7] * y + m[15];
        *wx = Trunc(((m[0] * x + m[4] * y + m[12]) / w * 0.5f + 0.5f) * r.portWidth + r.portX);
        *wy = Trunc(((m[1] * x + m[5] * y + m[13]) / w * 0.5f + 0.5f) * r.portHeight + r.portY);
        return;
    }
    const float a = (x - r.viewX) * r.portWidth / r.viewWidth;
    const float b = (y - r.viewY) * r.portHeight / r.viewHeight;
    if (std::fabs(r.angle) < 0.01f) {
        *wx = Nearest(static_cast<double>(r.portX + a));
        *wy = Nearest(static_cast<double>(r.portY + b));
        return;
    }
    const float t = r.angle * 3.1415927f / 180.0f;
    const float hw = r.portWidth * 0.5f, hh = r.portHeight * 0.5f;
    const double c = std::cos(static_cast<double>(t)), s = std::sin(static_cast<double>(t));
    *wx = Nearest(c * (a - hw) + static_cast<double>(r.portX + hw) + s * (b - hh));
    *wy = Nearest(static_cast<double>(hh + r.portY) - s * (a - hw) + c * (b - hh));
}

void Window_ToRoom(int32_t wx, int32_t wy, int32_t* rx, int32_t* ry) {
    if (AnyQualifies()) {
        WalkViews(wx, wy, rx, ry);
        return;
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Window_GetDisplayRect(&x0, &y0, &x1, &y1);
    float sx = 1.0f, sy = 1.0f;
    if (CurrentRoom) {
        sx = static_cast<float>(CurrentRoom->width) / Offset(BackBufferWidth(), 2 * int64_t{x0});
        sy = static_cast<float>(CurrentRoom->height) / Offset(BackBufferHeight(), 2 * int64_t{y0});
    }
    *rx = Trunc(Offset(wx, x0) * sx);
    *ry = Trunc(Offset(wy, y0) * sy);
}

int32_t Window_ViewAtPoint(int32_t wx, int32_t wy) {
    if (!AnyQualifies()) return -1;
    int32_t rx = 0, ry = 0;
    return WalkViews(wx, wy, &rx, &ry);
}

void IO_MouseRoomPosition(int32_t device, int32_t* x, int32_t* y) {
    if (device < 0 || device >= IO_MOUSE_DEVICES) {
        *x = *y = 0;
        return;
    }
    const int32_t cx = g_IOState.deviceX[device], cy = g_IOState.deviceY[device];
    if (!CurrentRoom) {
        *x = cx;
        *y = cy;
        return;
    }
    Window_ToRoom(cx, cy, x, y);
}

int32_t IO_MouseRoomX(int32_t device) {
    int32_t x = 0, y = 0;
    IO_MouseRoomPosition(device, &x, &y);
    return x;
}

int32_t IO_MouseRoomY(int32_t device) {
    int32_t x = 0, y = 0;
    IO_MouseRoomPosition(device, &x, &y);
    return y;
}

int32_t Window_ViewMouseX(int32_t i) {
    int32_t x = g_IOState.deviceX[0], y = g_IOState.deviceY[0];
    Window_ToRoomThroughView(i, g_IOState.deviceX[0], g_IOState.deviceY[0], &x, &y);
    return x;
}

int32_t Window_ViewMouseY(int32_t i) {
    int32_t x = g_IOState.deviceX[0], y = g_IOState.deviceY[0];
    Window_ToRoomThroughView(i, g_IOState.deviceX[0], g_IOState.deviceY[0], &x, &y);
    return y;
}

// ---- Window operations ----------------------------------------------------------------------

int32_t Window_CursorEntry(int32_t cursor) {
    switch (cursor) {
        case 0: case -2: return 0;
        case -1: case -5: return 1;
        case -3: return 2;
        case -4: return 3;
        case -6: return 4;
        case -7: return 5;
        case -8: return 6;
        case -9: return 7;
        case -10: return 8;
        case -11: return 9;
        case -12: case -21: return 10;
        case -19: return 12;
        case -20: return 13;  // help: the one entry no other constant selects
        case -22: return 14;
        default: break;
    }
    if (cursor <= -13 && cursor >= -18) return 11;
    return -1;
}

void Window_Center() {
    if (g_WindowState.fullscreen) return;
    int32_t w = 0, h = 0;
    if (!HostWindow_GetClientSize(&w, &h)) return;
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    HostWindow_GetBorders(&top, &left, &bottom, &right);
    const int32_t windowWidth = w + left + right, windowHeight = h + top + bottom;
    HostWindow_SetClientPosition((g_WindowState.screenWidth - windowWidth) / 2 + left,
                                 (g_WindowState.screenHeight - windowHeight) / 2 + top);
}

int32_t Window_GetCursor() { return g_WindowState.cursor; }

void Window_SetCursor(int32_t cursor) {
    g_WindowState.cursor = cursor;
    if (cursor >= 1 || cursor < -22) return;
    ApplyCursor();
}

bool Window_GetFullscreen() { return g_WindowState.fullscreen; }

void Window_SetFullscreen(bool on) {
    if (on == g_WindowState.fullscreen) return;
    if (on) {
        g_WindowState.windowedWidth = g_WindowState.clientWidth;
        g_WindowState.windowedHeight = g_WindowState.clientHeight;
    }
    g_WindowState.fullscreen = on;
    g_WindowState.fullscreenRequested = on;
    g_DisplayResetCountdown = 1;
}

int32_t Window_GetClientWidth() {
    int32_t w = 0, h = 0;
    if (HostWindow_GetClientSize(&w, &h)) return w;
    return g_WindowState.created ? 0 : g_WindowState.clientWidth;
}

int32_t Window_GetClientHeight() {
    int32_t w = 0, h = 0;
    if (HostWindow_GetClientSize(&w, &h)) return h;
    return g_WindowState.created ? 0 : g_WindowState.clientHeight;
}

int32_t Window_GetClientX() {
    int32_t x = 0, y = 0;
    HostWindow_GetClientPosition(&x, &y);
    return x;
}

int32_t Window_GetClientY() {
    int32_t x = 0, y = 0;
    HostWindow_GetClientPosition(&x, &y);
    return y;
}

void Window_SetMousePosition(int32_t x, int32_t y) {
    if (!g_WindowState.hasFocus) return;
    HostWindow_WarpMouse(x, y);
}

void Window_SetPosition(int32_t x, int32_t y) {
    if (g_WindowState.fullscreen) return;
    // The host places windows by their client area already.
    HostWindow_SetClientPosition(x, y);
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    g_WindowState.requestedWidth = width;
    g_WindowState.requestedHeight = height;
    if ((width != g_WindowState.clientWidth || height != g_WindowState.clientHeight) && !g_WindowState.fullscreen) {
        if (g_DisplayResetCountdown != 1) g_DisplayResetCountdown = 10;
    }
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_WindowState.rectangleSet = true;
}

const char* Window_GetCaption() { return g_WindowState.caption ? g_WindowState.caption : ""; }

void Window_SetCaption(const char* text, bool /*force*/) {
    // The runner mode value is always 3 here, so the caption is always taken.
    const char* source = text ? text : "";
    const size_t length = std::strlen(source);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, true));
    if (!copy) return;
    std::memcpy(copy, source, length + 1);
    MemoryManager_Free(g_WindowState.caption);
    g_WindowState.caption = copy;
    HostWindow_SetTitle(copy);
}

uint32_t Window_GetColour() { return g_WindowState.backgroundColour & 0xFFFFFFu; }
void Window_SetColour(uint32_t colour) { g_WindowState.backgroundColour = 0xFF000000u | (colour & 0xFFFFFFu); }

namespace {
void ApplyLimits() {
    HostWindow_SetMinimumSize(g_WindowState.minWidth, g_WindowState.minHeight);
    HostWindow_SetMaximumSize(g_WindowState.maxWidth, g_WindowState.maxHeight);
}
}  // namespace

void Window_SetMinWidth(int32_t size) {
    g_WindowState.minWidth = size;
    ApplyLimits();
}
void Window_SetMinHeight(int32_t size) {
    g_WindowState.minHeight = size;
    ApplyLimits();
}
void Window_SetMaxWidth(int32_t size) {
    g_WindowState.maxWidth = size;
    ApplyLimits();
}
void Window_SetMaxHeight(int32_t size) {
    g_WindowState.maxHeight = size;
    ApplyLimits();
}

int32_t Window_GetRequestedWidth() { return g_WindowState.requestedWidth; }
int32_t Window_GetRequestedHeight() { return g_WindowState.requestedHeight; }
int32_t Window_GetMouseX() { return g_IOState.deviceX[0]; }
int32_t Window_GetMouseY() { return g_IOState.deviceY[0]; }
bool Window_HasFocus() { return HostWindow_HasInputFocus(); }

int32_t Window_GetMonitorRects(double left, double top, double right, double bottom, double** out) {
    *out = nullptr;
    int32_t rects[4 * 16];
    int32_t count = HostWindow_GetDisplayRects(rects, 16);
    if (count > 16) count = 16;
    if (count <= 0) return 0;
    double* entries = static_cast<double*>(MemoryManager_Alloc(sizeof(double) * 8 * static_cast<size_t>(count), __FILE__, __LINE__, true));
    if (!entries) return 0;
    for (int32_t i = 0; i < count; ++i) {
        double* e = entries + 8 * i;
        const double ol = rects[4 * i], ot = rects[4 * i + 1], orr = rects[4 * i + 2], ob = rects[4 * i + 3];
        for (int k = 0; k < 8; ++k) e[k] = 0;
        if (right > ol && left < orr && bottom > ot && top < ob) {
            e[0] = std::fmax(left, ol);
            e[1] = std::fmax(top, ot);
            e[2] = std::fmin(right, orr);
            e[3] = std::fmin(bottom, ob);
        }
        e[4] = ol;
        e[5] = ot;
        e[6] = orr;
        e[7] = ob;
    }
    *out = entries;
    return count;
}

void Window_ApplyDisplayReset() {
    if (!g_WindowState.created) return;
    HostWindow_SetFullscreen(g_WindowState.fullscreenRequested);
    if (!g_WindowState.fullscreenRequested && g_WindowState.requestedWidth > 0 && g_WindowState.requestedHeight > 0) {
        HostWindow_SetClientSize(g_WindowState.requestedWidth, g_WindowState.requestedHeight);
    }
    int32_t w = 0, h = 0;
    if (HostWindow_GetClientSize(&w, &h) && w > 0 && h > 0) {
        g_WindowState.clientWidth = w;
        g_WindowState.clientHeight = h;
    }
}

// ---- The main window ------------------------------------------------------------------------

namespace {

bool HostKeyDown(int32_t key) { return HostWindow_IsKeyDown(key); }
void HostCursor(int32_t* x, int32_t* y) { HostWindow_GetGlobalMouse(x, y); }
const IOPlatformHooks kHostHooks = {HostKeyDown, HostCursor};

}  // namespace

void Window_FitToScreen(int32_t* width, int32_t* height, int32_t screenWidth, int32_t screenHeight,
                        int32_t decorationHeight, bool keepAspect) {
    int32_t w = *width, h = *height;
    if (w > screenWidth && screenWidth > 0) {
        if (keepAspect) h = static_cast<int32_t>(static_cast<int64_t>(h) * screenWidth / w);
        w = screenWidth;
    }
    const int32_t usable = screenHeight - decorationHeight;
    if (h > usable && usable > 0) {
        if (keepAspect) w = static_cast<int32_t>(static_cast<double>(usable) / h * w);
        h = usable;
    }
    *width = w;
    *height = h;
}

void CreateMainWindow(int32_t width, int32_t height) {
    Gamepad_CreatePool();
    const uint32_t flags = g_GameHeader.flags;
    g_WindowState.keepAspect = (flags & HEADER_KEEP_ASPECT) != 0;
    g_WindowState.borderless = (flags & HEADER_BORDERLESS) != 0;
    g_WindowState.cursor = (flags & HEADER_SHOW_CURSOR) && g_EngineOptions.showCursor ? 0 : -1;
    if (g_Headless) {
        // The slots exist; no controller layer feeds them.
        Gamepad_Init(g_IONoDirectInput ? 0 : GAMEPAD_POOL_SIZE);
        return;
    }
    IO_SetPlatformHooks(&kHostHooks);
    int32_t screenWidth = 0, screenHeight = 0;
    if (!HostWindow_GetScreenSize(&screenWidth, &screenHeight)) {
        screenWidth = width;
        screenHeight = height;
    }
    g_WindowState.screenWidth = screenWidth;
    g_WindowState.screenHeight = screenHeight;
    int32_t w = width > 0 ? width : 640, h = height > 0 ? height : 480;
    // The decoration is unknown before the window exists; the window manager keeps the frame
    // on the screen.
    Window_FitToScreen(&w, &h, screenWidth, screenHeight, 0, g_WindowState.keepAspect);
    const bool fullscreen = (flags & HEADER_FLAG_FULL_SCREEN) && !g_CommandLineChoices.inAWindow;
    HostWindowDesc desc = {};
    desc.width = w;
    desc.height = h;
    desc.x = screenWidth > w ? (screenWidth - w) / 2 : 0;
    desc.y = screenHeight > h ? (screenHeight - h) / 2 : 0;
    desc.fullscreen = fullscreen;
    desc.borderless = g_WindowState.borderless;
    desc.resizable = (flags & HEADER_SIZEABLE) != 0;
    g_StartupConsole->Output("AdjustWindowRectEx\n");
    g_StartupConsole->Output("RegisterClassEx\n");
    g_StartupConsole->Output("CreateWindowEx\n");
    if (!HostWindow_Create(desc)) {
        g_OutputConsole->Output("Failed to create mainwindow\n");
        Gamepad_Init(g_IONoDirectInput ? 0 : GAMEPAD_POOL_SIZE);
        return;
    }
    g_WindowState.created = true;
    g_WindowState.fullscreen = g_WindowState.fullscreenRequested = fullscreen;
    g_WindowState.requestedWidth = w;
    g_WindowState.requestedHeight = h;
    g_WindowState.clientWidth = w;
    g_WindowState.clientHeight = h;
    Window_SetCaption(g_GameHeader.displayName, false);
    HostWindow_SetCursor(g_WindowState.cursor == 0 ? 0 : -1);
    Gamepad_InitDevices();
}

void DestroyMainWindow() {
    HostWindow_Destroy();
    g_WindowState.created = false;
}

void BringMainWindowToFront() {
    HostWindow_Show();
    HostWindow_Raise();
}

bool Display_ShowWindowOnce() {
    if (!g_showPending) return false;
    HostWindow_Show();
    Window_ProcessMessages();
    g_showPending = false;
    return true;
}

void Window_HandleEvent(const HostEvent& e) {
    switch (e.kind) {
        case HOST_EVENT_KEY_DOWN: IO_OnKeyDown(e.a, e.b != 0); break;
        case HOST_EVENT_KEY_UP: IO_OnKeyUp(e.a); break;
        case HOST_EVENT_CHAR: IO_OnChar(e.a); break;
        case HOST_EVENT_MOUSE_DOWN:
            if (++g_WindowState.captureCount == 1) HostWindow_CaptureMouse(true);
            IO_OnMouseDown(e.a, e.b, e.c);
            break;
        case HOST_EVENT_MOUSE_UP:
            if (g_WindowState.captureCount <= 1) {
                g_WindowState.captureCount = 0;
                HostWindow_CaptureMouse(false);
            } else {
                --g_WindowState.captureCount;
            }
            IO_OnMouseUp(e.a, e.b, e.c);
            break;
        case HOST_EVENT_MOUSE_MOVE: IO_OnMouseMove(e.b, e.c); break;
        case HOST_EVENT_WHEEL:
            if (e.a > 0) IO_OnWheelUp(nullptr);
            else IO_OnWheelDown(nullptr);
            break;
        case HOST_EVENT_FOCUS:
            // Keys and buttons held across activation must not stay down.
            IO_ClearKeyboard();
            IO_ClearMouseDevice(0);
            g_WindowState.hasFocus = e.a != 0;
            g_MainWindowActive = e.a != 0;
            if (g_WindowState.fullscreen) {
                if (e.a) HostWindow_Restore();
                else HostWindow_Minimise();
            }
            break;
        case HOST_EVENT_RESIZED:
            if (g_WindowState.fullscreen) break;
            g_WindowState.clientWidth = e.a > 0 ? e.a : 1;
            g_WindowState.clientHeight = e.b > 0 ? e.b : 1;
            g_WindowState.requestedWidth = g_WindowState.clientWidth;
            g_WindowState.requestedHeight = g_WindowState.clientHeight;
            g_DisplayResetCountdown = 10;
            break;
        case HOST_EVENT_CLOSE: PostQuitToMainWindow(); break;
        case HOST_EVENT_ALT_F4:
            if (g_LaunchedFromGame) {
                g_NewRoomRequest = ROOM_REQUEST_END_GAME;
            } else {
                PostQuitToMainWindow();
            }
            break;
        case HOST_EVENT_ALT_ENTER:
            if (g_EngineOptions.fullScreenSwitch) Window_SetFullscreen(!g_WindowState.fullscreen);
            break;
        case HOST_EVENT_DEVICE_CHANGE:
            IO_RescanJoysticks();
            Gamepad_Rescan();
            break;
        default: break;
    }
}

void Window_ProcessMessages() {
    if (!Thread_IsMainThread()) return;
    HostEvent events[HOST_EVENTS_PER_MESSAGE];
    for (;;) {
        const int32_t count = HostWindow_PollEvent(events, HOST_EVENTS_PER_MESSAGE);
        if (count < 0) break;
        for (int32_t i = 0; i < count; ++i) Window_HandleEvent(events[i]);
        if (g_QuitPosted) break;
    }
}

void WindowState_Reset() {
    MemoryManager_Free(g_WindowState.caption);
    g_WindowState = WindowState();
    ViewMapping_Reset();
    g_showPending = true;
}
