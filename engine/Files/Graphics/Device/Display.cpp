#include "engine/Files/Graphics/Device/Display.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Shader.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/State/StepTiming.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Host/Window/HostWindow.h"
#include "engine/Platform/MemoryManager.h"

GRDisplay g_Display;
int64_t g_LastPresentTime = 0;

namespace {

constexpr const char* kTag = "Files/Graphics/Display";

int32_t g_displayWidth = 640, g_displayHeight = 480;
GRTexture* g_whitePixel = nullptr;

void ClearTarget() {
    if (!g_GPU) return;
    GR_Batch_Flush();
    const float black[4] = {0, 0, 0, 0};
    g_GPU->Clear(7, black, 1.0f, 0);
}

void ResetTiming() {
    g_Display.lastEnd = g_Display.previousEnd = -1;
    g_Display.drift = 0;
    g_Display.waitWrite = g_Display.waitRead = g_Display.slowCount = 0;
    g_Display.vsyncFallback = false;
}

}  // namespace

// ---- Device and back buffer -----------------------------------------------------------------

void GR_D3D_CheckResult(int32_t result, const char* call, const char* file, int line) {
    if (result >= 0 || g_Display.deviceLost) return;
    const char* part = file ? file : "";
    for (const char* c = part; *c; ++c) {
        if (*c == '/' || *c == '\\') part = c;
    }
    char text[1024];
    int n = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                          static_cast<unsigned>(result), call ? call : "", line, part);
    if (result == GR_DEVICE_REMOVED) {
        g_Display.deviceLost = true;
        if (n > 0 && static_cast<size_t>(n) < sizeof text) {
            std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "\nDevice lost - reason: 0x%x\n",
                          static_cast<unsigned>(result));
        }
        g_DebugConsole->Output("%s", text);
        return;
    }
    // Headless runs have no one to click the box away.
    if (g_Headless || !g_GPU || !g_GPU->Rasterises()) {
        g_DebugConsole->Output("%s\n", text);
    } else {
        Platform_ShowMessage(text);
    }
}

bool GR_D3D_CreateDevice() {
    g_Display.deviceLost = false;
    if (g_GPU) return true;
    SDL_Window* window = HostWindow_GetSDLWindow();
    if (GPUDevice_Choose(g_Headless, window != nullptr) == GPUDeviceKind::OpenGL) {
        char error[512] = {};
        g_GPU = GPUDevice_CreateOpenGL(window, error, sizeof error);
        if (!g_GPU) g_DebugConsole->Output("OpenGL device failed (%s); drawing is recorded only\n", error);
    }
    if (!g_GPU) g_GPU = GPUDevice_CreateRecording();
    g_DebugConsole->Output("Graphics: Using %s device\n", g_GPU->Name());
    return true;
}

void GR_D3D_ResizeSwapChain(int32_t width, int32_t height, uint32_t flags) {
    g_Display.modeFlags = flags;
    g_Display.backBufferWidth = g_Display.windowWidth = width;
    g_Display.backBufferHeight = g_Display.windowHeight = height;
    g_BackBufferWidth = width;
    g_BackBufferHeight = height;
    if (g_GPU) {
        g_Display.resizing = true;
        g_GPU->ResizeBackBuffer(width, height);
        g_Display.resizing = false;
        // Fullscreen is the window's own state; the device only follows its size.
        g_Display.fullscreenActive = g_Display.fullscreenWanted;
        const GPUHandle none[4] = {};
        g_GPU->SetRenderTargets(none, 0);
        g_GPU->SetViewport(0, 0, width, height);
        const float black[4] = {0, 0, 0, 1};
        g_GPU->Clear(1, black, 1.0f, 0);
    }
    g_Display.pendingWidth = g_Display.pendingHeight = -1;
}

