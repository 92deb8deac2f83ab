// The draw colour and alpha that shapes, text and the simple textured draws use.
#pragma once

#include <cstdint>

// 0xAABBGGRR (red in the low byte).
uint32_t GR_Draw_GetColour();
// Keeps colour & 0xFFFFFF with the current alpha byte on top.
void GR_Draw_SetColour(uint32_t colour);
// Byte / 255.
float GR_Draw_GetAlpha();
// Clamped to 0..1; the byte is trunc(alpha x 255).
void GR_Draw_SetAlpha(float alpha);
