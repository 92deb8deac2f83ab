// The graphics device the engine's drawing code talks to. Two back ends sit behind it: an
// OpenGL 3.3 core device on the game window, and a recording device for headless runs and
// tests. The engine keeps its own conventions (row-vector matrices, clip z in 0..1, top-left
// origins, image rows top first); the back ends convert.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;

// Handles are non-zero; 0 is "none".
using GPUHandle = uint32_t;

enum GPUTopology : int32_t {
    GPU_TOPOLOGY_POINTS = 1,
    GPU_TOPOLOGY_LINES = 2,
    GPU_TOPOLOGY_LINE_STRIP = 3,
    GPU_TOPOLOGY_TRIANGLES = 4,
    GPU_TOPOLOGY_TRIANGLE_STRIP = 5,
};

enum GPUPixelFormat : int32_t {
    GPU_FORMAT_UNKNOWN = 0,
    GPU_FORMAT_RGBA8 = 1,   // bytes R, G, B, A
    GPU_FORMAT_R16F = 2,
    GPU_FORMAT_R32F = 3,
    GPU_FORMAT_RGB565 = 4,
};

struct GPUTextureDesc {
    int32_t width = 0;
    int32_t height = 0;
    GPUPixelFormat format = GPU_FORMAT_RGBA8;
    int32_t mipLevels = 1;
    bool renderTarget = false;
    bool depthStencil = false;  // render targets: a 24-bit depth, 8-bit stencil buffer beside it
    int32_t samples = 0;        // render targets: multisample count, 0 none
};

// Fixed-function state, already translated to the device's numbering (the engine's blend
// factor, comparison and stencil-operation numbers, which are also the device's).
struct GPUBlendDesc {
    bool enable = false;
    int32_t src = 2, dest = 1, srcAlpha = 2, destAlpha = 1;
    uint32_t writeMask = 0xF;  // 1 red, 2 green, 4 blue, 8 alpha
};
struct GPUDepthStencilDesc {
    bool depthEnable = false;
    bool depthWrite = true;
    int32_t depthFunc = 8;
    bool stencilEnable = false;
    uint8_t readMask = 0xFF, writeMask = 0xFF;
    int32_t stencilFail = 1, stencilDepthFail = 1, stencilPass = 1, stencilFunc = 8;
    int32_t stencilRef = 0;
};
struct GPURasterDesc {
    bool wireframe = false;
    int32_t cull = 0;  // 0 none, 1 front, 2 back; clockwise triangles are front faces
};
struct GPUSamplerDesc {
    bool magLinear = true, minLinear = true, mipLinear = false, anisotropic = false;
    bool clampU = false, clampV = false;
    float minLod = 0, maxLod = 3.402823e38f, lodBias = 0;
    int32_t maxAnisotropy = 1;
};

// The engine constant blocks of the built-in programs.
enum GPUConstantSlot : int32_t {
    GPU_CONSTANTS_MATRICES = 0,  // 192 bytes: world, world x view, world x view x projection
    GPU_CONSTANTS_FOG = 1,       // 16 bytes: lighting on, fog on, fog start, 1 / fog range
    GPU_CONSTANTS_LIGHTS = 2,    // 528 bytes: ambient, 8 directional, 8 point lights
    GPU_CONSTANTS_PIXEL = 3,     // 32 bytes: fog on, fog colour, alpha test on, alpha reference
    GPU_CONSTANT_SLOTS = 4,
};

enum GPUBuiltinProgram : int32_t {
    GPU_PROGRAM_UNLIT = 0,
    GPU_PROGRAM_LIT = 1,
    GPU_PROGRAM_COLOUR = 2,
    GPU_PROGRAM_TEXTURED = 3,
    GPU_BUILTIN_PROGRAMS = 4,
};

// Usage codes of vertex elements and program inputs: 1 position, 2 colour, 3 normal,
// 4 texture coordinate, 5 blend weight, ... 12 fog.
struct GPUInputElement {
    int32_t usage;
    int32_t semanticIndex;
    int32_t type;    // 1..4 floats, 5 four bytes normalised, 6 four bytes as integers
    int32_t offset;  // bytes from the start of the vertex
};

// What a program takes and offers, read back from the compiled program.
enum GPUUniformKind : int32_t { GPU_UNIFORM_FLOAT = 0, GPU_UNIFORM_INT = 1, GPU_UNIFORM_MATRIX = 2 };
struct GPUProgramInput {
    int32_t usage;
    int32_t semanticIndex;
};
struct GPUProgramUniform {
    char name[64];
    GPUUniformKind kind;
    int32_t columns;        // 1..4 (4 for matrices)
    int32_t rows;           // 1, or 4 for matrices
    int32_t arrayElements;  // 0 when not an array
};
struct GPUProgramSampler {
    char name[64];
    int32_t slot;  // texture stage
};
struct GPUProgramInfo {
    int32_t inputCount = 0;
    GPUProgramInput inputs[16] = {};
    int32_t uniformCount = 0;
    GPUProgramUniform* uniforms = nullptr;  // owned by the device, valid while the program lives
    int32_t samplerCount = 0;
    GPUProgramSampler samplers[8] = {};
};

class IGPUDevice {
public:
    virtual ~IGPUDevice() = default;

