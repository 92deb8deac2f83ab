// Display facts and drawing settings that scripts read through built-in variables, and the
// display settings the window and the frame pacing share.
#pragma once

#include <cstdint>

// The application surface's id until the surface exists.
constexpr int32_t APPLICATION_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEADu);

extern int32_t g_ApplicationSurface;
extern int32_t g_DisplayAALevels;  // bit mask of the anti-aliasing levels the display offers
extern double g_FpsReal;           // the frame rate the screen refresh measures
extern int32_t g_CursorSprite;     // drawn at the mouse; -1 none
extern int32_t g_FontTexturePageSize;  // texture page size of fonts built at run time
extern int32_t g_BackBufferWidth;      // the window's back buffer; 0 before the window exists
extern int32_t g_BackBufferHeight;
// Frames until the display is reset (set by the window and the display layer).
extern int32_t g_DisplayResetCountdown;
// Display refresh rate the vertical-blank pacing compares with.
extern double g_DisplayRefreshRate;
// Whether vertical sync is on (display_reset and the options set it).
extern bool g_VsyncEnabled;

// The values at the start of a game.
void DisplayState_Reset();
