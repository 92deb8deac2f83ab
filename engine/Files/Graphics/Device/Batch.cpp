#include "engine/Files/Graphics/Device/Batch.h"

#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Shader.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

GRBatchStats g_BatchStats;

namespace {

constexpr const char* kTag = "Files/Graphics/Batch";
constexpr int32_t kMaxVerts = 0x4000;
constexpr int32_t kMinBufferBytes = 0x90000;

struct Batch {
    int32_t type = -1;
    GRTexture* texture = nullptr;
    int32_t layout = 0;
    int32_t stride = 0;
    bool strip = true;
    int32_t count = 0;
    uint8_t* memory = nullptr;
    int32_t memorySize = 0;
    int32_t capacity = 0;
} g_batch;

uint8_t* g_fanScratch = nullptr;
size_t g_fanScratchSize = 0;

DynamicVertexBuffer* g_ringHead = nullptr;
DynamicVertexBuffer* g_current = nullptr;
int32_t g_bufferCount = 0;

GRInputLayoutCache g_builtinCaches[GPU_BUILTIN_PROGRAMS];

int32_t StrideOf(int32_t layout) {
    if (layout & VERTEX_FORMAT_HANDLE_BIT) {
        if (VertexFormat* f = VertexFormat_Find(layout)) return f->stride;
        g_DebugConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(layout));
        return 1;
    }
    // A layout value that is neither a size nor a format still gets a usable stride.
    return layout > 0 ? layout : 1;
}

// Elements of the built-in layouts.
constexpr GPUInputElement kLayout16[] = {{1, 0, 3, 0}, {2, 0, 5, 12}};
constexpr GPUInputElement kLayout24[] = {{1, 0, 3, 12}, {2, 0, 5, 8}, {4, 0, 2, 0}};
constexpr GPUInputElement kLayout36[] = {{1, 0, 3, 0}, {3, 0, 3, 12}, {2, 0, 5, 24}, {4, 0, 2, 28}};

DynamicVertexBuffer* FindBuffer(int32_t bytes) {
    if (g_current) {
        const int32_t stride = g_batch.stride > 0 ? g_batch.stride : 1;
        const int32_t offset = (g_current->writeOffset + stride - 1) / stride * stride;
        if (offset + bytes <= g_current->capacity) {
            g_current->writeOffset = offset;
            return g_current;
        }
        // Walk the ring once from the buffer after the current one.
        DynamicVertexBuffer* start = g_current;
        DynamicVertexBuffer* b = g_current;
        int32_t steps = 0;
        do {
            b = b->next ? b->next : g_ringHead;
            ++steps;
            g_current = b;
            if (b->capacity >= bytes && b->lastFrame < g_BatchStats.frameNumber) {
                b->writeOffset = 0;
                if (steps > g_BatchStats.longestSearch) g_BatchStats.longestSearch = steps;
                return b;
            }
        } while (b != start);
        if (steps > g_BatchStats.longestSearch) g_BatchStats.longestSearch = steps;
        g_current = nullptr;
    }
    DynamicVertexBuffer* record =
        static_cast<DynamicVertexBuffer*>(MemoryManager_Alloc(sizeof(DynamicVertexBuffer), kTag, __LINE__, true));
    const int32_t stride = g_batch.stride > 0 ? g_batch.stride : 1;
    const int32_t size = bytes > kMinBufferBytes ? bytes : kMinBufferBytes;
    GR_VertexBuffer_Create(record, g_batch.layout, size / stride, 2);
    record->lastFrame = -1;
    if (!g_ringHead) {
        g_ringHead = record;
    } else {
        DynamicVertexBuffer* last = g_ringHead;
        while (last->next) last = last->next;
        last->next = record;
    }
    ++g_bufferCount;
    ++g_BatchStats.buffersCreated;
    g_current = record;
    return record;
}

}  // namespace

int32_t GR_Batch_MaxVerts() { return kMaxVerts; }
int32_t GR_Batch_MinBufferBytes() { return kMinBufferBytes; }
bool GR_Batch_LayoutHasPositionAndColour(uint32_t mask) { return (mask & 6) == 6; }
bool GR_Batch_CanDrawFromBuffer(int32_t type) { return type != PRIMITIVE_TRIANGLEFAN; }
bool GR_Batch_BuffersSupported() { return true; }
GRTexture* GR_Batch_Texture() { return g_batch.texture; }
int32_t GR_Batch_OpenVertexCount() { return g_batch.type < 0 ? 0 : g_batch.count; }
int32_t GR_Batch_MemorySize() { return g_batch.memorySize; }
int32_t GR_Batch_BufferCount() { return g_bufferCount; }

void GR_Batch_ForgetTexture(GRTexture* t) {
    if (t && g_batch.texture == t) g_batch.texture = nullptr;
}

