// Script shaders: programs made from the GLSL sources of the data file's shader records,
// their uniforms with CPU copies written by the setters and uploaded before a draw, and the
// input layouts that pair their inputs with vertex layouts.
#pragma once

#include <cstdint>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Host/GPU/GPUDevice.h"

struct GRShaderUniform {
    char name[64];
    int32_t offset;  // in the CPU copy
    int32_t size;    // bytes, with array elements on 16-byte steps
    int32_t classCode;  // 5 for matrices
    int32_t columns, rows, arrayElements;
    GPUUniformKind kind;
    bool dirty;
};

struct GRCompiledShader {
    GPUHandle program;
    const char* vertexSource;  // kept to re-make the program after device loss
    const char* fragmentSource;
    int32_t uniformCount;
    GRShaderUniform* uniforms;
    uint8_t* constants;  // the CPU copy of every uniform
    int32_t constantsSize;
    bool dirty;
    int32_t samplerCount;
    GPUProgramSampler samplers[8];
    int32_t inputCount;
    GPUProgramInput inputs[16];
    GRInputLayoutCache layouts;
};

// The fields of a shader resource this part reads and writes.
struct GRShaderRecord {
    const char* vertexSource;    // or the vertex stage's error text when only it is present
    const char* fragmentSource;  // likewise for the fragment stage
    int32_t type;
    const char* errorText;       // null, or a static text / one of the sources
    int32_t errorStage;          // 0 vertex, 1 fragment
    int32_t compiledIndex;       // -1 unusable
    int32_t baseSamplerSlot;
    int32_t uniformMatrices, uniformLightsDirection, uniformLightsPosRange, uniformLightsColour, uniformAmbient,
        uniformLightingEnabled;
};

bool Shader_CreateDeviceObjects(GRShaderRecord* shader);
int32_t GRCompiledShader_Create(const char* vertexSource, const char* fragmentSource);
GRCompiledShader* GRCompiledShader_Get(int32_t index);
int32_t GRCompiledShader_Count();
void Shader_ReleaseAllDeviceObjects();
void Shader_RecreateAllDeviceObjects();
void Shader_FreeAll();
int32_t Shader_GetSamplerSlot(const GRShaderRecord* shader, const char* name);
int32_t Shader_GetUniformIndex(const GRShaderRecord* shader, const char* name);
void Shader_ReportError(const GRShaderRecord* shader);

// The current shader: null for the built-in programs. Setting one flushes the batch.
void GR_Shader_SetCurrent(const GRShaderRecord* shader);
const GRShaderRecord* GR_Shader_GetCurrent();
// -2 no script shader, -1 one that cannot draw, else its compiled index (shader out).
int32_t GR_Shader_CurrentCompiledIndex(GRCompiledShader** shader);
int32_t GR_Shader_BaseSamplerSlot();

bool Shader_SetUniformFloats(int32_t index, int32_t count, const double values[4]);
bool Shader_SetUniformInts(int32_t index, int32_t count, const double values[4]);
bool Shader_SetUniformIntsBuiltin(int32_t index, int32_t count, const double values[4]);
bool Shader_SetUniformFloatArray(int32_t index, int32_t count, const float* values);
bool Shader_SetUniformIntArray(int32_t index, int32_t count, const int32_t* values);
bool Shader_SetUniformMatrices(int32_t index, int32_t count, const float* matrices);
// The raw write with the packing and size rules.
void Shader_WriteUniform(GRCompiledShader* shader, int32_t index, const void* data, int32_t bytes);

void GRCompiledShader_ApplyConstantBuffers(GRCompiledShader* shader);
GPUHandle GRCompiledShader_GetInputLayout(GRCompiledShader* shader, int32_t layout);
