// The OpenGL 3.3 core device. Texture rows are stored top first (as uploaded), so sampling
// needs no change; while drawing into a texture clip y is mirrored so that the top of the
// view lands in row 0, and front faces turn with it. The window's back buffer is bottom-up:
// viewports and read-backs of it are converted.
#include <SDL.h>
#include <GL/gl.h>
#include <GL/glcorearb.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Host/GPU/GPUDeviceCommon.h"
#include "engine/Host/GPU/OpenGL/GLPrograms.h"

namespace {

constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;
constexpr GLuint kLocPosition = 0, kLocColour = 1, kLocTexcoord = 2, kLocNormal = 3;

constexpr GPUProgramInput kBuiltinInputs[GPU_BUILTIN_PROGRAMS][4] = {
    {{1, 0}, {3, 0}, {2, 0}, {4, 0}},
    {{1, 0}, {3, 0}, {2, 0}, {4, 0}},
    {{1, 0}, {2, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {2, 0}, {4, 0}, {0, 0}},
};
constexpr int32_t kBuiltinInputCount[GPU_BUILTIN_PROGRAMS] = {4, 4, 2, 3};

GLenum BlendFactor(int32_t f) {
    switch (f) {
        case 2: return GL_ONE;
        case 3: return GL_SRC_COLOR;
        case 4: return GL_ONE_MINUS_SRC_COLOR;
        case 5: return GL_SRC_ALPHA;
        case 6: return GL_ONE_MINUS_SRC_ALPHA;
        case 7: return GL_DST_ALPHA;
        case 8: return GL_ONE_MINUS_DST_ALPHA;
        case 9: return GL_DST_COLOR;
        case 10: return GL_ONE_MINUS_DST_COLOR;
        case 11: return GL_SRC_ALPHA_SATURATE;
        case 14: return GL_CONSTANT_COLOR;
        case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ZERO;
    }
}

GLenum Comparison(int32_t f) {
    switch (f) {
        case 1: return GL_NEVER;
        case 2: return GL_LESS;
        case 3: return GL_EQUAL;
        case 4: return GL_LEQUAL;
        case 5: return GL_GREATER;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum StencilOp(int32_t op) {
    switch (op) {
        case 2: return GL_ZERO;
        case 3: return GL_REPLACE;
        case 4: return GL_INCR;
        case 5: return GL_DECR;
        case 6: return GL_INVERT;
        case 7: return GL_INCR_WRAP;
        case 8: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

struct FormatInfo {
    GLint internal;
    GLenum format, type;
};
bool Format(GPUPixelFormat f, FormatInfo* out) {
    switch (f) {
        case GPU_FORMAT_RGBA8: *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case GPU_FORMAT_R16F: *out = {GL_R16F, GL_RED, GL_HALF_FLOAT}; return true;
        case GPU_FORMAT_R32F: *out = {GL_R32F, GL_RED, GL_FLOAT}; return true;
        case GPU_FORMAT_RGB565: *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        default: return false;
    }
}

GLuint Compile(GLenum stage, const char* source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof text - 1, nullptr, text);
        *log += text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

class GLDevice final : public IGPUDevice {
public:
    GLDevice(SDL_Window* window, SDL_GLContext context, bool ownsWindow)
        : m_window(window), m_context(context), m_ownsWindow(ownsWindow) {}
    ~GLDevice() override;
    bool Init(char* error, size_t errorSize);

    const char* Name() const override { return "opengl"; }
    bool Rasterises() const override { return true; }
    int32_t MaxTextureSize() const override { return m_maxTexture; }
    uint32_t MultisampleMask() const override { return m_multisampleMask; }
    void ResizeBackBuffer(int32_t width, int32_t height) override;
    bool SetSwapInterval(int32_t interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void ComposeToBackBuffer(GPUHandle texture) override;
    void Present() override { SDL_GL_SwapWindow(m_window); }
    // Core OpenGL can only wait for a blank through a swap.
    bool WaitForVerticalBlank() override { return false; }
    bool DisplayInfo(int32_t* display, int32_t* refreshHz) override {
        const int index = SDL_GetWindowDisplayIndex(m_window);
        SDL_DisplayMode mode;
        if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return false;
        *display = index;
        *refreshHz = mode.refresh_rate;
        return true;
    }
    GPUHandle CreateTexture(const GPUTextureDesc& desc, const void* const* levels) override;
    void DestroyTexture(GPUHandle texture) override;
    void UpdateTexture(GPUHandle texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                       int32_t rowPitch) override;
    void ResolveTexture(GPUHandle texture) override;
    bool ReadPixels(GPUHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, void* out) override;
    void SetRenderTargets(const GPUHandle colour[4], GPUHandle depthSource) override;
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void Clear(uint32_t flags, const float rgba[4], float depth, int32_t stencil) override;
    void BindTexture(int32_t stage, GPUHandle texture) override;
    void SetBlend(const GPUBlendDesc& desc) override;
    void SetDepthStencil(const GPUDepthStencilDesc& desc) override;
    void SetRaster(const GPURasterDesc& desc) override;
    void SetSampler(int32_t stage, const GPUSamplerDesc& desc) override;
    void SetEngineConstants(GPUConstantSlot slot, const void* data, size_t bytes) override;
    GPUHandle CreateVertexBuffer(size_t bytes, bool dynamic) override;
    void DestroyVertexBuffer(GPUHandle buffer) override;
    void WriteVertexBuffer(GPUHandle buffer, size_t offset, const void* data, size_t bytes, bool discard) override;
    GPUHandle BuiltinProgram(GPUBuiltinProgram which) override;
    GPUHandle CreateProgram(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info, char* error,
                            size_t errorSize) override;
    void DestroyProgram(GPUHandle program) override;
    const GPUProgramInfo* ProgramInfo(GPUHandle program) override;
    void SetUniform(GPUHandle program, int32_t uniform, const void* data, int32_t count) override;
    GPUHandle CreateInputLayout(GPUHandle program, const GPUInputElement* elements, int32_t count,
                                int32_t stride) override;
    void DestroyInputLayout(GPUHandle layout) override;
    void Draw(GPUTopology topology, GPUHandle program, GPUHandle layout, GPUHandle buffer, size_t byteOffset,
              int32_t vertexCount) override;

private:
    struct Texture {
        GPUTextureDesc desc;
        GLuint texture = 0;
        GLuint depth = 0;        // depth-stencil renderbuffer of a render target
        GLuint multisample = 0;  // multisample colour renderbuffer drawn into instead of the texture
    };
    struct Program {
        GLuint program = 0;
        bool builtin = false;
        GPUProgramInfo info;
        std::vector<GLint> uniformLocations;
        GLint inputLocations[16] = {};
        GLint matrixCount = 3;
        GLint scriptLightDirection = -1, scriptLightPosRange = -1, scriptLightColour = -1;
        GLint flipY = -1, matrices = -1, fog = -1, ambient = -1, dirLights = -1, pointLights = -1, pixelFog = -1,
              alphaTest = -1, lightingEnabled = -1;
        uint32_t seen[GPU_CONSTANT_SLOTS] = {};
        float flipSeen = 0;
    };
    struct Attribute {
        GLint location;
        GLint components;
        GLenum type;
        GLboolean normalised;
        int32_t offset;
    };
    struct Layout {
        int32_t stride;
        std::vector<Attribute> attributes;
    };

    Texture* FindTexture(GPUHandle t) {
        auto it = m_textures.find(t);
        return it == m_textures.end() ? nullptr : &it->second;
    }
    Program* FindProgram(GPUHandle p) {
        auto it = m_programs.find(p);
        return it == m_programs.end() ? nullptr : &it->second;
    }
    GPUHandle LinkProgram(const char* vertex, const char* fragment, bool builtin, std::string* log);
    void ApplyViewport();
    void ApplyFrontFace();
    void UploadConstants(Program& p);
    bool OnBackBuffer() const { return !m_targets[0] && !m_targets[1] && !m_targets[2] && !m_targets[3] && !m_depthSource; }

    SDL_Window* m_window;
    SDL_GLContext m_context;
    bool m_ownsWindow;
    GLuint m_vao = 0, m_targetFbo = 0, m_readFbo = 0;
    GLuint m_samplers[8] = {};
    GLint m_maxTexture = 2048;
    uint32_t m_multisampleMask = 0;
    GPUHandle m_next = 1;
    std::map<GPUHandle, Texture> m_textures;
    std::map<GPUHandle, GLuint> m_buffers;
    std::map<GPUHandle, Program> m_programs;
    std::map<GPUHandle, Layout> m_layouts;
    GPUHandle m_builtin[GPU_BUILTIN_PROGRAMS] = {};
    int32_t m_backWidth = 1, m_backHeight = 1;
    GPUHandle m_targets[4] = {};
    GPUHandle m_depthSource = 0;
    int32_t m_viewport[4] = {0, 0, 1, 1};
    int32_t m_scissor[4] = {0, 0, 1, 1};
    GPURasterDesc m_raster;
    std::vector<uint8_t> m_constants[GPU_CONSTANT_SLOTS];
    uint32_t m_constantVersion[GPU_CONSTANT_SLOTS] = {1, 1, 1, 1};
};

GLDevice::~GLDevice() {
    // The context is normally still current; the window is only touched when it is not.
    if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, m_context);
    for (auto& [h, t] : m_textures) {
        glDeleteTextures(1, &t.texture);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        if (t.multisample) glDeleteRenderbuffers(1, &t.multisample);
    }
    for (auto& [h, b] : m_buffers) glDeleteBuffers(1, &b);
    for (auto& [h, p] : m_programs) {
        glDeleteProgram(p.program);
        delete[] p.info.uniforms;
    }
    glDeleteSamplers(8, m_samplers);
    glDeleteFramebuffers(1, &m_targetFbo);
    glDeleteFramebuffers(1, &m_readFbo);
    glDeleteVertexArrays(1, &m_vao);
    SDL_GL_DeleteContext(m_context);
    if (m_ownsWindow) {
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GLDevice::Init(char* error, size_t errorSize) {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        std::snprintf(error, errorSize, "OpenGL %d.%d is older than 3.3", major, minor);
        return false;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
    if (m_maxTexture > 16384) m_maxTexture = 16384;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    for (uint32_t n = 2; n <= 16; n *= 2) {
        if (static_cast<GLint>(n) <= maxSamples) m_multisampleMask |= 1u << n;
    }
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenFramebuffers(1, &m_targetFbo);
    glGenFramebuffers(1, &m_readFbo);
    glGenSamplers(8, m_samplers);
    for (int32_t s = 0; s < 8; ++s) {
        glBindSampler(static_cast<GLuint>(s), m_samplers[s]);
        SetSampler(s, GPUSamplerDesc{});
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_SCISSOR_TEST);
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    ResizeBackBuffer(w, h);
    for (int32_t p = 0; p < GPU_BUILTIN_PROGRAMS; ++p) {
        std::string log;
        m_builtin[p] = LinkProgram(GLPrograms_VertexSource(static_cast<GPUBuiltinProgram>(p)),
                                   GLPrograms_FragmentSource(static_cast<GPUBuiltinProgram>(p)), true, &log);
        if (!m_builtin[p]) {
            std::snprintf(error, errorSize, "built-in program %d: %s", p, log.c_str());
            return false;
        }
        Program& program = m_programs[m_builtin[p]];
        program.info.inputCount = kBuiltinInputCount[p];
        for (int32_t i = 0; i < kBuiltinInputCount[p]; ++i) program.info.inputs[i] = kBuiltinInputs[p][i];
    }
    SetRaster(GPURasterDesc{});
    SetBlend(GPUBlendDesc{});
    SetDepthStencil(GPUDepthStencilDesc{});
    return true;
}

GPUHandle GLDevice::LinkProgram(const char* vertex, const char* fragment, bool builtin, std::string* log) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (builtin) {
        glBindAttribLocation(program, kLocPosition, "in_POSITION");
        glBindAttribLocation(program, kLocColour, "in_COLOR");
        glBindAttribLocation(program, kLocTexcoord, "in_TEXCOORD");
        glBindAttribLocation(program, kLocNormal, "in_NORMAL");
    }
    glBindFragDataLocation(program, 0, "o_Colour");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program, sizeof text - 1, nullptr, text);
        *log += text;
        glDeleteProgram(program);
        return 0;
    }
    Program p;
    p.program = program;
    p.builtin = builtin;
    glUseProgram(program);
    p.flipY = glGetUniformLocation(program, "tsl_FlipY");
    if (builtin) {
        p.matrices = glGetUniformLocation(program, "u_Matrices");
        p.fog = glGetUniformLocation(program, "u_Fog");
        p.ambient = glGetUniformLocation(program, "u_Ambient");
        p.dirLights = glGetUniformLocation(program, "u_DirLights");
        p.pointLights = glGetUniformLocation(program, "u_PointLights");
        p.pixelFog = glGetUniformLocation(program, "u_PixelFog");
        p.alphaTest = glGetUniformLocation(program, "u_AlphaTest");
        GLint sampler = glGetUniformLocation(program, "ts_BaseTexture");
        if (sampler >= 0) glUniform1i(sampler, 0);
        p.info.samplerCount = sampler >= 0 ? 1 : 0;
        std::strcpy(p.info.samplers[0].name, "ts_BaseTexture");
    } else {
        p.matrices = glGetUniformLocation(program, "ts_Matrices");
        p.lightingEnabled = glGetUniformLocation(program, "ts_LightingEnabled");
        p.ambient = glGetUniformLocation(program, "ts_AmbientColour");
        p.scriptLightDirection = glGetUniformLocation(program, "ts_Lights_Direction");
        p.scriptLightPosRange = glGetUniformLocation(program, "ts_Lights_PosRange");
        p.scriptLightColour = glGetUniformLocation(program, "ts_Lights_Colour");
        // Inputs.
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count && p.info.inputCount < 16; ++i) {
            char name[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
            if (std::strncmp(name, "gl_", 3) == 0) continue;
            p.inputLocations[p.info.inputCount] = glGetAttribLocation(program, name);
            p.info.inputs[p.info.inputCount++] = GPU_InputFromName(name);
        }
        // Uniforms and samplers, in the order the program reports them.
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        std::vector<GPUProgramUniform> uniforms;
        for (GLint i = 0; i < count; ++i) {
            char name[128] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
            const GLint location = glGetUniformLocation(program, name);
            if (char* bracket = std::strchr(name, '[')) *bracket = '\0';
            if (std::strcmp(name, "ts_Matrices") == 0 && type == GL_FLOAT_MAT4) p.matrixCount = size < 3 ? size : 3;
            if (std::strncmp(name, "gl_", 3) == 0 || std::strcmp(name, "tsl_FlipY") == 0) continue;
            if (type == GL_SAMPLER_2D) {
                if (p.info.samplerCount < 8) {
                    GPUProgramSampler& s = p.info.samplers[p.info.samplerCount];
                    std::snprintf(s.name, sizeof s.name, "%.63s", name);
                    s.slot = p.info.samplerCount++;
                    glUniform1i(location, s.slot);
                }
                continue;
            }
            GPUProgramUniform u{};
            std::snprintf(u.name, sizeof u.name, "%.63s", name);
            u.rows = 1;
            switch (type) {
                case GL_FLOAT: u.kind = GPU_UNIFORM_FLOAT; u.columns = 1; break;
                case GL_FLOAT_VEC2: u.kind = GPU_UNIFORM_FLOAT; u.columns = 2; break;
                case GL_FLOAT_VEC3: u.kind = GPU_UNIFORM_FLOAT; u.columns = 3; break;
                case GL_FLOAT_VEC4: u.kind = GPU_UNIFORM_FLOAT; u.columns = 4; break;
                case GL_INT: case GL_BOOL: u.kind = GPU_UNIFORM_INT; u.columns = 1; break;
                case GL_INT_VEC2: case GL_BOOL_VEC2: u.kind = GPU_UNIFORM_INT; u.columns = 2; break;
                case GL_INT_VEC3: case GL_BOOL_VEC3: u.kind = GPU_UNIFORM_INT; u.columns = 3; break;
                case GL_INT_VEC4: case GL_BOOL_VEC4: u.kind = GPU_UNIFORM_INT; u.columns = 4; break;
                case GL_FLOAT_MAT4: u.kind = GPU_UNIFORM_MATRIX; u.columns = 4; u.rows = 4; break;
                default: continue;  // kinds scripts cannot set
            }
            u.arrayElements = size > 1 ? size : 0;
            uniforms.push_back(u);
            p.uniformLocations.push_back(location);
        }
        p.info.uniformCount = static_cast<int32_t>(uniforms.size());
        p.info.uniforms = new GPUProgramUniform[uniforms.size() + 1];
        for (size_t i = 0; i < uniforms.size(); ++i) p.info.uniforms[i] = uniforms[i];
    }
    m_programs[m_next] = std::move(p);
    return m_next++;
}

void GLDevice::ResizeBackBuffer(int32_t width, int32_t height) {
    m_backWidth = width > 0 ? width : 1;
    m_backHeight = height > 0 ? height : 1;
    ApplyViewport();
}

void GLDevice::ApplyViewport() {
    const bool back = OnBackBuffer();
    const int32_t* v = m_viewport;
    const int32_t* s = m_scissor;
    if (back) {
        glViewport(v[0], m_backHeight - v[1] - v[3], v[2], v[3]);
        glScissor(s[0], m_backHeight - s[1] - s[3], s[2] > 0 ? s[2] : 0, s[3] > 0 ? s[3] : 0);
    } else {
        glViewport(v[0], v[1], v[2], v[3]);
        glScissor(s[0], s[1], s[2] > 0 ? s[2] : 0, s[3] > 0 ? s[3] : 0);
    }
}

void GLDevice::ApplyFrontFace() {
    // Mirroring y for texture targets reverses the winding on screen.
    glFrontFace(OnBackBuffer() ? GL_CW : GL_CCW);
}

void GLDevice::ResolveTexture(GPUHandle texture) {
    Texture* t = FindTexture(texture);
    if (!t || !t->multisample) return;
    // Multisample content is averaged into the texture through two scratch framebuffers.
    GLuint read = 0;
    glGenFramebuffers(1, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->multisample);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_readFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, t->desc.width, t->desc.height, 0, 0, t->desc.width, t->desc.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &read);
    SetRenderTargets(m_targets, m_depthSource);
}

void GLDevice::ComposeToBackBuffer(GPUHandle texture) {
    Texture* t = FindTexture(texture);
    if (!t) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // The texture's row 0 is the top: it goes to the back buffer's highest row.
    glBlitFramebuffer(0, 0, t->desc.width, t->desc.height, 0, m_backHeight, m_backWidth, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    SetRenderTargets(m_targets, m_depthSource);
}

GPUHandle GLDevice::CreateTexture(const GPUTextureDesc& desc, const void* const* levels) {
    FormatInfo f;
    if (!Format(desc.format, &f) || desc.width <= 0 || desc.height <= 0 || desc.width > m_maxTexture ||
        desc.height > m_maxTexture) {
        return 0;
    }
    Texture t;
    t.desc = desc;
    glGenTextures(1, &t.texture);
    // Uploads go through a unit no stage uses, so the stages keep what they have bound.
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    const int32_t mips = desc.mipLevels < 1 ? 1 : desc.mipLevels;
    int32_t w = desc.width, h = desc.height;
    for (int32_t level = 0; level < mips; ++level) {
        const void* data = levels ? levels[level] : nullptr;
        glTexImage2D(GL_TEXTURE_2D, level, f.internal, w, h, 0, f.format, f.type, data);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mips - 1);
    if (!levels) {
        // Render targets and empty textures start cleared, as on the engine's other devices.
        std::vector<uint8_t> zero(static_cast<size_t>(desc.width) * desc.height * 4, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, desc.width, desc.height, f.format, f.type, zero.data());
    }
    const GLsizei samples = desc.renderTarget && (m_multisampleMask & (1u << desc.samples)) ? desc.samples : 0;
    if (samples > 0) {
        glGenRenderbuffers(1, &t.multisample);
        glBindRenderbuffer(GL_RENDERBUFFER, t.multisample);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, f.internal, desc.width, desc.height);
    }
    if (desc.renderTarget && desc.depthStencil) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, desc.width, desc.height);
    }
    glActiveTexture(GL_TEXTURE0);
    m_textures[m_next] = t;
    return m_next++;
}

void GLDevice::DestroyTexture(GPUHandle texture) {
    Texture* t = FindTexture(texture);
    if (!t) return;
    glDeleteTextures(1, &t->texture);
    if (t->depth) glDeleteRenderbuffers(1, &t->depth);
    if (t->multisample) glDeleteRenderbuffers(1, &t->multisample);
    m_textures.erase(texture);
    bool retarget = m_depthSource == texture;
    for (GPUHandle& c : m_targets) {
        if (c == texture) {
            c = 0;
            retarget = true;
        }
    }
    if (m_depthSource == texture) m_depthSource = 0;
    if (retarget) SetRenderTargets(m_targets, m_depthSource);
}

void GLDevice::UpdateTexture(GPUHandle texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                             const void* pixels, int32_t rowPitch) {
    Texture* t = FindTexture(texture);
    FormatInfo f;
    if (!t || !pixels || !Format(t->desc.format, &f) || w <= 0 || h <= 0) return;
    const int32_t bpp = GPU_BytesPerPixel(t->desc.format);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch / bpp);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, f.format, f.type, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glActiveTexture(GL_TEXTURE0);
}

bool GLDevice::ReadPixels(GPUHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, void* out) {
    if (w <= 0 || h <= 0 || x < 0 || y < 0) return false;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    if (!texture) {
        if (x + w > m_backWidth || y + h > m_backHeight) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(x, m_backHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
        // Bottom-up rows to top first.
        std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
        for (int32_t i = 0; i < h / 2; ++i) {
            uint8_t* a = bytes + static_cast<size_t>(i) * w * 4;
            uint8_t* b = bytes + static_cast<size_t>(h - 1 - i) * w * 4;
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
        return true;
    }
    Texture* t = FindTexture(texture);
    if (!t || t->desc.format != GPU_FORMAT_RGBA8 || x + w > t->desc.width || y + h > t->desc.height) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return true;
}

void GLDevice::SetRenderTargets(const GPUHandle colour[4], GPUHandle depthSource) {
    GPUHandle wanted[4] = {colour[0], colour[1], colour[2], colour[3]};
    for (int32_t i = 0; i < 4; ++i) m_targets[i] = FindTexture(wanted[i]) ? wanted[i] : 0;
    m_depthSource = FindTexture(depthSource) ? depthSource : 0;
    if (OnBackBuffer()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
        GLenum buffers[4];
        for (int32_t i = 0; i < 4; ++i) {
            Texture* t = FindTexture(m_targets[i]);
            const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
            if (t && t->multisample) {
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, t->multisample);
            } else {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
                glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, t ? t->texture : 0, 0);
            }
            buffers[i] = t ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
        }
        Texture* d = FindTexture(m_depthSource);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d ? d->depth : 0);
        glDrawBuffers(4, buffers);
    }
    ApplyViewport();
    ApplyFrontFace();
}

