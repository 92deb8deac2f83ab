#include "engine/Files/Graphics/Device/StateManager.h"

#include <cstring>

#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Host/GPU/GPUDevice.h"

StateManagerM g_StateManager;
GRRenderStateBlock g_RenderStates;
IGPUDevice* g_GPU = nullptr;

namespace {

GRRenderStateBlock g_saved;
float g_matrices[3][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                           {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
GRLight g_lights[8];
float g_ambient[4] = {0, 0, 0, 0};

// The dirty bit each render state id feeds; 0 for ids the device ignores.
uint32_t DirtyBit(int32_t id) {
    switch (id) {
        case 1: case 4: case 9: case 25: case 26: case 27: case 28: case 29: case 30: case 31: case 32:
            return SM_DIRTY_DEPTH;
        case 2: case 8:
            return SM_DIRTY_RASTER;
        case 5: case 10: case 15:
            return SM_DIRTY_PIXEL;
        case 6: case 7: case 12: case 24: case 34: case 35:
            return SM_DIRTY_BLEND;
        case 13:
            return SM_DIRTY_FOG | SM_DIRTY_PIXEL;
        case 17: case 18: case 21:
            return SM_DIRTY_FOG;
        default:
            return 0;
    }
}

bool IsBool(int32_t id) { return id == 1 || id == 4 || id == 5 || id == 12 || id == 13 || id == 21 || id == 25; }

float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

int32_t Comparison(uint32_t v) { return v >= 1 && v <= 7 ? static_cast<int32_t>(v) : 8; }
int32_t StencilOperation(uint32_t v) { return v >= 2 && v <= 8 ? static_cast<int32_t>(v) : 1; }

void UploadMatrices() {
    float block[48];
    std::memcpy(block, g_matrices[MATRIX_WORLD], 64);
    Matrix_Multiply(g_matrices[MATRIX_WORLD], g_matrices[MATRIX_VIEW], block + 16);
    Matrix_Multiply(block + 16, g_matrices[MATRIX_PROJECTION], block + 32);
    g_GPU->SetEngineConstants(GPU_CONSTANTS_MATRICES, block, sizeof block);
}

void UploadFog() {
    const uint32_t* s = g_RenderStates.state;
    uint8_t block[16];
    const int32_t lighting = s[21] ? 1 : 0, fog = s[13] ? 1 : 0;
    const float start = AsFloat(s[17]), end = AsFloat(s[18]);
    const float range = end - start > 0 ? 1.0f / (end - start) : 1.0f;
    std::memcpy(block, &lighting, 4);
    std::memcpy(block + 4, &fog, 4);
    std::memcpy(block + 8, &start, 4);
    std::memcpy(block + 12, &range, 4);
    g_GPU->SetEngineConstants(GPU_CONSTANTS_FOG, block, sizeof block);
}

void UploadLights() {
    float block[132];
    std::memcpy(block, g_ambient, 16);
    static const float kUnused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    for (int32_t i = 0; i < 8; ++i) {
        float* directional = block + 4 + i * 8;
        float* point = block + 4 + 64 + i * 8;
        std::memcpy(directional, kUnused, 32);
        std::memcpy(point, kUnused, 32);
        const GRLight& l = g_lights[i];
        if (!l.enabled) continue;
        float* entry = l.type == 1 ? point : directional;
        std::memcpy(entry, l.vector, 12);
        entry[3] = l.range;
        std::memcpy(entry + 4, l.colour, 16);
    }
    g_GPU->SetEngineConstants(GPU_CONSTANTS_LIGHTS, block, sizeof block);
}

void UploadPixel() {
    const uint32_t* s = g_RenderStates.state;
    uint8_t block[32] = {};
    const int32_t fog = s[13] ? 1 : 0, alpha = s[5] ? 1 : 0;
    const float colour[3] = {static_cast<float>(s[15] & 0xFF) / 255.0f, static_cast<float>((s[15] >> 8) & 0xFF) / 255.0f,
                             static_cast<float>((s[15] >> 16) & 0xFF) / 255.0f};
    const float ref = static_cast<float>(s[10] & 0xFF) / 255.0f;
    std::memcpy(block, &fog, 4);
    std::memcpy(block + 4, colour, 12);
    std::memcpy(block + 16, &alpha, 4);
    std::memcpy(block + 20, &ref, 4);
    g_GPU->SetEngineConstants(GPU_CONSTANTS_PIXEL, block, sizeof block);
}

}  // namespace

void Matrix_Multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            float sum = 0;
            for (int32_t k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = sum;
        }
    }
    std::memcpy(out, r, sizeof r);
}

void GR_D3D_SetMatrix(int32_t which, const float* m) {
    if (which < 0 || which > 2) return;
    std::memcpy(g_matrices[which], m, 64);
    g_StateManager.dirty |= SM_DIRTY_MATRICES;
}

void GR_D3D_SetViewProjection(const float* view, const float* projection) {
    std::memcpy(g_matrices[MATRIX_VIEW], view, 64);
    std::memcpy(g_matrices[MATRIX_PROJECTION], projection, 64);
    g_StateManager.dirty |= SM_DIRTY_MATRICES;
}

void GR_D3D_GetMatrix(int32_t which, float* out) {
    if (which >= 0 && which <= 2) std::memcpy(out, g_matrices[which], 64);
}

int32_t GR_BlendFactorColour(int32_t v) { return (v >= 2 && v <= 11) || v == 14 || v == 15 ? v : 1; }

