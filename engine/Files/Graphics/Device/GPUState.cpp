#include "engine/Files/Graphics/Device/GPUState.h"

#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Platform/NumberConvert.h"

bool g_InterpolatePixels = false;

namespace {

constexpr int32_t kSamplerCount = 8 * GPU_SAMPLER_STATES;

struct Snapshot {
    uint32_t render[GPU_RENDER_STATES];
    uint32_t sampler[kSamplerCount];
};

struct State {
    uint64_t renderDirty = 0;
    uint64_t samplerDirty[2] = {};  // 80 bits
    uint32_t sentRender[GPU_RENDER_STATES] = {};
    uint32_t sentSampler[kSamplerCount] = {};
    uint32_t render[GPU_RENDER_STATES] = {};
    uint32_t sampler[kSamplerCount] = {};
    uint64_t anyDirty = 0;
    Snapshot stack[GPU_STACK_DEPTH];
    int32_t depth = 0;
} g_state;

uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

constexpr uint32_t kRenderDefaults[GPU_RENDER_STATES] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, 0, 0x3F800000u, 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6};

uint32_t SamplerDefault(int32_t state) {
    switch (state) {
        case 0: case 1: case 4: return 1;
        case 6: return FloatBits(16.0f);
        case 8: return 16;
        case 9: return 2;
        default: return 0;
    }
}

void UpdateAny() {
    g_state.anyDirty = g_state.renderDirty | g_state.samplerDirty[0] | g_state.samplerDirty[1];
}

void SetFlat(int32_t flat, uint32_t value) {
    if (value == g_state.sampler[flat]) return;
    const uint64_t bit = 1ull << (flat & 63);
    uint64_t& word = g_state.samplerDirty[flat >> 6];
    if (value == g_state.sentSampler[flat]) {
        word &= ~bit;
    } else {
        word |= bit;
    }
    g_state.sampler[flat] = value;
    UpdateAny();
}

// Remembered settings of the named operations.
bool g_interpolation[8] = {true, false, false, false, false, false, false, false};
bool g_repeat[8] = {};
bool g_fogOn = false;
uint32_t g_fogColour = 0;
float g_fogStart = 0, g_fogEnd = 1.0f;

}  // namespace

void CGPUState::SetDefaults() {
    for (bool& i : g_interpolation) i = true;
    for (bool& r : g_repeat) r = false;
    GR_View_SetDefaultFlags();
    g_fogOn = false;
    g_fogColour = 0;
    g_fogStart = 0;
    g_fogEnd = 1.0f;
    for (int32_t i = 0; i < GPU_RENDER_STATES; ++i) g_state.render[i] = g_state.sentRender[i] = kRenderDefaults[i];
    for (int32_t i = 0; i < kSamplerCount; ++i) {
        g_state.sampler[i] = g_state.sentSampler[i] = SamplerDefault(i % GPU_SAMPLER_STATES);
    }
    g_state.renderDirty = (1ull << GPU_RENDER_STATES) - 1;
    g_state.samplerDirty[0] = ~0ull;
    g_state.samplerDirty[1] = (1ull << (kSamplerCount - 64)) - 1;
    UpdateAny();
    g_state.depth = 0;
}

void CGPUState::SetRenderState(int32_t index, uint32_t value) {
    if (index < 0 || index >= GPU_RENDER_STATES || value == g_state.render[index]) return;
    if (value == g_state.sentRender[index]) {
        g_state.renderDirty &= ~(1ull << index);
    } else {
        g_state.renderDirty |= 1ull << index;
    }
    g_state.render[index] = value;
    UpdateAny();
}

void CGPUState::SetSamplerState(int32_t stage, int32_t state, uint32_t value) {
    if (stage < 0 || stage > 7 || state < 0 || state >= GPU_SAMPLER_STATES) return;
    SetFlat(stage * GPU_SAMPLER_STATES + state, value);
}

