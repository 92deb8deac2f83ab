// The display: the device and back buffer of the game window (or the recording device),
// their set-up, resizing and loss, the one reporter of device failures, the engine-side
// display set-up with its frame brackets and screen read-back, and frame presentation.
#pragma once

#include <cstdint>

// Result codes of device failures, as the reporter prints them.
constexpr int32_t GR_E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t GR_DEVICE_REMOVED = static_cast<int32_t>(0x887A0005u);

enum : uint32_t {
    DISPLAY_FLAG_FULLSCREEN = 0x1,
    DISPLAY_FLAG_VSYNC = 0x2,
    DISPLAY_FLAG_INTERPOLATE = 0x8,
    DISPLAY_FLAG_KEEP_ASPECT = 0x10,
};

struct GRDisplay {
    uint32_t modeFlags;
    int32_t backBufferWidth = 640, backBufferHeight = 480;
    int32_t windowWidth = 640, windowHeight = 480;
    int32_t savedWindowedWidth = -1, savedWindowedHeight = -1;
    int32_t rememberedWidth = 640, rememberedHeight = 480;
    int32_t pendingWidth = -1, pendingHeight = -1;
    bool fullscreenWanted, fullscreenActive, fullscreenStyle, resizing, sizeUnchanged;
    int32_t desktopWidth = 640, desktopHeight = 480;
    uint32_t multisampleMask;
    int32_t aaLevel;
    bool deviceLost, deviceReady;
    bool keepAspect, interpolate;
    // Presentation and pacing.
    bool vsync = true;
    float refreshRate = 60, compositionRate = 60;
    int32_t monitor = -1;  // display the window was last found on
    bool vsyncFallback;
    bool vsyncCounted;  // the vsync-counted timing method is chosen
    int64_t lastEnd = -1, previousEnd = -1, drift;
    int64_t frameCounter;
    int64_t waits[60];
    int32_t waitWrite, waitRead, slowCount;
    int32_t frameOpen;
    bool presenting;
    bool frameParity;
    int64_t vsyncWaitTime;
    int32_t swapInterval = -1;  // last interval asked of the device
    bool displayResetPending;
};
extern GRDisplay g_Display;
// Microseconds the last shown frame took to present, 0 when not measured.
extern int64_t g_LastPresentTime;

// Makes the device start-up asks for: OpenGL on the game window, or the recording device
// when headless, without a window, when WENDLARK_GPU=recording, or when OpenGL fails.
bool GR_D3D_CreateDevice();
// Start-up of the display on the device.
bool GR_Device_Init(int32_t width, int32_t height, uint32_t flags);
void GR_D3D_ResizeSwapChain(int32_t width, int32_t height, uint32_t flags);
bool GR_Display_ApplyMode();
void GR_Window_ApplyPendingSize();
void GR_Window_SetPendingSize(int32_t width, int32_t height);
void GR_Window_Resized(int32_t width, int32_t height);
void GR_D3D_RecreateDevice();
void GR_D3D_ReleaseDeviceObjects();
void GR_D3D_Shutdown();
void GR_D3D_CheckResult(int32_t result, const char* call, const char* file, int line);
int32_t GR_Window_GetWidth();
int32_t GR_Window_GetHeight();
void GR_D3D_SetAALevel(int32_t level);
int32_t GR_D3D_GetAALevel();
void GR_D3D_SetVSync(bool on);
bool GR_D3D_ShadersSupported();
int32_t Display_GetColourDepth();
int32_t Display_GetFrequency();
int32_t Display_GetWidth();
int32_t Display_GetHeight();
bool Display_ChangeSettings(int32_t width, int32_t height, int32_t frequency, int32_t bits);

// The start-up step "Init Graphics": the display at the game's window size, once the window
// (if any) exists.
bool GR_Graphics_Start();

// The engine's side.
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags);
void GR_D3D_SetSize(int32_t width, int32_t height);
void GR_D3D_GetSize(int32_t* width, int32_t* height);
void GR_Shutdown();
uint32_t GR_Screen_GetPixel(int32_t x, int32_t y);
// The area of the visible world rectangle read from the screen, clipped: a new w x h x 4
// block (MemoryManager_Free it), or null. width and height receive the size.
uint8_t* GR_Screen_GrabPixels(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* width, int32_t* height);

// Presentation.
void GR_D3D_BeginFrame();
void GR_D3D_EndFrame();
bool GR_D3D_Present();
void GR_D3D_SwapBuffers();
bool GR_D3D_WaitForVSync();
