#include "engine/Files/Graphics/Device/Shader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Shader";

GRCompiledShader** g_table = nullptr;
int32_t g_count = 0;
const GRShaderRecord* g_current = nullptr;

int32_t UniformSize(const GPUProgramUniform& u) {
    if (u.kind == GPU_UNIFORM_MATRIX) return 64 * (u.arrayElements > 0 ? u.arrayElements : 1);
    if (u.arrayElements > 0) return 16 * (u.arrayElements - 1) + 4 * u.columns;
    return 4 * u.columns;
}

void ClearDevice(GRCompiledShader* s) {
    GR_InputLayout_ClearCache(&s->layouts);
    if (g_GPU && s->program) g_GPU->DestroyProgram(s->program);
    s->program = 0;
}

void FreeLists(GRCompiledShader* s) {
    MemoryManager_Free(s->uniforms);
    MemoryManager_Free(s->constants);
    s->uniforms = nullptr;
    s->constants = nullptr;
    s->uniformCount = 0;
    s->constantsSize = 0;
}

// Makes the program and the uniform, sampler and input lists; false when it does not compile.
bool CreateDeviceObjects(GRCompiledShader* s) {
    if (!g_GPU) return false;
    char error[1024] = {};
    GPUProgramInfo info;
    s->program = g_GPU->CreateProgram(s->vertexSource, s->fragmentSource, &info, error, sizeof error);
    if (!s->program) {
        if (error[0]) g_DebugConsole->Output("%s\n", error);
        return false;
    }
    FreeLists(s);
    s->uniformCount = info.uniformCount;
    s->uniforms = static_cast<GRShaderUniform*>(MemoryManager_Alloc(
        sizeof(GRShaderUniform) * static_cast<size_t>(info.uniformCount + 1), kTag, __LINE__, true));
    int32_t offset = 0;
    for (int32_t i = 0; i < info.uniformCount; ++i) {
        const GPUProgramUniform& u = info.uniforms[i];
        GRShaderUniform& out = s->uniforms[i];
        std::memcpy(out.name, u.name, sizeof out.name);
        out.offset = offset;
        out.size = UniformSize(u);
        out.classCode = u.kind == GPU_UNIFORM_MATRIX ? 5 : (u.columns > 1 ? 1 : 0);
        out.columns = u.columns;
        out.rows = u.rows;
        out.arrayElements = u.arrayElements;
        out.kind = u.kind;
        out.dirty = true;
        offset += (out.size + 15) / 16 * 16;
    }
    s->constantsSize = offset;
    s->constants = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(offset) + 16, kTag, __LINE__, true));
    s->dirty = true;
    s->samplerCount = info.samplerCount;
    std::memcpy(s->samplers, info.samplers, sizeof s->samplers);
    s->inputCount = info.inputCount;
    std::memcpy(s->inputs, info.inputs, sizeof s->inputs);
    return true;
}

GRCompiledShader* CurrentCompiled() {
    if (!g_current || g_current->compiledIndex < 0 || g_current->compiledIndex >= g_count) return nullptr;
    return g_table[g_current->compiledIndex];
}

bool Write(int32_t index, const void* data, int32_t bytes) {
    GRCompiledShader* s = CurrentCompiled();
    if (index < 0 || !s || index >= s->uniformCount) return false;
    Shader_WriteUniform(s, index, data, bytes);
    return true;
}

}  // namespace

int32_t GRCompiledShader_Create(const char* vertexSource, const char* fragmentSource) {
    GRCompiledShader* s =
        static_cast<GRCompiledShader*>(MemoryManager_Alloc(sizeof(GRCompiledShader), kTag, __LINE__, true));
    s->vertexSource = vertexSource;
    s->fragmentSource = fragmentSource;
    s->layouts.lastHit = -1;
    if (!CreateDeviceObjects(s)) {
        FreeLists(s);
        MemoryManager_Free(s);
        return -1;
    }
    g_table = static_cast<GRCompiledShader**>(
        MemoryManager_Realloc(g_table, sizeof(GRCompiledShader*) * static_cast<size_t>(g_count + 1), kTag, __LINE__));
    g_table[g_count] = s;
    return g_count++;
}

GRCompiledShader* GRCompiledShader_Get(int32_t index) { return index >= 0 && index < g_count ? g_table[index] : nullptr; }
int32_t GRCompiledShader_Count() { return g_count; }