void GLDevice::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = w;
    m_viewport[3] = h;
    // The scissor rectangle follows the viewport.
    std::memcpy(m_scissor, m_viewport, sizeof m_scissor);
    ApplyViewport();
}

void GLDevice::SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    m_scissor[0] = x;
    m_scissor[1] = y;
    m_scissor[2] = w;
    m_scissor[3] = h;
    ApplyViewport();
}

void GLDevice::Clear(uint32_t flags, const float rgba[4], float depth, int32_t stencil) {
    // A clear covers the whole target whatever the masks and scissor say.
    GLboolean mask[4];
    GLboolean depthMask;
    GLint stencilMask;
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    GLbitfield bits = 0;
    if (flags & 1) {
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & 2) {
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & 4) {
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glDepthMask(depthMask);
    glStencilMask(static_cast<GLuint>(stencilMask));
    glEnable(GL_SCISSOR_TEST);
}

void GLDevice::BindTexture(int32_t stage, GPUHandle texture) {
    if (stage < 0 || stage >= 8) return;
    Texture* t = FindTexture(texture);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, t ? t->texture : 0);
    glActiveTexture(GL_TEXTURE0);
}

void GLDevice::SetBlend(const GPUBlendDesc& d) {
    if (d.enable) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glBlendFuncSeparate(BlendFactor(d.src), BlendFactor(d.dest), BlendFactor(d.srcAlpha), BlendFactor(d.destAlpha));
    glBlendEquation(GL_FUNC_ADD);
    glColorMask((d.writeMask & 1) != 0, (d.writeMask & 2) != 0, (d.writeMask & 4) != 0, (d.writeMask & 8) != 0);
}

