#include "engine/Host/GPU/Recording/RecordingDevice.h"

#include <algorithm>
#include <cstring>

#include "engine/Host/GPU/GPUDeviceCommon.h"

namespace {

// Inputs of the built-in programs, in the order their vertex stages declare them.
constexpr GPUProgramInput kBuiltinInputs[GPU_BUILTIN_PROGRAMS][4] = {
    {{1, 0}, {3, 0}, {2, 0}, {4, 0}},
    {{1, 0}, {3, 0}, {2, 0}, {4, 0}},
    {{1, 0}, {2, 0}, {0, 0}, {0, 0}},
    {{1, 0}, {2, 0}, {4, 0}, {0, 0}},
};
constexpr int32_t kBuiltinInputCount[GPU_BUILTIN_PROGRAMS] = {4, 4, 2, 3};

uint8_t ToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

RecordingDevice::RecordingDevice() {
    for (int32_t p = 0; p < GPU_BUILTIN_PROGRAMS; ++p) {
        Program program{};
        program.info.inputCount = kBuiltinInputCount[p];
        for (int32_t i = 0; i < kBuiltinInputCount[p]; ++i) program.info.inputs[i] = kBuiltinInputs[p][i];
        program.info.samplerCount = p == GPU_PROGRAM_COLOUR ? 0 : 1;
        std::strcpy(program.info.samplers[0].name, "ts_BaseTexture");
        m_builtin[p] = m_next;
        m_programs[m_next++] = program;
    }
}

RecordingDevice::~RecordingDevice() {
    for (auto& [handle, program] : m_programs) delete[] program.info.uniforms;
}

uint8_t* RecordingDevice::Pixels::Materialise() {
    if (uniform) {
        bytes.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bpp));
        if (bpp == 4) {
            for (size_t i = 0; i < bytes.size(); i += 4) std::memcpy(&bytes[i], fill, 4);
        } else {
            std::fill(bytes.begin(), bytes.end(), uint8_t{0});
        }
        uniform = false;
    }
    return bytes.data();
}

void RecordingDevice::Pixels::Fill(const uint8_t rgba[4]) {
    uniform = true;
    std::memcpy(fill, rgba, 4);
}

void RecordingDevice::Pixels::CopyOut(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) const {
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    for (int32_t row = 0; row < h; ++row) {
        uint8_t* to = out + static_cast<size_t>(row) * rowBytes;
        if (uniform) {
            for (size_t i = 0; i < rowBytes; i += 4) std::memcpy(to + i, fill, 4);
        } else {
            std::memcpy(to, &bytes[(static_cast<size_t>(y + row) * width + x) * 4], rowBytes);
        }
    }
}

void RecordingDevice::ClearRecords() {
    m_recordEpoch += 2;
    m_draws.clear();
    m_lastFrame.clear();
    m_counters = RecordingCounters{};
}

bool RecordingDevice::TextureSize(GPUHandle texture, int32_t* width, int32_t* height, int32_t* mipLevels) const {
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return false;
    if (width) *width = it->second.desc.width;
    if (height) *height = it->second.desc.height;
    if (mipLevels) *mipLevels = it->second.desc.mipLevels;
    return true;
}

const std::vector<uint8_t>* RecordingDevice::UniformData(GPUHandle program, int32_t uniform) const {
    auto it = m_programs.find(program);
    if (it == m_programs.end() || uniform < 0 || uniform >= static_cast<int32_t>(it->second.uniformData.size())) {
        return nullptr;
    }
    return &it->second.uniformData[static_cast<size_t>(uniform)];
}

void RecordingDevice::ResizeBackBuffer(int32_t width, int32_t height) {
    m_composeSource = 0;
    m_backBuffer.width = std::max(width, 0);
    m_backBuffer.height = std::max(height, 0);
    const uint8_t black[4] = {};
    m_backBuffer.Fill(black);
}

bool RecordingDevice::SetSwapInterval(int32_t interval) {
    m_swapInterval = interval;
    return m_acceptSwap;
}

void RecordingDevice::ComposeToBackBuffer(GPUHandle texture) {
    const Texture* t = FindTexture(texture);
    if (!t || t->desc.format != GPU_FORMAT_RGBA8) return;
    m_composeSource = texture;
}