int32_t GR_BlendFactorAlpha(int32_t v) {
    switch (v) {
        case 2: return 2;
        case 3: case 5: return 5;
        case 4: case 6: return 6;
        case 7: case 9: return 7;
        case 8: case 10: return 8;
        case 11: case 14: case 15: return v;
        default: return 1;
    }
}

void GR_D3D_SetRenderState(int32_t id, uint32_t value) {
    const uint32_t bit = DirtyBit(id);
    if (!bit) return;
    if (IsBool(id) && value) value = 1;
    g_RenderStates.state[id] = value;
    if (id == 1 && !g_GameHeader.version2) g_RenderStates.state[4] = value;
    g_StateManager.dirty |= bit;
}

void GR_D3D_SetSamplerState(int32_t stage, int32_t type, uint32_t value) {
    if (stage < 0 || stage > 7 || type < 0 || type > 8) return;
    g_RenderStates.samplers[stage].values[type] = value;
    if (GR_Texture_StageTexture(stage)) g_StateManager.dirty |= SM_DIRTY_SAMPLER0 << stage;
}

void GR_D3D_MarkSamplerDirty(int32_t stage) {
    if (stage >= 0 && stage < 8) g_StateManager.dirty |= SM_DIRTY_SAMPLER0 << stage;
}

void GR_D3D_ResetRenderStates() {
    g_StateManager.dirty |= 0x3FFE;
    uint32_t* s = g_RenderStates.state;
    s[6] = 2;
    s[7] = 1;
    s[34] = 2;
    s[35] = 1;
    s[12] = 0;
    s[1] = 1;
    s[21] = 1;
    s[2] = 3;
    s[8] = 0;
}

void GR_D3D_SaveRenderStates() { g_saved = g_RenderStates; }

void GR_D3D_RestoreRenderStates() {
    g_RenderStates = g_saved;
    g_StateManager.dirty |= 0x3FFE;
}

void GR_D3D_SetLight(int32_t index, const GRLight& light) {
    if (index < 0 || index > 7) return;
    g_lights[index] = light;
    g_StateManager.dirty |= SM_DIRTY_LIGHTS;
}

void GR_D3D_SetAmbient(const float rgba[4]) {
    std::memcpy(g_ambient, rgba, 16);
    g_StateManager.dirty |= SM_DIRTY_LIGHTS;
}

void StateManagerM::Flush(bool engineConstants) {
    if (!dirty || !g_GPU) return;
    const uint32_t* s = g_RenderStates.state;
    if (engineConstants) {
        if (dirty & SM_DIRTY_MATRICES) UploadMatrices();
        if (dirty & SM_DIRTY_FOG) UploadFog();
        if (dirty & SM_DIRTY_LIGHTS) UploadLights();
        if (dirty & SM_DIRTY_PIXEL) UploadPixel();
    }
    if (dirty & SM_DIRTY_BLEND) {
        GPUBlendDesc b;
        b.enable = s[12] != 0;
        b.src = GR_BlendFactorColour(static_cast<int32_t>(s[6]));
        b.dest = GR_BlendFactorColour(static_cast<int32_t>(s[7]));
        b.srcAlpha = GR_BlendFactorAlpha(static_cast<int32_t>(s[34]));
        b.destAlpha = GR_BlendFactorAlpha(static_cast<int32_t>(s[35]));
        b.writeMask = s[24] & 0xF;
        g_GPU->SetBlend(b);
    }
    if (dirty & SM_DIRTY_DEPTH) {
        GPUDepthStencilDesc d;
        d.depthEnable = s[1] != 0;
        d.depthWrite = s[4] != 0;
        d.depthFunc = Comparison(s[9]);
        d.stencilEnable = s[25] != 0;
        d.readMask = static_cast<uint8_t>(s[31]);
        d.writeMask = static_cast<uint8_t>(s[32]);
        d.stencilFail = StencilOperation(s[26]);
        d.stencilDepthFail = StencilOperation(s[27]);
        d.stencilPass = StencilOperation(s[28]);
        d.stencilFunc = Comparison(s[29]);
        d.stencilRef = static_cast<int32_t>(s[30]);
        g_GPU->SetDepthStencil(d);
    }
    if (dirty & SM_DIRTY_RASTER) {
        GPURasterDesc r;
        r.wireframe = s[2] == 1 || s[2] == 2;
        r.cull = s[8] == 1 || s[8] == 2 ? static_cast<int32_t>(s[8]) : 0;
        g_GPU->SetRaster(r);
    }
    for (int32_t stage = 0; stage < 8; ++stage) {
        if (!(dirty & (SM_DIRTY_SAMPLER0 << stage))) continue;
        const uint32_t* v = g_RenderStates.samplers[stage].values;
        GPUSamplerDesc d;
        d.anisotropic = v[4] == 2;
        d.minLinear = v[1] == 1;
        d.magLinear = v[0] == 1;
        d.mipLinear = v[4] == 1;
        d.clampU = v[2] != 0;
        d.clampV = v[3] != 0;
        d.minLod = AsFloat(v[5]);
        d.maxLod = AsFloat(v[6]);
        d.lodBias = AsFloat(v[7]);
        d.maxAnisotropy = static_cast<int32_t>(v[8]);
        g_GPU->SetSampler(stage, d);
    }
    dirty = engineConstants ? 0u : (dirty & SM_DIRTY_ENGINE_CONSTANTS);
}

void StateManagerM::ReleaseAll() { dirty = SM_DIRTY_ALL; }