uint32_t CGPUState::GetRenderState(int32_t index) {
    return index >= 0 && index < GPU_RENDER_STATES ? g_state.render[index] : 0;
}

uint32_t CGPUState::GetSamplerState(int32_t stage, int32_t state) {
    if (stage < 0 || stage > 7 || state < 0 || state >= GPU_SAMPLER_STATES) return 0;
    return g_state.sampler[stage * GPU_SAMPLER_STATES + state];
}

uint32_t CGPUState::GetSentSamplerState(int32_t stage, int32_t state) {
    if (stage < 0 || stage > 7 || state < 0 || state >= GPU_SAMPLER_STATES) return 0;
    return g_state.sentSampler[stage * GPU_SAMPLER_STATES + state];
}

void CGPUState::Flush() {
    if (g_state.renderDirty) {
        for (int32_t i = 0; i < GPU_RENDER_STATES; ++i) {
            if (!(g_state.renderDirty & (1ull << i))) continue;
            GR_D3D_SetRenderState(i, g_state.render[i]);
            g_state.sentRender[i] = g_state.render[i];
        }
        g_state.renderDirty = 0;
    }
    for (int32_t flat = 0; flat < kSamplerCount; ++flat) {
        if (!(g_state.samplerDirty[flat >> 6] & (1ull << (flat & 63)))) continue;
        GR_D3D_SetSamplerState(flat / GPU_SAMPLER_STATES, flat % GPU_SAMPLER_STATES, g_state.sampler[flat]);
        g_state.sentSampler[flat] = g_state.sampler[flat];
    }
    g_state.samplerDirty[0] = g_state.samplerDirty[1] = 0;
    g_state.anyDirty = 0;
}

void CGPUState::ApplyAll() {
    g_state.renderDirty = (1ull << GPU_RENDER_STATES) - 1;
    g_state.samplerDirty[0] |= (1ull << GPU_SAMPLER_STATES) - 1;
    UpdateAny();
    Flush();
}