void RecordingDevice::SettleCompose() {
    const Texture* t = FindTexture(m_composeSource);
    m_composeSource = 0;
    if (!t) return;
    const Pixels& from = t->pixels;
    Pixels& to = m_backBuffer;
    if (from.uniform) {
        to.Fill(from.fill);
        return;
    }
    // Nearest-pixel scaling onto the whole back buffer.
    to.uniform = false;
    to.bytes.resize(static_cast<size_t>(to.width) * static_cast<size_t>(to.height) * 4);
    m_composeColumns.resize(static_cast<size_t>(to.width));
    for (int32_t x = 0; x < to.width; ++x) {
        m_composeColumns[static_cast<size_t>(x)] =
            static_cast<int32_t>(static_cast<int64_t>(x) * from.width / to.width);
    }
    for (int32_t y = 0; y < to.height; ++y) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * from.height / to.height);
        const uint8_t* source = &from.bytes[static_cast<size_t>(sy) * from.width * 4];
        uint8_t* row = &to.bytes[static_cast<size_t>(y) * to.width * 4];
        for (int32_t x = 0; x < to.width; ++x) {
            std::memcpy(row + static_cast<size_t>(x) * 4,
                        source + static_cast<size_t>(m_composeColumns[static_cast<size_t>(x)]) * 4, 4);
        }
    }
}

void RecordingDevice::Present() {
    ++m_counters.presents;
    ++m_recordEpoch;
    m_lastFrame.swap(m_draws);
    m_draws.clear();
}

bool RecordingDevice::WaitForVerticalBlank() {
    if (!m_blankWait) return false;
    m_blankWait();
    return true;
}

RecordingDevice::Texture* RecordingDevice::FindTexture(GPUHandle t) {
    auto it = m_textures.find(t);
    return it == m_textures.end() ? nullptr : &it->second;
}

GPUHandle RecordingDevice::CreateTexture(const GPUTextureDesc& desc, const void* const* levels) {
    const int32_t bpp = GPU_BytesPerPixel(desc.format);
    if (bpp == 0 || desc.width <= 0 || desc.height <= 0 || desc.width > MaxTextureSize() ||
        desc.height > MaxTextureSize()) {
        return 0;
    }
    Texture t{desc, {}};
    t.pixels.width = desc.width;
    t.pixels.height = desc.height;
    t.pixels.bpp = bpp;
    if (levels && levels[0]) {
        uint8_t* to = t.pixels.Materialise();
        std::memcpy(to, levels[0], t.pixels.bytes.size());
    }
    m_textures[m_next] = std::move(t);
    return m_next++;
}

void RecordingDevice::DestroyTexture(GPUHandle texture) {
    if (texture == m_composeSource) SettleCompose();
    m_textures.erase(texture);
    for (GPUHandle& s : m_stages) {
        if (s == texture) s = 0;
    }
    for (GPUHandle& c : m_colour) {
        if (c == texture) c = 0;
    }
}

void RecordingDevice::UpdateTexture(GPUHandle texture, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                                    const void* pixels, int32_t rowPitch) {
    Texture* t = FindTexture(texture);
    if (!t || level != 0 || !pixels || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > t->desc.width ||
        y + h > t->desc.height) {
        return;
    }
    if (texture == m_composeSource) SettleCompose();
    const size_t bpp = static_cast<size_t>(t->pixels.bpp);
    uint8_t* to = t->pixels.Materialise();
    for (int32_t row = 0; row < h; ++row) {
        std::memcpy(to + (static_cast<size_t>(y + row) * t->desc.width + x) * bpp,
                    static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * rowPitch, w * bpp);
    }
}

bool RecordingDevice::ReadPixels(GPUHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, void* out) {
    const Pixels* source = &m_backBuffer;
    if (texture) {
        Texture* t = FindTexture(texture);
        if (!t || t->desc.format != GPU_FORMAT_RGBA8) return false;
        source = &t->pixels;
    }
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > source->width - w || y > source->height - h) return false;
    if (!texture) SettleCompose();
    source->CopyOut(x, y, w, h, static_cast<uint8_t*>(out));
    return true;
}

