// The engine-side cache of render and sampler states: what the engine wants, what the back
// end was last given, the dirty sets between them, and a stack of snapshots.
#pragma once

#include <cstdint>

constexpr int32_t GPU_RENDER_STATES = 36;
constexpr int32_t GPU_SAMPLER_STATES = 10;  // per stage
constexpr int32_t GPU_STACK_DEPTH = 32;

class CGPUState {
public:
    static void SetDefaults();
    static void SetRenderState(int32_t index, uint32_t value);
    static void SetSamplerState(int32_t stage, int32_t state, uint32_t value);
    static uint32_t GetRenderState(int32_t index);
    static uint32_t GetSamplerState(int32_t stage, int32_t state);
    static uint32_t GetSentSamplerState(int32_t stage, int32_t state);
    static void Flush();
    static void ApplyAll();
    static void Push();
    static void Pop();
    // Wanted render states 1..35, four bytes each, into out (140 bytes).
    static void WriteRenderStates(uint8_t* out);
    // Non-zero while some state waits for the back end.
    static uint64_t AnyDirty();
    static int32_t Depth();
};

// Named state operations.
void GR_State_SetAlphaTest(bool on);
void GR_State_SetAlphaTestRef(int32_t value);
bool GR_State_GetAlphaTest();
int32_t GR_State_GetAlphaTestRef();
void GR_State_SetBlendMode(int32_t mode);
void GR_State_SetBlendModeExt(int32_t src, int32_t dest);
void GR_State_SetColourWriteEnable(bool r, bool g, bool b, bool a);
void GR_State_SetCulling(bool on);
void GR_State_SetShading(bool smooth);
void GR_State_SetZWriteEnable(bool on);
void GR_State_SetLighting(bool on);
void GR_State_SetFog(bool on, uint32_t colour, double start, double end);
void GR_State_SetInterpolation(bool on);
void GR_State_SetInterpolationExt(int32_t stage, bool on);
bool GR_State_GetInterpolation();
void GR_State_SetRepeat(bool on);
void GR_State_SetRepeatExt(int32_t stage, bool on);
bool GR_State_GetRepeat();
void GR_State_Reapply();

// The start-up pixel-interpolation setting GR_State_Reapply re-applies.
extern bool g_InterpolatePixels;
