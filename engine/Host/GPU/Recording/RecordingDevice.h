// The headless device: accepts every call, keeps texture sizes and CPU pixel copies for
// read-back (uploads, clears and compositions; draws are recorded, not rasterised), and
// records each draw with its vertices and each state change for tests. A frame costs next to
// nothing: a clear only notes its colour, the back buffer is composed when it is read, and a
// draw's vertices are the bytes its buffer was written with, never copied again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "engine/Host/GPU/GPUDevice.h"

struct RecordedDraw {
    GPUTopology topology;
    GPUHandle program;
    GPUHandle layout;
    int32_t vertexCount;
    int32_t stride;
    GPUHandle textures[8];
    GPUHandle target;  // colour target 0, 0 for the back buffer
    // The drawn vertices (when vertex keeping is on), valid while the device keeps the record:
    // until the second present after the draw or ClearRecords.
    std::span<const uint8_t> vertices;
};

struct RecordingCounters {
    int32_t blend = 0, depthStencil = 0, raster = 0, sampler[8] = {}, constants[GPU_CONSTANT_SLOTS] = {};
    int32_t uniforms = 0, targets = 0, viewports = 0, clears = 0, presents = 0, draws = 0;
};

class RecordingDevice final : public IGPUDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    // Inspection for tests and benchmarks.
    const std::vector<RecordedDraw>& Draws() const { return m_draws; }
    // The draws of the frame before the last present.
    const std::vector<RecordedDraw>& LastFrameDraws() const { return m_lastFrame; }
    const RecordingCounters& Counters() const { return m_counters; }
    void ClearRecords();
    void SetKeepVertices(bool keep) { m_keepVertices = keep; }
    const GPUBlendDesc& Blend() const { return m_blend; }
    const GPUDepthStencilDesc& DepthStencil() const { return m_depth; }
    const GPURasterDesc& Raster() const { return m_raster; }
    const GPUSamplerDesc& Sampler(int32_t stage) const { return m_samplers[stage & 7]; }
    const std::vector<uint8_t>& Constants(GPUConstantSlot slot) const { return m_constants[slot]; }
    GPUHandle BoundTexture(int32_t stage) const { return m_stages[stage & 7]; }
    int32_t LiveTextures() const { return static_cast<int32_t>(m_textures.size()); }
    int32_t LiveVertexBuffers() const { return static_cast<int32_t>(m_buffers.size()); }
    bool TextureSize(GPUHandle texture, int32_t* width, int32_t* height, int32_t* mipLevels) const;
    const std::vector<uint8_t>* UniformData(GPUHandle program, int32_t uniform) const;
    int32_t Viewport(int32_t i) const { return m_viewport[i & 3]; }
    GPUHandle Target(int32_t slot) const { return m_colour[slot & 3]; }
    int32_t SwapInterval() const { return m_swapInterval; }
    // Nothing here waits for a vertical blank, so swap intervals are refused unless a test
    // pretends otherwise.
    void SetAcceptSwapInterval(bool accept) { m_acceptSwap = accept; }
    // A stand-in for the display's vertical-blank wait; without one there is none.
    void SetVerticalBlankWait(void (*wait)()) { m_blankWait = wait; }

    const char* Name() const override { return "recording"; }
    bool Rasterises() const override { return false; }
    int32_t MaxTextureSize() const override { return 16384; }
    uint32_t MultisampleMask() const override { return (1u << 2) | (1u << 4) | (1u << 8); }
    void ResizeBackBuffer(int32_t width, int32_t height) override;
    bool SetSwapInterval(int32_t interval) override;
    void ComposeToBackBuffer(GPUHandle texture) override;
    void Present() override;
    bool WaitForVerticalBlank() override;
    bool DisplayInfo(int32_t* display, int32_t* refreshHz) override {
        if (m_refreshHz <= 0) return false;
        *display = m_display;
        *refreshHz = m_refreshHz;
        return true;
    }
    // The display a test pretends the window is on.
    void SetDisplay(int32_t display, int32_t refreshHz) {
        m_display = display;
        m_refreshHz = refreshHz;
    }
    GPUHandle CreateTexture(const GPUTextureDesc& desc, const void* const* levels) override;
    void DestroyTexture(GPUHandle texture) override;
    void UpdateTexture(GPUHandle texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, const void* pixels,
                       int32_t rowPitch) override;
    void ResolveTexture(GPUHandle) override {}
    bool ReadPixels(GPUHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, void* out) override;
    void SetRenderTargets(const GPUHandle colour[4], GPUHandle depthSource) override;
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void SetScissor(int32_t, int32_t, int32_t, int32_t) override {}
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
    // Level 0 of a texture, or the back buffer. A cleared one holds one colour and no pixels
    // until something reads or writes single pixels.
    struct Pixels {
        int32_t width = 0, height = 0, bpp = 4;
        bool uniform = true;
        uint8_t fill[4] = {};  // the colour of a uniform one (zero unless RGBA8)
        std::vector<uint8_t> bytes;
        uint8_t* Materialise();
        void Fill(const uint8_t rgba[4]);
        void CopyOut(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) const;
    };
    struct Texture {
        GPUTextureDesc desc;
        Pixels pixels;
    };
    // A vertex buffer's storage. Recorded draws point into it; a write over bytes they still
    // show moves the buffer to another block, and the old one is reused once those records
    // are gone.
    struct VertexBlock {
        std::vector<uint8_t> bytes;
        int64_t pinnedUntil = 0;  // the record epoch at which no record shows it any more
        size_t lo = 0, hi = 0;    // the span of its bytes that records show
    };
    struct Program {
        GPUProgramInfo info;
        std::vector<std::vector<uint8_t>> uniformData;
    };
    struct Layout {
        GPUHandle program;
        int32_t stride;
    };
    Texture* FindTexture(GPUHandle t);
    // Carries out a composition the back buffer still owes, before its source changes or the
    // back buffer is read.
    void SettleCompose();
    bool Pinned(const VertexBlock* b) const { return b->pinnedUntil > m_recordEpoch; }
    VertexBlock* TakeBlock(size_t bytes);
    GPUHandle m_next = 1;
    std::map<GPUHandle, Texture> m_textures;
    std::map<GPUHandle, VertexBlock*> m_buffers;
    std::vector<std::unique_ptr<VertexBlock>> m_blocks;  // every block, owned here
    std::vector<VertexBlock*> m_spareBlocks;             // blocks no buffer holds
    int64_t m_recordEpoch = 0;                           // +1 a present, +2 a ClearRecords
    std::map<GPUHandle, Program> m_programs;
    std::map<GPUHandle, Layout> m_layouts;
    GPUHandle m_builtin[GPU_BUILTIN_PROGRAMS] = {};
    Pixels m_backBuffer;
    GPUHandle m_composeSource = 0;          // the texture the back buffer shows, not yet copied
    std::vector<int32_t> m_composeColumns;  // source column of each back-buffer column
    GPUHandle m_colour[4] = {};
    GPUHandle m_stages[8] = {};
    int32_t m_viewport[4] = {};
    GPUBlendDesc m_blend;
    GPUDepthStencilDesc m_depth;
    GPURasterDesc m_raster;
    GPUSamplerDesc m_samplers[8];
    std::vector<uint8_t> m_constants[GPU_CONSTANT_SLOTS];
    std::vector<RecordedDraw> m_draws, m_lastFrame;
    RecordingCounters m_counters;
    bool m_keepVertices = true;
    bool m_acceptSwap = false;
    void (*m_blankWait)() = nullptr;
    int32_t m_display = 0, m_refreshHz = 0;
    int32_t m_swapInterval = 0;
};