void RecordingDevice::SetRenderTargets(const GPUHandle colour[4], GPUHandle) {
    ++m_counters.targets;
    for (int32_t i = 0; i < 4; ++i) m_colour[i] = colour[i];
}

void RecordingDevice::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    ++m_counters.viewports;
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

void RecordingDevice::Clear(uint32_t flags, const float rgba[4], float, int32_t) {
    ++m_counters.clears;
    if (!(flags & 1)) return;
    const uint8_t pixel[4] = {ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3])};
    bool any = false;
    for (GPUHandle c : m_colour) {
        Texture* t = c ? FindTexture(c) : nullptr;
        if (t && t->desc.format == GPU_FORMAT_RGBA8) {
            if (c == m_composeSource) SettleCompose();
            t->pixels.Fill(pixel);
        }
        any |= c != 0;
    }
    if (!any) {
        m_composeSource = 0;
        m_backBuffer.Fill(pixel);
    }
}

void RecordingDevice::BindTexture(int32_t stage, GPUHandle texture) {
    if (stage >= 0 && stage < 8) m_stages[stage] = texture;
}

void RecordingDevice::SetBlend(const GPUBlendDesc& desc) {
    ++m_counters.blend;
    m_blend = desc;
}

void RecordingDevice::SetDepthStencil(const GPUDepthStencilDesc& desc) {
    ++m_counters.depthStencil;
    m_depth = desc;
}

void RecordingDevice::SetRaster(const GPURasterDesc& desc) {
    ++m_counters.raster;
    m_raster = desc;
}

void RecordingDevice::SetSampler(int32_t stage, const GPUSamplerDesc& desc) {
    if (stage < 0 || stage >= 8) return;
    ++m_counters.sampler[stage];
    m_samplers[stage] = desc;
}

void RecordingDevice::SetEngineConstants(GPUConstantSlot slot, const void* data, size_t bytes) {
    if (slot < 0 || slot >= GPU_CONSTANT_SLOTS) return;
    ++m_counters.constants[slot];
    m_constants[slot].assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
}

RecordingDevice::VertexBlock* RecordingDevice::TakeBlock(size_t bytes) {
    // A free block that holds the size without growing, else any free one.
    size_t pick = m_spareBlocks.size();
    for (size_t i = 0; i < m_spareBlocks.size(); ++i) {
        const VertexBlock* b = m_spareBlocks[i];
        if (Pinned(b)) continue;
        if (pick == m_spareBlocks.size()) pick = i;
        if (b->bytes.capacity() >= bytes) {
            pick = i;
            break;
        }
    }
    VertexBlock* block = nullptr;
    if (pick < m_spareBlocks.size()) {
        block = m_spareBlocks[pick];
        m_spareBlocks[pick] = m_spareBlocks.back();
        m_spareBlocks.pop_back();
    } else {
        m_blocks.push_back(std::make_unique<VertexBlock>());
        block = m_blocks.back().get();
    }
    block->bytes.resize(bytes);
    return block;
}

GPUHandle RecordingDevice::CreateVertexBuffer(size_t bytes, bool) {
    VertexBlock* block = TakeBlock(bytes);
    std::fill(block->bytes.begin(), block->bytes.end(), uint8_t{0});
    m_buffers[m_next] = block;
    return m_next++;
}

void RecordingDevice::DestroyVertexBuffer(GPUHandle buffer) {
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end()) return;
    m_spareBlocks.push_back(it->second);
    m_buffers.erase(it);
}

void RecordingDevice::WriteVertexBuffer(GPUHandle buffer, size_t offset, const void* data, size_t bytes,
                                        bool discard) {
    auto it = m_buffers.find(buffer);
    if (it == m_buffers.end()) return;
    VertexBlock* block = it->second;
    const size_t size = block->bytes.size();
    if (offset > size || bytes > size - offset) return;
    if (Pinned(block) && offset < block->hi && offset + bytes > block->lo) {
        // Recorded draws still show these bytes: write into another block. Without a discard
        // the bytes around the write stay as they were.
        VertexBlock* fresh = TakeBlock(size);
        if (!discard) std::memcpy(fresh->bytes.data(), block->bytes.data(), size);
        m_spareBlocks.push_back(block);
        it->second = block = fresh;
    }
    std::memcpy(block->bytes.data() + offset, data, bytes);
}