bool GR_Device_Init(int32_t width, int32_t height, uint32_t flags) {
    if (flags & DISPLAY_FLAG_FULLSCREEN) {
        g_Display.savedWindowedWidth = width;
        g_Display.savedWindowedHeight = height;
        g_Display.fullscreenWanted = g_Display.fullscreenActive = g_Display.fullscreenStyle = true;
    } else {
        g_Display.fullscreenWanted = g_Display.fullscreenActive = g_Display.fullscreenStyle = false;
    }
    g_Display.rememberedWidth = width;
    g_Display.rememberedHeight = height;
    g_Display.aaLevel = 0;
    g_Display.vsync = (flags & DISPLAY_FLAG_VSYNC) != 0;
    GR_D3D_CreateDevice();
    GR_D3D_ResizeSwapChain(width, height, flags);
    GR_D3D_UpdateMaxTextureSize();
    GR_D3D_CreateDefaultTargets();
    GR_Batch_CreateBuiltinShaders();
    Shader_RecreateAllDeviceObjects();
    g_StateManager.dirty = SM_DIRTY_ALL;
    g_Display.deviceReady = true;
    g_Display.interpolate = (flags & DISPLAY_FLAG_INTERPOLATE) != 0;
    g_Display.keepAspect = (flags & DISPLAY_FLAG_KEEP_ASPECT) != 0;
    g_Display.multisampleMask = g_GPU->MultisampleMask();
    g_DisplayAALevels = static_cast<int32_t>(g_Display.multisampleMask);
    return true;
}

void GR_Window_SetPendingSize(int32_t width, int32_t height) {
    g_Display.pendingWidth = width;
    g_Display.pendingHeight = height;
}

void GR_Window_Resized(int32_t width, int32_t height) { GR_D3D_SetSize(width, height); }

bool GR_Display_ApplyMode() {
    g_Display.vsyncFallback = false;
    const bool fs = g_Display.fullscreenWanted;
    if (!fs && g_Display.savedWindowedWidth >= 0) {
        if (g_Display.pendingWidth < 0) {
            g_Display.pendingWidth = g_Display.savedWindowedWidth;
            g_Display.pendingHeight = g_Display.savedWindowedHeight;
        }
        g_Display.savedWindowedWidth = g_Display.savedWindowedHeight = -1;
    }
    const bool pending = g_Display.pendingWidth >= 0;
    const int32_t tw = pending ? g_Display.pendingWidth : g_Display.backBufferWidth;
    const int32_t th = pending ? g_Display.pendingHeight : g_Display.backBufferHeight;
    g_Display.sizeUnchanged = tw == g_Display.backBufferWidth && th == g_Display.backBufferHeight;
    g_Display.fullscreenStyle = fs;
    int32_t width = g_Display.backBufferWidth, height = g_Display.backBufferHeight;
    if (pending) {
        g_Display.rememberedWidth = g_Display.pendingWidth;
        g_Display.rememberedHeight = g_Display.pendingHeight;
        if (!fs) {
            width = g_Display.pendingWidth;
            height = g_Display.pendingHeight;
        }
    } else if (!fs) {
        width = g_Display.rememberedWidth;
        height = g_Display.rememberedHeight;
    }
    if (!g_Display.sizeUnchanged) g_DebugConsole->Output(fs ? "Resizing fullscreen window...\n" : "Resizing window...\n");
    GR_D3D_ResizeSwapChain(width, height, g_Display.modeFlags);
    g_Display.sizeUnchanged = false;
    GR_D3D_RecreateScreenTarget();
    GR_Window_Resized(g_Display.backBufferWidth, g_Display.backBufferHeight);
    ClearTarget();
    g_Display.pendingWidth = g_Display.pendingHeight = -1;
    return true;
}

void GR_Window_ApplyPendingSize() {
    if (g_Display.fullscreenWanted || g_Display.pendingWidth < 0) return;
    const int32_t w = g_Display.pendingWidth, h = g_Display.pendingHeight;
    GR_Window_Resized(w, h);
}

void GR_D3D_ReleaseDeviceObjects() {
    GR_D3D_FreeDefaultTargets();
    GR_Batch_ReleaseDeviceObjects();
    Shader_ReleaseAllDeviceObjects();
    GR_Texture_ReleaseAllGPU();
    g_StateManager.ReleaseAll();
    g_Display.deviceReady = false;
}

void GR_D3D_RecreateDevice() {
    GR_D3D_ReleaseDeviceObjects();
    GPUDevice_Destroy(g_GPU);
    g_GPU = nullptr;
    GR_D3D_CreateDevice();
    GR_D3D_ResizeSwapChain(g_Display.backBufferWidth, g_Display.backBufferHeight, g_Display.modeFlags);
    GR_D3D_UpdateMaxTextureSize();
    GR_D3D_CreateDefaultTargets();
    GR_Batch_CreateBuiltinShaders();
    Shader_RecreateAllDeviceObjects();
    g_StateManager.dirty = SM_DIRTY_ALL;
    g_Display.deviceReady = true;
}

