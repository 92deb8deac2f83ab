// The vertex batcher: every 2D draw asks here for room for its vertices; requests with the
// same primitive type, texture and vertex layout share one draw call. Also the ring of
// dynamic vertex buffers, the input layouts and the draw call itself.
#pragma once

#include <cstdint>

#include "engine/Host/GPU/GPUDevice.h"

struct GRTexture;
struct VertexFormat;

// Built-in vertex layouts, named by their size.
constexpr int32_t VERTEX_LAYOUT_COLOUR = 16;    // x, y, z, colour
constexpr int32_t VERTEX_LAYOUT_TEXTURED = 24;  // u, v, colour, x, y, z
constexpr int32_t VERTEX_LAYOUT_NORMAL = 36;    // x, y, z, nx, ny, nz, colour, u, v
constexpr int32_t VERTEX_FORMAT_HANDLE_BIT = 0x1000000;

struct VertexColour {
    float x, y, z;
    uint32_t colour;
};
struct VertexTextured {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct VertexNormalTextured {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(VertexColour) == 16 && sizeof(VertexTextured) == 24 && sizeof(VertexNormalTextured) == 36);

enum : int32_t {
    PRIMITIVE_POINTLIST = 1,
    PRIMITIVE_LINELIST = 2,
    PRIMITIVE_LINESTRIP = 3,
    PRIMITIVE_TRIANGLELIST = 4,
    PRIMITIVE_TRIANGLESTRIP = 5,
    PRIMITIVE_TRIANGLEFAN = 6,
};

struct GRBatchStats {
    int32_t requests, drawCalls, verticesThisFrame, largestBatch, largestFrameVertices, longestSearch, buffersCreated;
    int64_t frameNumber;
};
extern GRBatchStats g_BatchStats;

struct DynamicVertexBuffer {
    DynamicVertexBuffer* next;
    int32_t flags;  // 2: dynamic
    GPUHandle buffer;
    int32_t layout;
    int32_t stride;
    int32_t writeOffset;
    int32_t capacity;
    int64_t lastFrame;
    static void ReleaseBuffer(DynamicVertexBuffer* record);
};

struct GRInputLayoutEntry {
    int32_t value;
    GPUHandle layout;
};
struct GRInputLayoutCache {
    int32_t lastHit = -1;
    GRInputLayoutEntry* entries = nullptr;
    int32_t count = 0;
};

void* GR_Batch_AllocVerts(int32_t type, GRTexture* texture, int32_t layout, int32_t n);
void GR_Batch_Flush();
void GR_Batch_Unreserve(int32_t n);
int32_t GR_Batch_MaxVerts();
int32_t GR_Batch_MinBufferBytes();
bool GR_Batch_LayoutHasPositionAndColour(uint32_t usageMask);
bool GR_Batch_CanDrawFromBuffer(int32_t type);
bool GR_Batch_BuffersSupported();
void GR_Batch_DrawBuffer(int32_t type, int32_t count, int32_t byteOffset, int32_t layout, GRTexture* texture,
                         DynamicVertexBuffer* record);
// The batch texture is going away: the open batch is drawn without it no longer.
void GR_Batch_ForgetTexture(GRTexture* t);
GRTexture* GR_Batch_Texture();
int32_t GR_Batch_OpenVertexCount();
int32_t GR_Batch_MemorySize();
int32_t GR_Batch_BufferCount();

bool GR_VertexBuffer_Create(DynamicVertexBuffer* record, int32_t layout, int32_t vertexCount, int32_t flags);
void GR_VertexBuffer_Update(DynamicVertexBuffer* record, const void* data, int32_t bytes);

void GR_D3D_Draw(int32_t type, int32_t count, int32_t byteOffset, int32_t layout, GPUHandle buffer);
void GR_Batch_CreateBuiltinShaders();
void GR_Batch_ReleaseDeviceObjects();
void GR_Batch_EndFrame();
// The whole batcher back to its start (tests, shutdown).
void GR_Batch_Reset();

void GR_VertexFormat_BuildInputDescription(VertexFormat* format);
void GR_VertexFormat_FreeInputDescription(VertexFormat* format);
GPUHandle GR_InputLayout_Get(int32_t value, GRInputLayoutCache* cache, GPUHandle program);
void GR_InputLayout_ClearCache(GRInputLayoutCache* cache);
