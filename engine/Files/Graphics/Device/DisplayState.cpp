#include "engine/Files/Graphics/Device/DisplayState.h"

int32_t g_ApplicationSurface = APPLICATION_SURFACE_NONE;
int32_t g_DisplayAALevels = 0;
double g_FpsReal = 0;
int32_t g_CursorSprite = -1;
int32_t g_FontTexturePageSize = 1024;
int32_t g_BackBufferWidth = 0;
int32_t g_BackBufferHeight = 0;
int32_t g_DisplayResetCountdown = 0;
double g_DisplayRefreshRate = 60.0;
bool g_VsyncEnabled = false;

void DisplayState_Reset() {
    g_ApplicationSurface = APPLICATION_SURFACE_NONE;
    g_CursorSprite = -1;
}