void GR_D3D_Shutdown() {
    if (!g_GPU) return;
    GR_D3D_ReleaseDeviceObjects();
    GPUDevice_Destroy(g_GPU);
    g_GPU = nullptr;
}

int32_t GR_Window_GetWidth() { return g_Display.windowWidth; }
int32_t GR_Window_GetHeight() { return g_Display.windowHeight; }

void GR_D3D_SetAALevel(int32_t level) {
    g_Display.aaLevel = level != 0 && (static_cast<uint32_t>(level) & g_Display.multisampleMask) ? level : 0;
}
int32_t GR_D3D_GetAALevel() { return g_Display.aaLevel; }
void GR_D3D_SetVSync(bool on) { g_Display.vsync = on; }
bool GR_D3D_ShadersSupported() { return true; }

// Desktop modes belong to the window system; the display reports the mode it runs in.
int32_t Display_GetColourDepth() { return 32; }
int32_t Display_GetFrequency() { return static_cast<int32_t>(g_Display.refreshRate); }
int32_t Display_GetWidth() { return g_Display.desktopWidth; }
int32_t Display_GetHeight() { return g_Display.desktopHeight; }
bool Display_ChangeSettings(int32_t, int32_t, int32_t, int32_t) { return false; }

// ---- Engine side ----------------------------------------------------------------------------

bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags) {
    if (!g_GPU) GR_D3D_CreateDevice();
    const int32_t max = g_GPU ? g_GPU->MaxTextureSize() : 16384;
    g_displayWidth = width < max ? width : max;
    g_displayHeight = height < max ? height : max;
    const int32_t depth = Display_GetColourDepth();
    if (depth != 16 && depth != 32) {
        Platform_ShowMessage(
            "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your "
            "display properties and run again.");
        return false;
    }
    const bool ok = GR_Device_Init(g_displayWidth, g_displayHeight, flags);
    g_InterpolatePixels = (flags & DISPLAY_FLAG_INTERPOLATE) != 0;
    float identity[16];
    Matrix_SetIdentity(identity);
    GR_D3D_SetMatrix(MATRIX_WORLD, identity);
    CGPUState::SetDefaults();
    GR_State_Reapply();
    ClearTarget();
    if (g_GPU) {
        GR_Batch_Flush();
        GR_View_SetPort(0, 0, GR_Window_GetWidth(), GR_Window_GetHeight());
    }
    GR_View_SetArea(0, 0, static_cast<float>(GR_Window_GetWidth()), static_cast<float>(GR_Window_GetHeight()), 0);
    ResetTiming();
    if (!g_whitePixel) {
        const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        g_whitePixel = GR_Texture_CreateFromPixels(white, 1, 1, nullptr);
    }
    return ok;
}

void GR_D3D_SetSize(int32_t width, int32_t height) {
    const int32_t max = GR_Texture_GetMaxSize();
    width = width < max ? width : max;
    height = height < max ? height : max;
    if (width == g_displayWidth && height == g_displayHeight) return;
    g_displayWidth = width;
    g_displayHeight = height;
    if (g_GPU) {
        GR_Batch_Flush();
        GR_View_SetPort(0, 0, width, height);
    }
    GR_View_SetArea(0, 0, static_cast<float>(width), static_cast<float>(height), 0);
}

void GR_D3D_GetSize(int32_t* width, int32_t* height) {
    *width = g_displayWidth;
    *height = g_displayHeight;
}

void GR_Shutdown() {
    if (g_whitePixel) GR_Texture_Free(g_whitePixel);
    g_whitePixel = nullptr;
    GR_Texture_FreeAll();
    VertexFormat_FreeAll();
    Shader_FreeAll();
    GR_Batch_Reset();
    GR_D3D_Shutdown();
    g_Display = GRDisplay{};
    g_displayWidth = 640;
    g_displayHeight = 480;
}