bool Shader_CreateDeviceObjects(GRShaderRecord* shader) {
    shader->compiledIndex = -1;
    shader->baseSamplerSlot = 0;
    if (shader->vertexSource && shader->fragmentSource) {
        const int32_t index = GRCompiledShader_Create(shader->vertexSource, shader->fragmentSource);
        if (index < 0) {
            // GLSL reports one log for both stages; the program is unusable as a whole.
            shader->errorText = "Vertex shader not compatible with this device";
            shader->errorStage = 0;
            return false;
        }
        shader->compiledIndex = index;
        const int32_t slot = Shader_GetSamplerSlot(shader, "ts_BaseTexture");
        shader->baseSamplerSlot = slot < 0 ? 0 : slot;
        shader->uniformMatrices = Shader_GetUniformIndex(shader, "ts_Matrices");
        shader->uniformLightsDirection = Shader_GetUniformIndex(shader, "ts_Lights_Direction");
        shader->uniformLightsPosRange = Shader_GetUniformIndex(shader, "ts_Lights_PosRange");
        shader->uniformLightsColour = Shader_GetUniformIndex(shader, "ts_Lights_Colour");
        shader->uniformAmbient = Shader_GetUniformIndex(shader, "ts_AmbientColour");
        shader->uniformLightingEnabled = Shader_GetUniformIndex(shader, "ts_LightingEnabled");
        return true;
    }
    if (shader->vertexSource) {
        shader->errorText = shader->vertexSource;
        shader->errorStage = 0;
    } else if (shader->fragmentSource) {
        shader->errorText = shader->fragmentSource;
        shader->errorStage = 1;
    }
    return false;
}

void Shader_ReleaseAllDeviceObjects() {
    for (int32_t i = 0; i < g_count; ++i) ClearDevice(g_table[i]);
}

void Shader_RecreateAllDeviceObjects() {
    for (int32_t i = 0; i < g_count; ++i) {
        GRCompiledShader* s = g_table[i];
        ClearDevice(s);
        CreateDeviceObjects(s);
    }
}

void Shader_FreeAll() {
    for (int32_t i = 0; i < g_count; ++i) {
        ClearDevice(g_table[i]);
        FreeLists(g_table[i]);
        MemoryManager_Free(g_table[i]);
    }
    MemoryManager_Free(g_table);
    g_table = nullptr;
    g_count = 0;
    g_current = nullptr;
}

int32_t Shader_GetSamplerSlot(const GRShaderRecord* shader, const char* name) {
    if (!shader || !name) return -1;
    GRCompiledShader* s = GRCompiledShader_Get(shader->compiledIndex);
    if (!s) return -1;
    for (int32_t i = 0; i < s->samplerCount; ++i) {
        const char* n = s->samplers[i].name;
        if (std::strcmp(n, name) == 0 || (std::strncmp(n, "sampler__", 9) == 0 && std::strcmp(n + 9, name) == 0)) {
            return s->samplers[i].slot;
        }
    }
    return -1;
}

int32_t Shader_GetUniformIndex(const GRShaderRecord* shader, const char* name) {
    if (!shader || !name) return -1;
    GRCompiledShader* s = GRCompiledShader_Get(shader->compiledIndex);
    if (!s) return -1;
    for (int32_t i = 0; i < s->uniformCount; ++i) {
        const char* n = s->uniforms[i].name;
        if (std::strcmp(n, name) == 0 || (n[0] == '_' && std::strcmp(n + 1, name) == 0)) return i;
    }
    return -1;
}

void Shader_ReportError(const GRShaderRecord* shader) {
    if (shader && shader->errorText) Error_Report(shader->errorText, false);
}

void GR_Shader_SetCurrent(const GRShaderRecord* shader) {
    if (shader == g_current) return;
    GR_Batch_Flush();
    g_current = shader;
    Shader_ReportError(shader);
}

const GRShaderRecord* GR_Shader_GetCurrent() { return g_current; }

int32_t GR_Shader_CurrentCompiledIndex(GRCompiledShader** shader) {
    *shader = nullptr;
    if (!g_current) return -2;
    GRCompiledShader* s = CurrentCompiled();
    if (!s || !s->program) return -1;
    *shader = s;
    return g_current->compiledIndex;
}