void* GR_Batch_AllocVerts(int32_t type, GRTexture* texture, int32_t layout, int32_t n) {
    ++g_BatchStats.requests;
    if (n < 0) n = 0;
    int32_t base;
    if (g_batch.type >= 0 && texture == g_batch.texture && type == g_batch.type && layout == g_batch.layout &&
        CGPUState::AnyDirty() == 0 && !g_batch.strip && g_batch.count + n <= g_batch.capacity) {
        base = g_batch.count;
    } else {
        const int32_t old = g_batch.count;
        GR_Batch_Flush();
        g_batch.type = type;
        g_batch.texture = texture;
        g_batch.layout = layout;
        g_batch.stride = StrideOf(layout);
        g_batch.strip = type == PRIMITIVE_LINESTRIP || type == PRIMITIVE_TRIANGLESTRIP || type == PRIMITIVE_TRIANGLEFAN;
        g_batch.capacity = g_batch.memorySize / g_batch.stride;
        base = old + n > g_batch.capacity && old + n <= kMaxVerts ? old : 0;
        g_batch.count = 0;
    }
    const int64_t needed = (static_cast<int64_t>(base) + n) * g_batch.stride;
    if (needed > g_batch.memorySize) {
        const uint32_t size = NextPowerOfTwo(static_cast<uint32_t>(needed));
        g_batch.memory = static_cast<uint8_t*>(MemoryManager_Realloc(g_batch.memory, size, kTag, __LINE__));
        g_batch.memorySize = static_cast<int32_t>(size);
        g_batch.capacity = g_batch.memorySize / g_batch.stride;
    }
    void* room = g_batch.memory + static_cast<size_t>(g_batch.stride) * g_batch.count;
    g_batch.count += n;
    return room;
}

void GR_Batch_Unreserve(int32_t n) {
    if (g_batch.type < 0 || n <= 0) return;
    g_batch.count = n > g_batch.count ? 0 : g_batch.count - n;
}

void GR_Batch_Flush() {
    if (g_batch.type < 0 || !g_GPU) {
        CGPUState::Flush();
        if (!g_GPU) {
            g_batch.type = -1;
            g_batch.count = 0;
        }
        return;
    }
    // The state the batch was drawn with is the state before the flush.
    const int32_t n = g_batch.count;
    if (n > g_BatchStats.largestBatch) g_BatchStats.largestBatch = n;
    int32_t drawType = g_batch.type;
    int32_t count = n;
    const uint8_t* source = g_batch.memory;
    const size_t stride = static_cast<size_t>(g_batch.stride);
    if (g_batch.type == PRIMITIVE_TRIANGLEFAN) {
        drawType = PRIMITIVE_TRIANGLELIST;
        count = n >= 3 ? (n - 2) * 3 : 0;
        const size_t need = static_cast<size_t>(count) * stride;
        if (need > g_fanScratchSize) {
            g_fanScratch = static_cast<uint8_t*>(MemoryManager_Realloc(g_fanScratch, need, kTag, __LINE__));
            g_fanScratchSize = need;
        }
        for (int32_t i = 1; i + 1 < n; ++i) {
            uint8_t* tri = g_fanScratch + static_cast<size_t>(i - 1) * 3 * stride;
            std::memcpy(tri, g_batch.memory, stride);
            std::memcpy(tri + stride, g_batch.memory + static_cast<size_t>(i) * stride, stride);
            std::memcpy(tri + 2 * stride, g_batch.memory + static_cast<size_t>(i + 1) * stride, stride);
        }
        source = g_fanScratch;
    }
    const int32_t bytes = static_cast<int32_t>(static_cast<size_t>(count) * stride);
    if (count > 0) {
        DynamicVertexBuffer* b = FindBuffer(bytes);
        g_GPU->WriteVertexBuffer(b->buffer, static_cast<size_t>(b->writeOffset), source, static_cast<size_t>(bytes),
                                 b->writeOffset == 0);
        b->lastFrame = g_BatchStats.frameNumber;
        GR_Texture_SetStage(GR_Shader_BaseSamplerSlot(), g_batch.texture);
        GR_D3D_Draw(drawType, count, b->writeOffset, g_batch.layout, b->buffer);
        b->writeOffset += bytes;
        g_BatchStats.verticesThisFrame += count;
        ++g_BatchStats.drawCalls;
    }
    g_batch.type = -1;
    g_batch.count = 0;
    g_batch.strip = true;
    CGPUState::Flush();
}

