#include "engine/Files/IO/GuiLayer.h"

ApplicationSurfaceState g_ApplicationSurfaceState;
GuiLayerSettings g_GuiLayer;
float g_GuiTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
bool g_GuiDrawing = false;
void (*g_GuiApplyTransform)() = nullptr;

void GUI_MapWindowPoint(float wx, float wy, float* gx, float* gy) {
    const float* m = g_GuiTransform;
    *gx = wx * m[0] + wy * m[4] + m[12];
    *gy = wx * m[1] + wy * m[5] + m[13];
}

void GuiLayer_Reset() {
    g_ApplicationSurfaceState = ApplicationSurfaceState();
    g_GuiLayer = GuiLayerSettings();
    for (int i = 0; i < 16; ++i) g_GuiTransform[i] = i % 5 == 0 ? 1.0f : 0.0f;
    g_GuiDrawing = false;
}
