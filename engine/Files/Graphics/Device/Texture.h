// Textures: the CPU-side record of every image drawn or drawn into, its GPU copy made on first
// use, the white texture and the screen target, the eight texture stages and the
// render-target stack behind surfaces.
#pragma once

#include <cstdint>

#include "engine/Host/GPU/GPUDevice.h"

enum : uint32_t {
    TEXTURE_FLAG_DEPTH = 0x9,
    TEXTURE_FLAG_NO_SCALE = 0x2,
    TEXTURE_FLAG_MIP_MARKED = 0x10,
    TEXTURE_FLAG_GPU_MADE = 0x80,
    TEXTURE_FLAG_KEEP = 0x100,
    // The image data has been decoded or checked (once for the record's life); with DAMAGED
    // it failed, was reported, and the texture draws white from then on.
    TEXTURE_FLAG_IMAGE_CHECKED = 0x200,
    TEXTURE_FLAG_IMAGE_DAMAGED = 0x400,
};

enum : uint32_t {
    TEXTURE_CREATE_TARGET = 0x2,
    TEXTURE_CREATE_DEPTH = 0x4,
    TEXTURE_CREATE_MIP_MARKED = 0x20,
    TEXTURE_CREATE_KEEP = 0x40,
};

// The GPU copy.
struct GRTextureD3D {
    GPUHandle handle;
    int32_t mipLevels;
    uint32_t flags;  // 0x1 unresolved multisample content, 0x2 multisample, 0x4 may have mips, 0x8 has mips
};

struct GRTexture {
    int32_t format;  // engine format code: 6 RGBA, 9 R16F, 10 R32F, 11 B5G6R5, others have no device format
    int32_t width, height;
    int32_t mipLimit;
    int32_t tableIndex;
    uint32_t flags;
    GRTextureD3D* device;
    uint8_t* pixels;  // width x height x 4 (+16), or null
    const uint8_t* image;
    int32_t imageSize;
    bool ownsImage;
    GRTexture* next;
};

struct GRTextureInfo {
    int32_t width, height, bits, format;
};

GRTexture* GR_Texture_Create(int32_t width, int32_t height, int32_t mipLimit, uint32_t creationFlags, int32_t format);
GRTexture* GR_Texture_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, GRTextureInfo* info);
// RAW and PNG image data; ownsImage: the record frees the data with itself.
GRTexture* GR_Texture_CreateFromImage(const uint8_t* image, int32_t size, GRTextureInfo* info, bool allowScaling,
                                      bool ownsImage);
void GR_Texture_Free(GRTexture* t);
// Decodes a PNG image into the RAW one the record keeps, or checks a RAW image against its
// data, the first time it is asked (with a device: nothing is decoded without one). A damaged
// image is logged once, with the record's table index and what draws it (user, or null), and
// false from then on. True for records without image data.
bool GR_Texture_CheckImage(GRTexture* t, const char* user);
void GR_Texture_Flush(GRTexture* t);
void GR_Texture_FlushAll(bool all);
void GR_Texture_ReleaseGPU(GRTexture* t);
int32_t GR_Texture_GetMaxSize();
int32_t GR_Texture_NextPowerOfTwo(int32_t n);
void GR_D3D_UpdateMaxTextureSize();

bool GR_Texture_UploadPixels(GRTexture* t, int32_t w, int32_t h, const uint8_t* pixels);
bool GR_Texture_UpdateRect(GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h);
// A new zero-filled w x h x 4 block (free with MemoryManager_Free), or null.
uint8_t* GR_D3D_ReadPixels(GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h);
void GR_D3D_WritePixels(const uint8_t* pixels, GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h);

// Mip mode: -1 render target or read-back, 0 none, 1 on, 2 only textures marked for it.
bool SetupD3DTexture(GRTexture* t, int32_t mipMode);
void GR_Texture_EnsureGPU(GRTexture* t, bool resolve, int32_t mipMode);
void GR_Texture_Prefetch(GRTexture* t);
void GR_D3D_CreateDefaultTargets();
void GR_D3D_RecreateScreenTarget();
void GR_D3D_FreeDefaultTargets();
GRTexture* GR_Texture_White();
GRTexture* GR_Texture_ScreenTarget();
// Every texture's GPU copy goes (device loss and shutdown); records stay.
void GR_Texture_ReleaseAllGPU();
void GR_Texture_FreeAll();

void GR_Texture_SetStage(int32_t stage, GRTexture* t);
void GR_Texture_BindStage(int32_t stage, GRTexture* t, bool force);
void GR_Texture_UnbindAllStages();
GRTexture* GR_Texture_StageTexture(int32_t stage);

bool GR_Surface_PushTarget();
bool GR_Surface_SetTarget(int32_t slot, GRTexture* t);
bool GR_Surface_PopTarget();
void GR_Surface_ApplyTargets();
void GR_Surface_RemoveFromStack(GRTexture* t);
int32_t GR_Surface_StackLevel();
GRTexture* GR_Surface_Target(int32_t level, int32_t slot);