void GR_Batch_DrawBuffer(int32_t type, int32_t count, int32_t byteOffset, int32_t layout, GRTexture* texture,
                         DynamicVertexBuffer* record) {
    if (!record) return;
    GR_Batch_Flush();
    GR_Texture_SetStage(GR_Shader_BaseSamplerSlot(), texture);
    GR_D3D_Draw(type, count, byteOffset, layout, record->buffer);
    ++g_BatchStats.drawCalls;
}

bool GR_VertexBuffer_Create(DynamicVertexBuffer* record, int32_t layout, int32_t vertexCount, int32_t flags) {
    record->layout = layout;
    record->stride = StrideOf(layout);
    record->flags = flags;
    record->capacity = vertexCount * record->stride;
    record->buffer = g_GPU ? g_GPU->CreateVertexBuffer(static_cast<size_t>(record->capacity), (flags & 2) != 0) : 0;
    if (!record->buffer) GR_D3D_CheckResult(GR_E_FAIL, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    return true;
}

void GR_VertexBuffer_Update(DynamicVertexBuffer* record, const void* data, int32_t bytes) {
    if (!record || !g_GPU || (record->flags & 2)) return;
    const int32_t n = bytes < record->capacity ? bytes : record->capacity;
    if (n > 0) g_GPU->WriteVertexBuffer(record->buffer, 0, data, static_cast<size_t>(n), true);
}

void DynamicVertexBuffer::ReleaseBuffer(DynamicVertexBuffer* record) {
    if (record && record->buffer && g_GPU) g_GPU->DestroyVertexBuffer(record->buffer);
}

void GR_D3D_Draw(int32_t type, int32_t count, int32_t byteOffset, int32_t layout, GPUHandle buffer) {
    if (!g_GPU) return;
    GPUHandle program = 0, inputLayout = 0;
    bool engineConstants = true;
    GRCompiledShader* shader = nullptr;
    const int32_t current = GR_Shader_CurrentCompiledIndex(&shader);
    if (current >= 0 && shader) {
        program = shader->program;
        GRCompiledShader_ApplyConstantBuffers(shader);
        inputLayout = GRCompiledShader_GetInputLayout(shader, layout);
        // The engine's uniforms of the script program come from the engine constants.
        g_StateManager.dirty |= SM_DIRTY_ENGINE_CONSTANTS;
        engineConstants = true;
    } else if (current == -1) {
        program = g_GPU->BuiltinProgram(GPU_PROGRAM_COLOUR);
        inputLayout = GR_InputLayout_Get(VERTEX_LAYOUT_NORMAL, &g_builtinCaches[GPU_PROGRAM_COLOUR], program);
        engineConstants = false;
    } else {
        GPUBuiltinProgram which = GPU_PROGRAM_COLOUR;
        int32_t value = layout;
        const bool lit = g_RenderStates.state[21] != 0;
        if (layout & VERTEX_FORMAT_HANDLE_BIT) {
            VertexFormat* f = VertexFormat_Find(layout);
            const uint32_t mask = f ? f->usageMask : 0;
            if (mask == 6) {
                which = GPU_PROGRAM_COLOUR;
            } else if (mask == 22) {
                which = GPU_PROGRAM_TEXTURED;
            } else if (mask == 30) {
                which = lit ? GPU_PROGRAM_LIT : GPU_PROGRAM_UNLIT;
            } else {
                value = VERTEX_LAYOUT_NORMAL;
            }
        } else if (layout == VERTEX_LAYOUT_TEXTURED) {
            which = GPU_PROGRAM_TEXTURED;
        } else if (layout == VERTEX_LAYOUT_NORMAL) {
            which = lit ? GPU_PROGRAM_LIT : GPU_PROGRAM_UNLIT;
        } else if (layout != VERTEX_LAYOUT_COLOUR) {
            value = VERTEX_LAYOUT_NORMAL;
        }
        program = g_GPU->BuiltinProgram(which);
        inputLayout = GR_InputLayout_Get(value, &g_builtinCaches[which], program);
    }
    if (!inputLayout) {
        g_DebugConsole->Output("Draw failed due to invalid input layout\n");
        return;
    }
    g_StateManager.Flush(engineConstants);
    GPUTopology topology = GPU_TOPOLOGY_POINTS;
    if (type >= 2 && type <= 5) topology = static_cast<GPUTopology>(type);
    g_GPU->Draw(topology, program, inputLayout, buffer, static_cast<size_t>(byteOffset), count);
}

GPUHandle GR_InputLayout_Get(int32_t value, GRInputLayoutCache* cache, GPUHandle program) {
    if (cache->lastHit >= 0 && cache->lastHit < cache->count && cache->entries[cache->lastHit].value == value) {
        return cache->entries[cache->lastHit].layout;
    }
    for (int32_t i = 0; i < cache->count; ++i) {
        if (cache->entries[i].value == value) {
            cache->lastHit = i;
            return cache->entries[i].layout;
        }
    }
    const GPUProgramInfo* info = g_GPU ? g_GPU->ProgramInfo(program) : nullptr;
    GPUInputElement elements[32];
    int32_t n = 0;
    int32_t stride = 0;
    if (info && info->inputCount > 0) {
        if (value & VERTEX_FORMAT_HANDLE_BIT) {
            if (VertexFormat* f = VertexFormat_Find(value)) {
                stride = f->stride;
                for (int32_t i = 0; i < info->inputCount && n < 32; ++i) {
                    for (int32_t e = 0; e < f->elementCount; ++e) {
                        const GPUInputElement& d = f->inputDescription[e];
                        if (d.usage == info->inputs[i].usage && d.semanticIndex == info->inputs[i].semanticIndex) {
                            elements[n++] = d;
                            break;
                        }
                    }
                }
            }
        } else if (value == 16 || value == 24 || value == 36) {
            const GPUInputElement* table = value == 16 ? kLayout16 : value == 24 ? kLayout24 : kLayout36;
            const int32_t size = value == 16 ? 2 : value == 24 ? 3 : 4;
            stride = value;
            for (int32_t i = 0; i < info->inputCount; ++i) {
                for (int32_t e = 0; e < size; ++e) {
                    if (table[e].usage == info->inputs[i].usage) {
                        elements[n] = table[e];
                        elements[n++].semanticIndex = info->inputs[i].semanticIndex;
                        break;
                    }
                }
            }
        }
    }
    GPUHandle layout = 0;
    if (n > 0) {
        layout = g_GPU->CreateInputLayout(program, elements, n, stride);
        if (!layout) {
            g_DebugConsole->Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
        }
    }
    cache->entries = static_cast<GRInputLayoutEntry*>(MemoryManager_Realloc(
        cache->entries, sizeof(GRInputLayoutEntry) * static_cast<size_t>(cache->count + 1), kTag, __LINE__));
    cache->entries[cache->count] = GRInputLayoutEntry{value, layout};
    cache->lastHit = cache->count++;
    return layout;
}

void GR_InputLayout_ClearCache(GRInputLayoutCache* cache) {
    for (int32_t i = 0; i < cache->count; ++i) {
        if (cache->entries[i].layout && g_GPU) g_GPU->DestroyInputLayout(cache->entries[i].layout);
    }
    MemoryManager_Free(cache->entries);
    cache->entries = nullptr;
    cache->lastHit = -1;
    cache->count = 0;
}

void GR_Batch_ReleaseDeviceObjects() {
    while (g_ringHead) {
        DynamicVertexBuffer* next = g_ringHead->next;
        DynamicVertexBuffer::ReleaseBuffer(g_ringHead);
        MemoryManager_Free(g_ringHead);
        g_ringHead = next;
    }
    g_current = nullptr;
    g_bufferCount = 0;
    for (GRInputLayoutCache& c : g_builtinCaches) GR_InputLayout_ClearCache(&c);
}

void GR_Batch_CreateBuiltinShaders() {
    // The device owns its built-in programs; their layouts are made on first use.
    GR_Batch_ReleaseDeviceObjects();
}

void GR_Batch_EndFrame() {
    ++g_BatchStats.frameNumber;
    g_batch.type = -1;
    g_batch.count = 0;
    if (g_BatchStats.verticesThisFrame > g_BatchStats.largestFrameVertices) {
        g_BatchStats.largestFrameVertices = g_BatchStats.verticesThisFrame;
    }
    g_BatchStats.verticesThisFrame = 0;
}

void GR_Batch_Reset() {
    GR_Batch_ReleaseDeviceObjects();
    MemoryManager_Free(g_batch.memory);
    MemoryManager_Free(g_fanScratch);
    g_fanScratch = nullptr;
    g_fanScratchSize = 0;
    g_batch = Batch{};
    g_BatchStats = GRBatchStats{};
}

void GR_VertexFormat_BuildInputDescription(VertexFormat* format) {
    GR_VertexFormat_FreeInputDescription(format);
    if (format->elementCount <= 0) return;
    format->inputDescription = static_cast<GPUInputElement*>(MemoryManager_Alloc(
        sizeof(GPUInputElement) * static_cast<size_t>(format->elementCount), kTag, __LINE__, true));
    int32_t seen[32] = {};
    for (int32_t i = 0; i < format->elementCount; ++i) {
        const VertexFormatElement& e = format->elements[i];
        const int32_t usage = e.usage & 31;
        format->inputDescription[i] = GPUInputElement{e.usage, seen[usage]++, e.type, e.offset};
    }
}

void GR_VertexFormat_FreeInputDescription(VertexFormat* format) {
    MemoryManager_Free(format->inputDescription);
    format->inputDescription = nullptr;
}