int32_t GR_Shader_BaseSamplerSlot() { return g_current && CurrentCompiled() ? g_current->baseSamplerSlot : 0; }

void Shader_WriteUniform(GRCompiledShader* s, int32_t index, const void* data, int32_t bytes) {
    if (!s || index < 0 || index >= s->uniformCount || bytes < 0) return;
    GRShaderUniform& u = s->uniforms[index];
    uint8_t* target = s->constants + u.offset;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (u.columns != 4 && u.arrayElements != 0 && u.rows == 1) {
        const int32_t e = 4 * u.columns;
        const int32_t n = bytes / e;
        if (n == 0) {
            g_DebugConsole->Output("Trying to set too little data for shader uniform %s...\n", u.name);
            return;
        }
        if (u.size < 16 * n + e - 16) {
            g_DebugConsole->Output("Trying to set too much data for shader uniform %s...\n", u.name);
            return;
        }
        for (int32_t k = 0; k < n; ++k) std::memcpy(target + 16 * k, source + e * k, static_cast<size_t>(e));
        // Bytes past the whole elements, never past the uniform's own storage.
        int32_t rest = bytes - n * e;
        if (16 * n + rest > u.size) rest = u.size - 16 * n;
        if (rest > 0) std::memcpy(target + 16 * n, source + n * e, static_cast<size_t>(rest));
    } else {
        const int32_t n = bytes < u.size ? bytes : u.size;
        std::memcpy(target, source, static_cast<size_t>(n));
    }
    u.dirty = true;
    s->dirty = true;
}

bool Shader_SetUniformFloats(int32_t index, int32_t count, const double values[4]) {
    if (count < 1) count = 1;
    if (count > 4) count = 4;
    float f[4] = {};
    for (int32_t i = 0; i < count; ++i) f[i] = static_cast<float>(values[i]);
    return Write(index, f, 4 * count);
}

bool Shader_SetUniformInts(int32_t index, int32_t count, const double values[4]) {
    if (count < 1) count = 1;
    if (count > 4) count = 4;
    int32_t v[4] = {};
    for (int32_t i = 0; i < count; ++i) v[i] = Number_SaturateToInt32(std::trunc(values[i]));
    return Write(index, v, 4 * count);
}

bool Shader_SetUniformIntsBuiltin(int32_t index, int32_t count, const double values[4]) {
    return Shader_SetUniformInts(index, count, values);
}

bool Shader_SetUniformFloatArray(int32_t index, int32_t count, const float* values) {
    return count >= 0 && Write(index, values, 4 * count);
}

bool Shader_SetUniformIntArray(int32_t index, int32_t count, const int32_t* values) {
    return count >= 0 && Write(index, values, 4 * count);
}

bool Shader_SetUniformMatrices(int32_t index, int32_t count, const float* matrices) {
    // GLSL reads the engine's row-major matrices as their transposes, which is what its
    // "M * v" form needs: stored as given.
    return count >= 0 && count <= 0x1000000 && Write(index, matrices, 64 * count);
}

void GRCompiledShader_ApplyConstantBuffers(GRCompiledShader* s) {
    if (!s || !s->dirty || !g_GPU) return;
    for (int32_t i = 0; i < s->uniformCount; ++i) {
        GRShaderUniform& u = s->uniforms[i];
        if (!u.dirty) continue;
        u.dirty = false;
        const uint8_t* base = s->constants + u.offset;
        const int32_t elements = u.arrayElements > 0 ? u.arrayElements : 1;
        if (u.kind != GPU_UNIFORM_MATRIX && u.columns != 4 && u.arrayElements > 0) {
            // Elements sit on 16-byte steps in the copy; the device takes them packed.
            uint8_t packed[4096];
            const int32_t e = 4 * u.columns;
            const int32_t n = elements * e <= static_cast<int32_t>(sizeof packed) ? elements : sizeof packed / e;
            for (int32_t k = 0; k < n; ++k) std::memcpy(packed + e * k, base + 16 * k, static_cast<size_t>(e));
            g_GPU->SetUniform(s->program, i, packed, n);
        } else {
            g_GPU->SetUniform(s->program, i, base, elements);
        }
    }
    s->dirty = false;
}

GPUHandle GRCompiledShader_GetInputLayout(GRCompiledShader* s, int32_t layout) {
    return GR_InputLayout_Get(layout, &s->layouts, s->program);
}