    virtual const char* Name() const = 0;
    // True when draws really rasterise (read-backs show drawn pixels).
    virtual bool Rasterises() const = 0;
    virtual int32_t MaxTextureSize() const = 0;
    // Bit n set when n-sample render targets are offered (n = 2, 4, 8, 16).
    virtual uint32_t MultisampleMask() const = 0;

    // The back buffer follows the window; the device only learns its size.
    virtual void ResizeBackBuffer(int32_t width, int32_t height) = 0;
    // Asks for a swap interval; false when the display refused it.
    virtual bool SetSwapInterval(int32_t interval) = 0;
    // Copies a texture onto the whole back buffer (no blending), then shows it.
    virtual void ComposeToBackBuffer(GPUHandle texture) = 0;
    virtual void Present() = 0;
    // Blocks until the display's next vertical blank; false when this display offers no such
    // wait (frame pacing then falls back to sleeping).
    virtual bool WaitForVerticalBlank() = 0;
    // The display the window is on and its refresh rate in Hz; false when unknown.
    virtual bool DisplayInfo(int32_t* display, int32_t* refreshHz) = 0;

    // levels[i] holds mip level i, rows top first, tightly packed; null levels (or a null
    // array) leave the contents zero.
    virtual GPUHandle CreateTexture(const GPUTextureDesc& desc, const void* const* levels) = 0;
    virtual void DestroyTexture(GPUHandle texture) = 0;
    virtual void UpdateTexture(GPUHandle texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                               const void* pixels, int32_t rowPitch) = 0;
    // Multisample targets: copies what was drawn into the sampled texture.
    virtual void ResolveTexture(GPUHandle texture) = 0;
    // RGBA8 rows top first into out (w * 4 bytes a row). texture 0 reads the back buffer.
    virtual bool ReadPixels(GPUHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, void* out) = 0;

    // All colour handles 0 and depth 0: the back buffer. depthSource is a render target whose
    // depth buffer is used.
    virtual void SetRenderTargets(const GPUHandle colour[4], GPUHandle depthSource) = 0;
    virtual void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // flags: 1 colour, 2 depth, 4 stencil. rgba in 0..1.
    virtual void Clear(uint32_t flags, const float rgba[4], float depth, int32_t stencil) = 0;

    virtual void BindTexture(int32_t stage, GPUHandle texture) = 0;
    virtual void SetBlend(const GPUBlendDesc& desc) = 0;
    virtual void SetDepthStencil(const GPUDepthStencilDesc& desc) = 0;
    virtual void SetRaster(const GPURasterDesc& desc) = 0;
    virtual void SetSampler(int32_t stage, const GPUSamplerDesc& desc) = 0;
    // Engine constants of the built-in programs (and the engine uniforms of script programs).
    virtual void SetEngineConstants(GPUConstantSlot slot, const void* data, size_t bytes) = 0;

    virtual GPUHandle CreateVertexBuffer(size_t bytes, bool dynamic) = 0;
    virtual void DestroyVertexBuffer(GPUHandle buffer) = 0;
    // discard: earlier contents may be dropped (nothing drawn from them is pending).
    virtual void WriteVertexBuffer(GPUHandle buffer, size_t offset, const void* data, size_t bytes, bool discard) = 0;

    // Programs. The built-ins exist for the device's life. Script programs come from GLSL 3.30
    // sources; on failure 0 and the log in error (which may be null).
    virtual GPUHandle BuiltinProgram(GPUBuiltinProgram which) = 0;
    virtual GPUHandle CreateProgram(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info,
                                    char* error, size_t errorSize) = 0;
    virtual void DestroyProgram(GPUHandle program) = 0;
    virtual const GPUProgramInfo* ProgramInfo(GPUHandle program) = 0;
    // Writes a script uniform (index into the program's uniform list): count values of its
    // kind, already laid out element after element (matrices 16 floats each).
    virtual void SetUniform(GPUHandle program, int32_t uniform, const void* data, int32_t count) = 0;

    // An input layout pairs a program's inputs with vertex elements; 0 when an input has no
    // element.
    virtual GPUHandle CreateInputLayout(GPUHandle program, const GPUInputElement* elements, int32_t count,
                                        int32_t stride) = 0;
    virtual void DestroyInputLayout(GPUHandle layout) = 0;

    virtual void Draw(GPUTopology topology, GPUHandle program, GPUHandle layout, GPUHandle buffer, size_t byteOffset,
                      int32_t vertexCount) = 0;
};

// Which device start-up makes.
enum class GPUDeviceKind { Recording, OpenGL };

// The choice: the recording device when headless, when there is no window, or when the
// environment variable WENDLARK_GPU is "recording"; otherwise OpenGL.
GPUDeviceKind GPUDevice_Choose(bool headless, bool haveWindow);

// The devices. OpenGL on a window made for it; null (and a reason in error) when no context
// could be made. The offscreen variant makes its own hidden window (tests wanting real pixels).
IGPUDevice* GPUDevice_CreateRecording();
IGPUDevice* GPUDevice_CreateOpenGL(SDL_Window* window, char* error, size_t errorSize);
IGPUDevice* GPUDevice_CreateOpenGLOffscreen(int32_t width, int32_t height, char* error, size_t errorSize);
void GPUDevice_Destroy(IGPUDevice* device);