void CGPUState::Push() {
    if (g_state.depth >= GPU_STACK_DEPTH) {
        g_DebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    Snapshot& s = g_state.stack[g_state.depth++];
    std::memcpy(s.render, g_state.render, sizeof s.render);
    std::memcpy(s.sampler, g_state.sampler, sizeof s.sampler);
}

void CGPUState::Pop() {
    if (g_state.depth > 0) {
        --g_state.depth;
    } else {
        g_DebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
    }
    const Snapshot& s = g_state.stack[g_state.depth];
    for (int32_t i = 0; i < GPU_RENDER_STATES; ++i) SetRenderState(i, s.render[i]);
    for (int32_t i = 0; i < kSamplerCount; ++i) SetFlat(i, s.sampler[i]);
}

void CGPUState::WriteRenderStates(uint8_t* out) { std::memcpy(out, g_state.render + 1, 35 * 4); }

uint64_t CGPUState::AnyDirty() { return g_state.anyDirty; }

int32_t CGPUState::Depth() { return g_state.depth; }

// ---- Named operations -----------------------------------------------------------------------

void GR_State_SetAlphaTest(bool on) {
    if (g_GPU) CGPUState::SetRenderState(5, on ? 1 : 0);
}
void GR_State_SetAlphaTestRef(int32_t value) { CGPUState::SetRenderState(10, static_cast<uint32_t>(value)); }
bool GR_State_GetAlphaTest() { return CGPUState::GetRenderState(5) != 0; }
int32_t GR_State_GetAlphaTestRef() { return static_cast<int32_t>(CGPUState::GetRenderState(10)); }

void GR_State_SetBlendMode(int32_t mode) {
    uint32_t src = 5, dest = 6;
    if (mode == 1) {
        dest = 2;
    } else if (mode == 2) {
        dest = 4;
    } else if (mode == 3) {
        src = 1;
        dest = 4;
    }
    GR_State_SetBlendModeExt(static_cast<int32_t>(src), static_cast<int32_t>(dest));
}

void GR_State_SetBlendModeExt(int32_t src, int32_t dest) {
    CGPUState::SetRenderState(6, static_cast<uint32_t>(src));
    CGPUState::SetRenderState(34, static_cast<uint32_t>(src));
    CGPUState::SetRenderState(7, static_cast<uint32_t>(dest));
    CGPUState::SetRenderState(35, static_cast<uint32_t>(dest));
}

void GR_State_SetColourWriteEnable(bool r, bool g, bool b, bool a) {
    CGPUState::SetRenderState(24, (r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u));
}

void GR_State_SetCulling(bool on) { CGPUState::SetRenderState(8, on ? 2 : 0); }
void GR_State_SetShading(bool smooth) { CGPUState::SetRenderState(3, smooth ? 2 : 1); }
void GR_State_SetZWriteEnable(bool on) { CGPUState::SetRenderState(4, on ? 1 : 0); }
void GR_State_SetLighting(bool on) { CGPUState::SetRenderState(21, on ? 1 : 0); }

void GR_State_SetFog(bool on, uint32_t colour, double start, double end) {
    // The distances are taken as 16-bit signed integers.
    g_fogStart = static_cast<float>(static_cast<int16_t>(Number_SaturateToInt32(start)));
    g_fogEnd = static_cast<float>(static_cast<int16_t>(Number_SaturateToInt32(end)));
    g_fogColour = (colour & 0x00FFFFFFu) | 0xFF000000u;
    g_fogOn = on;
    if (!on) {
        CGPUState::SetRenderState(13, 0);
        return;
    }
    // This back end's fog mode is always 1 (vertex fog).
    CGPUState::SetRenderState(13, 1);
    CGPUState::SetRenderState(16, 3);
    CGPUState::SetRenderState(15, g_fogColour);
    CGPUState::SetRenderState(17, FloatBits(g_fogStart));
    CGPUState::SetRenderState(18, FloatBits(g_fogEnd));
}

void GR_State_SetInterpolation(bool on) {
    for (int32_t s = 0; s < 8; ++s) {
        g_interpolation[s] = on;
        CGPUState::SetSamplerState(s, 0, on ? 1 : 0);
        CGPUState::SetSamplerState(s, 1, on ? 1 : 0);
    }
}

void GR_State_SetInterpolationExt(int32_t stage, bool on) {
    if (stage < 0 || stage > 7) return;
    g_interpolation[stage] = on;
    CGPUState::SetSamplerState(stage, 0, on ? 1 : 0);
    CGPUState::SetSamplerState(stage, 1, on ? 1 : 0);
}

bool GR_State_GetInterpolation() { return g_interpolation[0]; }

void GR_State_SetRepeat(bool on) {
    for (int32_t s = 0; s < 8; ++s) {
        g_repeat[s] = on;
        CGPUState::SetSamplerState(s, 2, on ? 0 : 1);
        CGPUState::SetSamplerState(s, 3, on ? 0 : 1);
    }
}

void GR_State_SetRepeatExt(int32_t stage, bool on) {
    if (stage < 0 || stage > 7) return;
    g_repeat[stage] = on;
    CGPUState::SetSamplerState(stage, 2, on ? 0 : 1);
    CGPUState::SetSamplerState(stage, 3, on ? 0 : 1);
}

bool GR_State_GetRepeat() { return g_repeat[0]; }

void GR_State_Reapply() {
    if (!g_GPU) return;
    GR_D3D_ResetRenderStates();
    CGPUState::SetRenderState(12, 1);
    GR_State_SetHidden(true);
    GR_State_SetFog(g_fogOn, g_fogColour, g_fogStart, g_fogEnd);
    GR_Texture_SetStage(0, nullptr);
    GR_State_SetInterpolation(g_InterpolatePixels);
    GR_Batch_Flush();
    GR_State_SetRepeat(g_repeat[0]);
    CGPUState::ApplyAll();
}
