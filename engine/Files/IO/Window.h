// The game window: its state, the mapping between window, port and room coordinates, the
// window operations scripts reach, the main window's creation and the message pump.
// Main thread only.
#pragma once

#include <cstdint>

struct WindowState {
    bool created = false;
    int32_t clientWidth = 640, clientHeight = 480;
    bool fullscreen = false;
    bool fullscreenRequested = false;
    int32_t windowedWidth = 0, windowedHeight = 0;
    int32_t requestedWidth = 0, requestedHeight = 0;
    char* caption = nullptr;  // memory-manager text, null: empty
    uint32_t backgroundColour = 0xFF000000u;
    int32_t cursor = 0;
    int32_t minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
    bool rectangleSet = false;
    bool hasFocus = true;
    bool visible = true;  // mouse events run only while set
    int32_t captureCount = 0;
    int32_t screenWidth = 0, screenHeight = 0;  // the display size found at creation
    bool borderless = false;
    bool keepAspect = false;
    // Port scale the room drawing sets each frame.
    float portScaleX = 1.0f, portScaleY = 1.0f;
};
extern WindowState g_WindowState;
// Whether the main window has the focus. With the freeze option a step ends after input while
// it is false.
extern bool g_MainWindowActive;

// ---- View mapping ---------------------------------------------------------------------------

constexpr int32_t VIEW_MAPPING_COUNT = 32;
struct ViewMappingRecord {
    uint8_t active;
    float viewX, viewY, viewWidth, viewHeight;
    float portX, portY, portWidth, portHeight;
    float angle;
    int32_t surfaceId;
    int32_t cameraId;
};
extern ViewMappingRecord g_ViewMapping[VIEW_MAPPING_COUNT];
extern int32_t g_ViewMappingCount;

// Cameras of the newer runtime mode: the drawing installs this look-up; it fills the camera's
// inverse view-projection (toRoom) or view-projection (toPort) matrix, row-vector order, and
// answers false when there is no such camera.
extern bool (*g_ViewCameraMatrix)(int32_t cameraId, bool inverse, float* matrix16);

void ViewMapping_Reset();
void ViewMapping_Set(int32_t i, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                     float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId);
void ViewMapping_Clear(int32_t i);

// The display's back-buffer size (g_BackBufferWidth/Height), 640 x 480 until the display is
// first reset.
void Window_GetBackBufferSize(int32_t* width, int32_t* height);
void Window_GetDisplayRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
void Window_ToRoomThroughView(int32_t i, int32_t wx, int32_t wy, int32_t* rx, int32_t* ry);
void Room_ToWindowThroughView(int32_t i, float x, float y, int32_t* wx, int32_t* wy);
void Window_ToRoom(int32_t wx, int32_t wy, int32_t* rx, int32_t* ry);
int32_t Window_ViewAtPoint(int32_t wx, int32_t wy);
void IO_MouseRoomPosition(int32_t device, int32_t* x, int32_t* y);
// An inactive view or one with no port size gives device 0's client position.
int32_t Window_ViewMouseX(int32_t i);
int32_t Window_ViewMouseY(int32_t i);

// ---- Window operations ----------------------------------------------------------------------

void Window_Center();
int32_t Window_GetCursor();
void Window_SetCursor(int32_t cursor);
bool Window_GetFullscreen();
void Window_SetFullscreen(bool on);
int32_t Window_GetClientWidth();
int32_t Window_GetClientHeight();
int32_t Window_GetClientX();
int32_t Window_GetClientY();
void Window_SetMousePosition(int32_t x, int32_t y);
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
const char* Window_GetCaption();  // never null
void Window_SetCaption(const char* text, bool force);
uint32_t Window_GetColour();
void Window_SetColour(uint32_t colour);
void Window_SetMinWidth(int32_t size);
void Window_SetMinHeight(int32_t size);
void Window_SetMaxWidth(int32_t size);
void Window_SetMaxHeight(int32_t size);
int32_t Window_GetRequestedWidth();
int32_t Window_GetRequestedHeight();
int32_t Window_GetMouseX();
int32_t Window_GetMouseY();
bool Window_HasFocus();
// Each display as 8 doubles: the overlap of the window rectangle with it (zeros when none),
// then its desktop rectangle. Returns the display count; out gets a memory-manager block.
int32_t Window_GetMonitorRects(double left, double top, double right, double bottom, double** out);
// The window side of a display reset (the frame calls it when g_DisplayResetCountdown runs
// out): the
// window takes the requested size and full-screen state; the client size is read back.
void Window_ApplyDisplayReset();

// The cursor-table entry a cursor constant selects; -1 when it selects none.
int32_t Window_CursorEntry(int32_t cursor);

// ---- The main window and the message pump ---------------------------------------------------

// The window size that fits the screen: too wide shrinks to the screen width, too tall to the
// screen height less the decoration (caption and frames), each keeping the aspect ratio when
// asked.
void Window_FitToScreen(int32_t* width, int32_t* height, int32_t screenWidth, int32_t screenHeight,
                        int32_t decorationHeight, bool keepAspect);
// Creates the main window (hidden) from the header size and flags; nothing when headless.
void CreateMainWindow(int32_t width, int32_t height);
void DestroyMainWindow();
void BringMainWindowToFront();
// Shows the window the first time a frame has been drawn; true when it showed it now.
bool Display_ShowWindowOnce();
// Drains the window's event queue into the input state (main thread only).
void Window_ProcessMessages();

struct HostEvent;
// Applies one window event as the window procedure does.
void Window_HandleEvent(const HostEvent& event);

// Window state back to its start values (tests and relaunch).
void WindowState_Reset();
