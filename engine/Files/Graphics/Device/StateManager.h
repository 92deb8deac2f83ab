// Render and sampler states in the engine's numbering, translated into device state when a
// draw needs them, and the engine constant blocks of the built-in programs.
#pragma once

#include <cstdint>

enum : uint32_t {
    SM_DIRTY_MATRICES = 0x1,
    SM_DIRTY_BLEND = 0x2,
    SM_DIRTY_DEPTH = 0x4,
    SM_DIRTY_RASTER = 0x8,
    SM_DIRTY_SAMPLER0 = 0x10,  // << stage
    SM_DIRTY_PIXEL = 0x1000,
    SM_DIRTY_FOG = 0x2000,
    SM_DIRTY_LIGHTS = 0x4000,
    SM_DIRTY_ENGINE_CONSTANTS = 0x7001,
    SM_DIRTY_ALL = 0x7FFF,
};

struct GRSamplerValues {
    uint32_t values[9];  // mag, min, clamp u, clamp v, mip filter, min LOD, max LOD, LOD bias (floats), max aniso
};

struct GRRenderStateBlock {
    uint32_t state[36];  // by state id; only the ids the device uses are read
    GRSamplerValues samplers[8];
};

struct GRLight {
    bool enabled;
    int32_t type;  // 0 directional, 1 point
    float vector[3];
    float range;
    float colour[4];
};

class StateManagerM {
public:
    uint32_t dirty = SM_DIRTY_ALL;
    // Hands what changed to the device; with engine constants also the constant blocks.
    void Flush(bool engineConstants);
    void ReleaseAll();
};
extern StateManagerM g_StateManager;
extern GRRenderStateBlock g_RenderStates;

void GR_D3D_SetRenderState(int32_t id, uint32_t value);
void GR_D3D_SetSamplerState(int32_t stage, int32_t type, uint32_t value);
void GR_D3D_ResetRenderStates();
void GR_D3D_SaveRenderStates();
void GR_D3D_RestoreRenderStates();
// A texture was bound on a stage that had none: its sampler state is due.
void GR_D3D_MarkSamplerDirty(int32_t stage);

// Lights (the light table of the 3D built-ins) and the ambient colour.
void GR_D3D_SetLight(int32_t index, const GRLight& light);
void GR_D3D_SetAmbient(const float rgba[4]);

// Translations the device objects are built with.
int32_t GR_BlendFactorColour(int32_t value);
int32_t GR_BlendFactorAlpha(int32_t value);