uint32_t GR_Screen_GetPixel(int32_t x, int32_t y) {
    uint8_t* block = GR_D3D_ReadPixels(GR_Texture_ScreenTarget(), x, y, 1, 1);
    if (!block) return 0;
    uint32_t pixel;
    std::memcpy(&pixel, block, 4);
    MemoryManager_Free(block);
    return pixel;
}

uint8_t* GR_Screen_GrabPixels(int32_t x, int32_t y, int32_t w, int32_t h, int32_t* width, int32_t* height) {
    const int32_t areaW = g_View.visibleRight - g_View.visibleLeft;
    const int32_t areaH = g_View.visibleBottom - g_View.visibleTop;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (static_cast<int64_t>(x) + w > areaW) w = areaW - x;
    if (static_cast<int64_t>(y) + h > areaH) h = areaH - y;
    *width = w;
    *height = h;
    if (w < 1 || h < 1) return nullptr;
    uint8_t* block = GR_D3D_ReadPixels(GR_Texture_ScreenTarget(), x, y, w, h);
    if (!block) {
        block = static_cast<uint8_t*>(
            MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    }
    return block;
}

// ---- Frames ---------------------------------------------------------------------------------

void GR_D3D_BeginFrame() {
    g_Display.presenting = false;
    if (g_Display.frameOpen || !g_GPU) return;
    ++g_Display.frameCounter;
    GR_Texture_UnbindAllStages();
    g_Display.frameParity = !g_Display.frameParity;
    GR_Surface_SetTarget(0, GR_Texture_ScreenTarget());
    g_Display.frameOpen = 1;
}

void GR_D3D_EndFrame() {
    if (!g_Display.frameOpen) return;
    if (g_GPU) {
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    g_Display.frameOpen = 0;
}

bool GR_D3D_Present() {
    g_Display.presenting = true;
    GRTexture* screen = GR_Texture_ScreenTarget();
    if (g_GPU && screen) {
        GR_Texture_EnsureGPU(screen, true, -1);
        if (screen->device) g_GPU->ComposeToBackBuffer(screen->device->handle);
    }
    GR_D3D_SwapBuffers();
    int32_t monitor = -1, frequency = 0;
    if (g_GPU && g_GPU->DisplayInfo(&monitor, &frequency)) {
        // The window system's current mode is the compositor's rate here.
        if (frequency > 0) g_Display.compositionRate = static_cast<float>(frequency);
        if (monitor != g_Display.monitor) {
            g_Display.monitor = monitor;
            g_Display.vsyncFallback = false;
            g_Display.waitWrite = g_Display.waitRead = g_Display.slowCount = 0;
        }
        const float f = static_cast<float>(frequency), r = g_Display.refreshRate;
        if (frequency > 0 && (f > r ? f / r : r / f) > 1.01f) g_Display.refreshRate = f;
    }
    if (g_Display.refreshRate > g_Display.compositionRate) g_Display.refreshRate = g_Display.compositionRate;
    g_DisplayRefreshRate = g_Display.refreshRate;
    return true;
}

void GR_D3D_SwapBuffers() {
    g_Display.vsyncWaitTime = 0;
    if (g_Display.displayResetPending || !g_GPU) return;
    int32_t interval;
    if (!g_Display.vsyncCounted || g_Display.vsyncFallback) {
        // The frame loop picks the vertical blanks to wait; it leaves pacing to them only when
        // the display accepted the interval.
        interval = g_Display.vsync && g_VsyncInterval < 1 ? 1 : g_VsyncInterval;
    } else {
        const int64_t before = Timing_GetMicroseconds();
        const bool late = GR_D3D_WaitForVSync();
        g_Display.vsyncWaitTime = Timing_GetMicroseconds() - before;
        interval = !late ? 1 : (g_VsyncInterval != 0 ? 1 : 0);
    }
    if (interval != g_Display.swapInterval) {
        g_SwapIntervalAccepted = g_GPU->SetSwapInterval(interval) && interval > 0;
        g_Display.swapInterval = interval;
    }
    g_GPU->Present();
}

bool GR_D3D_WaitForVSync() {
    const int64_t T = g_FrameRateInUse > 0 ? 1000000 / g_FrameRateInUse : 16666;
    const float P = 1000000.0f / (g_Display.refreshRate > 0 ? g_Display.refreshRate : 60.0f);
    const int64_t prev = g_Display.lastEnd;
    const int64_t now = Timing_GetMicroseconds();
    if (g_Display.lastEnd == -1) g_Display.lastEnd = now;
    bool result;
    if (g_Display.displayResetPending) {
        result = false;
    } else if (g_VsyncInterval <= 0) {
        result = true;
    } else {
        const int64_t elapsed = now - g_Display.lastEnd;
        if (elapsed - g_Display.drift >= T) {
            ++g_Display.frameCounter;
            result = true;
        } else {
            int64_t sleep = static_cast<int64_t>(static_cast<float>(T) - 0.9f * P) - elapsed + g_Display.drift;
            sleep = sleep < 0 ? 0 : (sleep > 1000000 ? 1000000 : sleep);
            Timing_SleepPrecise(sleep);
            const int64_t t0 = Timing_GetMicroseconds();
            if (!g_GPU || !g_GPU->WaitForVerticalBlank()) {
                g_DebugConsole->Output(
                    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
                g_Display.vsyncFallback = true;
                g_Display.waitWrite = g_Display.waitRead = g_Display.slowCount = 0;
            } else {
                const int64_t w = Timing_GetMicroseconds() - t0;
                const double slow = 1.1 * P;
                // At most 59 samples: the oldest goes first when the ring is full.
                const int32_t next = (g_Display.waitWrite + 1) % 60;
                if (next == g_Display.waitRead) {
                    if (static_cast<double>(g_Display.waits[g_Display.waitRead]) > slow) --g_Display.slowCount;
                    g_Display.waitRead = (g_Display.waitRead + 1) % 60;
                }
                g_Display.waits[g_Display.waitWrite] = w;
                g_Display.waitWrite = next;
                if (static_cast<double>(w) > slow) ++g_Display.slowCount;
                if (g_Display.slowCount >= 10) {
                    g_DebugConsole->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
                    g_Display.vsyncFallback = true;
                    g_Display.waitWrite = g_Display.waitRead = g_Display.slowCount = 0;
                }
            }
            ++g_Display.frameCounter;
            result = false;
        }
    }
    const int64_t now2 = Timing_GetMicroseconds();
    g_Display.lastEnd = now2;
    if (prev != -1) {
        const int64_t p = static_cast<int64_t>(P);
        int64_t drift = g_Display.drift + T - (now2 - prev);
        g_Display.drift = drift < -p ? -p : (drift > p ? p : drift);
    }
    return result;
}

// ---- The calls the frame makes --------------------------------------------------------------

bool g_SwapIntervalAccepted = false;
int g_VsyncInterval = 0;

void GPUState_ApplyDirty() {
    if (g_GPU) GR_Batch_Flush();
}

bool Start_Frame() {
    if (!g_GPU) return false;
    GR_D3D_BeginFrame();
    return true;
}

bool End_Frame(bool present) {
    if (!g_GPU) return false;
    GR_D3D_EndFrame();
    if (present) {
        const int64_t before = Timing_GetMicroseconds();
        GR_D3D_Present();
        g_LastPresentTime = Timing_GetMicroseconds() - before - g_Display.vsyncWaitTime;
    } else {
        g_LastPresentTime = 0;
        if (g_Display.vsyncCounted && !g_Display.vsyncFallback) GR_D3D_WaitForVSync();
    }
    return true;
}

bool GR_Display_Reset() {
    Surface_FreeAll();
    if (!g_GPU || !GR_Display_ApplyMode()) return false;
    ClearTarget();
    if (g_LayerRuntime) {
        CGPUState::ApplyAll();
    } else {
        GR_State_Reapply();
    }
    return true;
}

bool GR_Graphics_Start() {
    const int32_t width = g_GameHeader.windowWidth > 0 ? g_GameHeader.windowWidth : 640;
    const int32_t height = g_GameHeader.windowHeight > 0 ? g_GameHeader.windowHeight : 480;
    uint32_t flags = g_VsyncEnabled ? static_cast<uint32_t>(DISPLAY_FLAG_VSYNC) : 0u;
    if ((g_GameHeader.flags & HEADER_FLAG_FULL_SCREEN) && HostWindow_GetSDLWindow()) flags |= DISPLAY_FLAG_FULLSCREEN;
    return GR_D3D_Init(width, height, flags);
}
