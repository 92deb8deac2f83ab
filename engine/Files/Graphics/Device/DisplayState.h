// Display facts and drawing settings that scripts read through built-in variables.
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

// The values at the start of a game.
void DisplayState_Reset();
