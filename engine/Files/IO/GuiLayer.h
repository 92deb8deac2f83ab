// The application-surface and GUI-layer settings scripts write, and the window-to-GUI
// transform the drawing keeps current. The drawing pipeline applies them each frame.
#pragma once

#include <cstdint>

struct ApplicationSurfaceState {
    bool enabled = true;
    bool drawEnabled = true;
    int32_t width = -1, height = -1;  // the current size; -1 until known
    int32_t restoreWidth = -1, restoreHeight = -1;
    bool inUse = true;  // the surface was in use for the last frame
};
extern ApplicationSurfaceState g_ApplicationSurfaceState;

constexpr float GUI_NO_OFFSET = 2147483648.0f;

struct GuiLayerSettings {
    int32_t width = -1, height = -1;  // -1: not set
    float xOffset = GUI_NO_OFFSET, yOffset = GUI_NO_OFFSET;
    float xScale = 1.0f, yScale = 1.0f;
    bool maximise = false;
};
extern GuiLayerSettings g_GuiLayer;

// Row-vector 4x4: gx = wx*m[0] + wy*m[4] + m[12], gy = wx*m[1] + wy*m[5] + m[13].
extern float g_GuiTransform[16];
// Set while the GUI draw events run.
extern bool g_GuiDrawing;
// The drawing installs the routine that recomputes g_GuiTransform from the settings.
extern void (*g_GuiApplyTransform)();

// Window point to GUI point through the transform, unrounded.
void GUI_MapWindowPoint(float wx, float wy, float* gx, float* gy);
// Back to the start-up values (identity transform).
void GuiLayer_Reset();