GPUHandle RecordingDevice::BuiltinProgram(GPUBuiltinProgram which) {
    return which >= 0 && which < GPU_BUILTIN_PROGRAMS ? m_builtin[which] : 0;
}

GPUHandle RecordingDevice::CreateProgram(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info,
                                         char* error, size_t errorSize) {
    Program program{};
    if (!GPU_ScanProgramSource(vertexSource, fragmentSource, &program.info, error, errorSize)) return 0;
    program.uniformData.resize(static_cast<size_t>(program.info.uniformCount));
    if (info) *info = program.info;
    m_programs[m_next] = std::move(program);
    return m_next++;
}

void RecordingDevice::DestroyProgram(GPUHandle program) {
    for (GPUHandle b : m_builtin) {
        if (b == program) return;
    }
    auto it = m_programs.find(program);
    if (it == m_programs.end()) return;
    delete[] it->second.info.uniforms;
    m_programs.erase(it);
}

const GPUProgramInfo* RecordingDevice::ProgramInfo(GPUHandle program) {
    auto it = m_programs.find(program);
    return it == m_programs.end() ? nullptr : &it->second.info;
}

void RecordingDevice::SetUniform(GPUHandle program, int32_t uniform, const void* data, int32_t count) {
    auto it = m_programs.find(program);
    if (it == m_programs.end() || uniform < 0 || uniform >= it->second.info.uniformCount || count < 0) return;
    ++m_counters.uniforms;
    const GPUProgramUniform& u = it->second.info.uniforms[uniform];
    const size_t bytes = static_cast<size_t>(count) * 4u * static_cast<size_t>(u.columns * u.rows);
    it->second.uniformData[static_cast<size_t>(uniform)].assign(static_cast<const uint8_t*>(data),
                                                                static_cast<const uint8_t*>(data) + bytes);
}

GPUHandle RecordingDevice::CreateInputLayout(GPUHandle program, const GPUInputElement* elements, int32_t count,
                                             int32_t stride) {
    const GPUProgramInfo* info = ProgramInfo(program);
    if (!info) return 0;
    for (int32_t i = 0; i < info->inputCount; ++i) {
        bool found = false;
        for (int32_t e = 0; e < count; ++e) {
            found |= elements[e].usage == info->inputs[i].usage &&
                     elements[e].semanticIndex == info->inputs[i].semanticIndex;
        }
        if (!found) return 0;
    }
    m_layouts[m_next] = Layout{program, stride};
    return m_next++;
}

void RecordingDevice::DestroyInputLayout(GPUHandle layout) { m_layouts.erase(layout); }

void RecordingDevice::Draw(GPUTopology topology, GPUHandle program, GPUHandle layout, GPUHandle buffer,
                           size_t byteOffset, int32_t vertexCount) {
    ++m_counters.draws;
    auto l = m_layouts.find(layout);
    const int32_t stride = l == m_layouts.end() ? 0 : l->second.stride;
    RecordedDraw d{topology, program, layout, vertexCount, stride, {}, m_colour[0], {}};
    std::memcpy(d.textures, m_stages, sizeof d.textures);
    auto b = m_buffers.find(buffer);
    const size_t bytes = static_cast<size_t>(std::max(vertexCount, 0)) * static_cast<size_t>(stride);
    if (m_keepVertices && b != m_buffers.end() && byteOffset <= b->second->bytes.size() &&
        bytes <= b->second->bytes.size() - byteOffset) {
        VertexBlock* block = b->second;
        d.vertices = std::span<const uint8_t>(block->bytes.data() + byteOffset, bytes);
        if (!Pinned(block)) {
            block->lo = byteOffset;
            block->hi = byteOffset + bytes;
        } else {
            block->lo = std::min(block->lo, byteOffset);
            block->hi = std::max(block->hi, byteOffset + bytes);
        }
        block->pinnedUntil = m_recordEpoch + 2;
    }
    m_draws.push_back(d);
}
