#include "engine/Files/Graphics/Device/DrawColour.h"

namespace {
uint32_t g_colour = 0xFFFFFFFFu;
}  // namespace

uint32_t GR_Draw_GetColour() { return g_colour; }

void GR_Draw_SetColour(uint32_t colour) { g_colour = (colour & 0xFFFFFFu) | (g_colour & 0xFF000000u); }

float GR_Draw_GetAlpha() { return static_cast<float>(g_colour >> 24) / 255.0f; }

void GR_Draw_SetAlpha(float alpha) {
    const float a = !(alpha >= 0) ? 0.0f : (alpha > 1 ? 1.0f : alpha);
    g_colour = (g_colour & 0xFFFFFFu) | (static_cast<uint32_t>(a * 255.0f) << 24);
}