void GLDevice::SetDepthStencil(const GPUDepthStencilDesc& d) {
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(Comparison(d.depthFunc));
    if (d.stencilEnable) {
        glEnable(GL_STENCIL_TEST);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    glStencilFunc(Comparison(d.stencilFunc), d.stencilRef, d.readMask);
    glStencilMask(d.writeMask);
    glStencilOp(StencilOp(d.stencilFail), StencilOp(d.stencilDepthFail), StencilOp(d.stencilPass));
}

void GLDevice::SetRaster(const GPURasterDesc& d) {
    m_raster = d;
    glPolygonMode(GL_FRONT_AND_BACK, d.wireframe ? GL_LINE : GL_FILL);
    if (d.cull == 1 || d.cull == 2) {
        glEnable(GL_CULL_FACE);
        glCullFace(d.cull == 1 ? GL_FRONT : GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    ApplyFrontFace();
}

void GLDevice::SetSampler(int32_t stage, const GPUSamplerDesc& d) {
    if (stage < 0 || stage >= 8) return;
    const GLuint s = m_samplers[stage];
    GLint minFilter = d.minLinear ? (d.mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (d.mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    if (d.anisotropic) minFilter = GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, d.magLinear || d.anisotropic ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, d.clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, d.clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, d.minLod);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, d.maxLod);
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, d.lodBias);
}

void GLDevice::SetEngineConstants(GPUConstantSlot slot, const void* data, size_t bytes) {
    if (slot < 0 || slot >= GPU_CONSTANT_SLOTS) return;
    m_constants[slot].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    ++m_constantVersion[slot];
}

void GLDevice::UploadConstants(Program& p) {
    auto fresh = [&](GPUConstantSlot slot, size_t bytes) {
        if (p.seen[slot] == m_constantVersion[slot] || m_constants[slot].size() < bytes) return false;
        p.seen[slot] = m_constantVersion[slot];
        return true;
    };
    const float* f;
    int32_t ints[2];
    if (p.matrices >= 0 && fresh(GPU_CONSTANTS_MATRICES, 192)) {
        f = reinterpret_cast<const float*>(m_constants[GPU_CONSTANTS_MATRICES].data());
        glUniformMatrix4fv(p.matrices, p.matrixCount, GL_FALSE, f);
    }
    if (fresh(GPU_CONSTANTS_FOG, 16)) {
        const uint8_t* b = m_constants[GPU_CONSTANTS_FOG].data();
        std::memcpy(ints, b, 8);
        float range[2];
        std::memcpy(range, b + 8, 8);
        if (p.fog >= 0) glUniform4f(p.fog, static_cast<float>(ints[0]), static_cast<float>(ints[1]), range[0], range[1]);
        if (p.lightingEnabled >= 0) glUniform1i(p.lightingEnabled, ints[0]);
    }
    if ((p.ambient >= 0 || p.scriptLightColour >= 0) && fresh(GPU_CONSTANTS_LIGHTS, 528)) {
        f = reinterpret_cast<const float*>(m_constants[GPU_CONSTANTS_LIGHTS].data());
        if (p.ambient >= 0) glUniform4fv(p.ambient, 1, f);
        if (p.builtin) {
            glUniform4fv(p.dirLights, 16, f + 4);
            glUniform4fv(p.pointLights, 16, f + 4 + 64);
        } else {
            // Script programs: directions of the 8 directional lights, position and range of
            // the 8 point lights, then the 16 colours in that order.
            float direction[32], posRange[32], colour[64];
            for (int32_t i = 0; i < 8; ++i) {
                std::memcpy(direction + 4 * i, f + 4 + 8 * i, 16);
                std::memcpy(posRange + 4 * i, f + 4 + 64 + 8 * i, 16);
                std::memcpy(colour + 4 * i, f + 4 + 8 * i + 4, 16);
                std::memcpy(colour + 32 + 4 * i, f + 4 + 64 + 8 * i + 4, 16);
            }
            if (p.scriptLightDirection >= 0) glUniform4fv(p.scriptLightDirection, 8, direction);
            if (p.scriptLightPosRange >= 0) glUniform4fv(p.scriptLightPosRange, 8, posRange);
            if (p.scriptLightColour >= 0) glUniform4fv(p.scriptLightColour, 16, colour);
        }
    }
    if (p.pixelFog >= 0 && fresh(GPU_CONSTANTS_PIXEL, 32)) {
        const uint8_t* b = m_constants[GPU_CONSTANTS_PIXEL].data();
        int32_t fogOn, alphaOn;
        float colour[3], ref;
        std::memcpy(&fogOn, b, 4);
        std::memcpy(colour, b + 4, 12);
        std::memcpy(&alphaOn, b + 16, 4);
        std::memcpy(&ref, b + 20, 4);
        glUniform4f(p.pixelFog, static_cast<float>(fogOn), colour[0], colour[1], colour[2]);
        glUniform2f(p.alphaTest, static_cast<float>(alphaOn), ref);
    }
}

GPUHandle GLDevice::CreateVertexBuffer(size_t bytes, bool dynamic) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    m_buffers[m_next] = b;
    return m_next++;
}

void GLDevice::DestroyVertexBuffer(GPUHandle buffer) {
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end()) return;
    glDeleteBuffers(1, &it->second);
    m_buffers.erase(it);
}

void GLDevice::WriteVertexBuffer(GPUHandle buffer, size_t offset, const void* data, size_t bytes, bool discard) {
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end()) return;
    glBindBuffer(GL_ARRAY_BUFFER, it->second);
    if (discard) {
        GLint size = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

GPUHandle GLDevice::BuiltinProgram(GPUBuiltinProgram which) {
    return which >= 0 && which < GPU_BUILTIN_PROGRAMS ? m_builtin[which] : 0;
}

GPUHandle GLDevice::CreateProgram(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info,
                                  char* error, size_t errorSize) {
    if (!vertexSource || !fragmentSource) return 0;
    std::string log;
    const std::string vs = GLPrograms_WrapVertex(vertexSource);
    const std::string fs = GLPrograms_WrapFragment(fragmentSource);
    GPUHandle h = LinkProgram(vs.c_str(), fs.c_str(), false, &log);
    if (!h) {
        if (error && errorSize) std::snprintf(error, errorSize, "%s", log.c_str());
        return 0;
    }
    if (info) *info = m_programs[h].info;
    return h;
}

void GLDevice::DestroyProgram(GPUHandle program) {
    Program* p = FindProgram(program);
    if (!p || p->builtin) return;
    glDeleteProgram(p->program);
    delete[] p->info.uniforms;
    m_programs.erase(program);
}

const GPUProgramInfo* GLDevice::ProgramInfo(GPUHandle program) {
    Program* p = FindProgram(program);
    return p ? &p->info : nullptr;
}

void GLDevice::SetUniform(GPUHandle program, int32_t uniform, const void* data, int32_t count) {
    Program* p = FindProgram(program);
    if (!p || uniform < 0 || uniform >= p->info.uniformCount || count <= 0) return;
    const GPUProgramUniform& u = p->info.uniforms[uniform];
    const GLint loc = p->uniformLocations[static_cast<size_t>(uniform)];
    glUseProgram(p->program);
    const float* f = static_cast<const float*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    switch (u.kind) {
        case GPU_UNIFORM_MATRIX:
            glUniformMatrix4fv(loc, count, GL_FALSE, f);
            break;
        case GPU_UNIFORM_INT:
            if (u.columns == 1) glUniform1iv(loc, count, i);
            if (u.columns == 2) glUniform2iv(loc, count, i);
            if (u.columns == 3) glUniform3iv(loc, count, i);
            if (u.columns == 4) glUniform4iv(loc, count, i);
            break;
        default:
            if (u.columns == 1) glUniform1fv(loc, count, f);
            if (u.columns == 2) glUniform2fv(loc, count, f);
            if (u.columns == 3) glUniform3fv(loc, count, f);
            if (u.columns == 4) glUniform4fv(loc, count, f);
            break;
    }
}

GPUHandle GLDevice::CreateInputLayout(GPUHandle program, const GPUInputElement* elements, int32_t count,
                                      int32_t stride) {
    Program* p = FindProgram(program);
    if (!p) return 0;
    Layout layout{stride, {}};
    for (int32_t i = 0; i < p->info.inputCount; ++i) {
        const GPUProgramInput& in = p->info.inputs[i];
        const GPUInputElement* e = nullptr;
        for (int32_t k = 0; k < count && !e; ++k) {
            if (elements[k].usage == in.usage && elements[k].semanticIndex == in.semanticIndex) e = &elements[k];
        }
        if (!e) return 0;
        GLint location = p->inputLocations[i];
        if (p->builtin) {
            location = in.usage == 1 ? kLocPosition : in.usage == 2 ? kLocColour : in.usage == 3 ? kLocNormal : kLocTexcoord;
        }
        if (location < 0) continue;
        Attribute a{location, 4, GL_FLOAT, GL_FALSE, e->offset};
        if (e->type >= 1 && e->type <= 4) {
            a.components = e->type;
        } else if (e->type == 5 || e->type == 6) {
            a.type = GL_UNSIGNED_BYTE;
            a.normalised = e->type == 5 ? GL_TRUE : GL_FALSE;
        }
        layout.attributes.push_back(a);
    }
    m_layouts[m_next] = std::move(layout);
    return m_next++;
}

void GLDevice::DestroyInputLayout(GPUHandle layout) { m_layouts.erase(layout); }

void GLDevice::Draw(GPUTopology topology, GPUHandle program, GPUHandle layout, GPUHandle buffer, size_t byteOffset,
                    int32_t vertexCount) {
    Program* p = FindProgram(program);
    auto l = m_layouts.find(layout);
    auto b = m_buffers.find(buffer);
    if (!p || l == m_layouts.end() || b == m_buffers.end() || vertexCount <= 0) return;
    glUseProgram(p->program);
    const float flip = OnBackBuffer() ? 1.0f : -1.0f;
    if (p->flipY >= 0 && p->flipSeen != flip) {
        glUniform1f(p->flipY, flip);
        p->flipSeen = flip;
    }
    UploadConstants(*p);
    glBindBuffer(GL_ARRAY_BUFFER, b->second);
    bool used[16] = {};
    for (const Attribute& a : l->second.attributes) {
        if (a.location >= 16) continue;
        used[a.location] = true;
        glEnableVertexAttribArray(static_cast<GLuint>(a.location));
        glVertexAttribPointer(static_cast<GLuint>(a.location), a.components, a.type, a.normalised, l->second.stride,
                              reinterpret_cast<const void*>(byteOffset + static_cast<size_t>(a.offset)));
    }
    for (GLuint i = 0; i < 16; ++i) {
        if (!used[i]) glDisableVertexAttribArray(i);
    }
    GLenum mode = GL_POINTS;
    switch (topology) {
        case GPU_TOPOLOGY_LINES: mode = GL_LINES; break;
        case GPU_TOPOLOGY_LINE_STRIP: mode = GL_LINE_STRIP; break;
        case GPU_TOPOLOGY_TRIANGLES: mode = GL_TRIANGLES; break;
        case GPU_TOPOLOGY_TRIANGLE_STRIP: mode = GL_TRIANGLE_STRIP; break;
        default: break;
    }
    glDrawArrays(mode, 0, vertexCount);
}

IGPUDevice* MakeDevice(SDL_Window* window, bool owns, char* error, size_t errorSize) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::snprintf(error, errorSize, "%s", SDL_GetError());
        if (owns) {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    GLDevice* device = new GLDevice(window, context, owns);
    if (!device->Init(error, errorSize)) {
        delete device;
        return nullptr;
    }
    return device;
}

}  // namespace

IGPUDevice* GPUDevice_CreateOpenGL(SDL_Window* window, char* error, size_t errorSize) {
    if (!window) {
        std::snprintf(error, errorSize, "no window");
        return nullptr;
    }
    return MakeDevice(window, false, error, errorSize);
}

IGPUDevice* GPUDevice_CreateOpenGLOffscreen(int32_t width, int32_t height, char* error, size_t errorSize) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::snprintf(error, errorSize, "%s", SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow("wendlark", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::snprintf(error, errorSize, "%s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return MakeDevice(window, true, error, errorSize);
}
