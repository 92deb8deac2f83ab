#include "engine/Files/Graphics/Device/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Texture";

GRTexture* g_list = nullptr;
int32_t g_maxSize = 2048;
GRTexture* g_white = nullptr;
GRTexture* g_screen = nullptr;
GRTexture* g_stages[8] = {};

struct TargetLevel {
    GRTexture* colour[4];
    GRTexture* depth;
};
TargetLevel g_levels[9] = {};
int32_t g_level = 0;

GPUPixelFormat DeviceFormat(int32_t format) {
    switch (format) {
        case 6: return GPU_FORMAT_RGBA8;
        case 9: return GPU_FORMAT_R16F;
        case 10: return GPU_FORMAT_R32F;
        case 11: return GPU_FORMAT_RGB565;
        default: return GPU_FORMAT_UNKNOWN;
    }
}

int32_t UploadBytesPerPixel(int32_t format) {
    switch (format) {
        case 6: case 10: return 4;
        case 9: return 2;
        default: return 1;
    }
}

int32_t I32At(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsRaw(const uint8_t* image, int32_t size) { return image && size >= 16 && std::memcmp(image, "RAW ", 4) == 0; }
bool IsPng(const uint8_t* image, int32_t size) {
    return image && size >= 24 && I32At(image) == static_cast<int32_t>(0x474E5089);
}

uint32_t BigEndian(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

bool InsideLoadedFile(const uint8_t* p) {
    return g_LoadedFile.image && p >= g_LoadedFile.image && p < g_LoadedFile.image + g_LoadedFile.imageSize;
}

GRTexture* NewRecord() {
    GRTexture* t = static_cast<GRTexture*>(MemoryManager_Alloc(sizeof(GRTexture), kTag, __LINE__, true));
    t->tableIndex = -1;
    t->next = g_list;
    g_list = t;
    return t;
}

// Halves a 4-byte-per-pixel level with a 2 x 2 box filter; 1-wide or 1-tall levels average
// neighbouring pairs.
void HalveLevel(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t* ow, int32_t* oh) {
    const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    for (int32_t y = 0; y < nh; ++y) {
        for (int32_t x = 0; x < nw; ++x) {
            for (int32_t c = 0; c < 4; ++c) {
                uint32_t v;
                if (w > 1 && h > 1) {
                    v = src[((2 * y) * w + 2 * x) * 4 + c] + src[((2 * y) * w + 2 * x + 1) * 4 + c] +
                        src[((2 * y + 1) * w + 2 * x) * 4 + c] + src[((2 * y + 1) * w + 2 * x + 1) * 4 + c];
                    v >>= 2;
                } else if (w > 1) {
                    v = (src[(2 * x) * 4 + c] + src[(2 * x + 1) * 4 + c]) >> 1;
                } else {
                    v = (src[(2 * y) * 4 + c] + src[(2 * y + 1) * 4 + c]) >> 1;
                }
                dst[(y * nw + x) * 4 + c] = static_cast<uint8_t>(v);
            }
        }
    }
    *ow = nw;
    *oh = nh;
}

bool IsTarget(const GRTexture* t) {
    for (int32_t l = 0; l <= g_level; ++l) {
        for (GRTexture* c : g_levels[l].colour) {
            if (c == t) return true;
        }
    }
    return false;
}

int32_t StageMipMode(int32_t stage) { return static_cast<int32_t>(CGPUState::GetSamplerState(stage, 9)); }

void ShowTooLarge(int32_t width, int32_t height) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the "
                  "maximum allowable dimension (%d)\n",
                  width, height, IMAGE_LARGEST_SIDE);
    Platform_ShowMessage(text);
}

// What is wrong with the record's image, written into reason; false when nothing is. A PNG
// is decoded here into the RAW image the record keeps from then on (device loss re-creates
// from it); it may not be larger than the size its header gave the record.
bool ImageFault(GRTexture* t, char* reason, size_t size) {
    if (IsPng(t->image, t->imageSize)) {
        int32_t rawSize = 0;
        uint8_t* raw = PNG_DecodeToRaw(t->image, t->imageSize, !(t->flags & TEXTURE_FLAG_NO_SCALE), &rawSize,
                                       t->width, t->height);
        if (!raw) {
            std::snprintf(reason, size, "its PNG image of %d x %d does not decode", t->width, t->height);
            return true;
        }
        if (t->ownsImage && !InsideLoadedFile(t->image)) MemoryManager_Free(const_cast<uint8_t*>(t->image));
        t->image = raw;
        t->imageSize = rawSize;
        t->ownsImage = true;
    }
    if (!IsRaw(t->image, t->imageSize)) {
        std::snprintf(reason, size, "not a RAW or PNG image");
        return true;
    }
    const int32_t width = I32At(t->image + 4), height = I32At(t->image + 8);
    if (width > IMAGE_LARGEST_SIDE || height > IMAGE_LARGEST_SIDE) ShowTooLarge(width, height);
    if (!Image_SizeAllowed(width, height)) {
        std::snprintf(reason, size, "its size %d x %d is outside the image limits", width, height);
        return true;
    }
    // Sizes Image_SizeAllowed accepts keep this product small.
    const int64_t pixelBytes = static_cast<int64_t>(width) * height * (I32At(t->image + 12) == 1 ? 2 : 4);
    if (pixelBytes > static_cast<int64_t>(t->imageSize) - 16) {
        std::snprintf(reason, size, "%d bytes hold less than its %d x %d pixels", t->imageSize - 16, width, height);
        return true;
    }
    return false;
}

}  // namespace

int32_t GR_Texture_GetMaxSize() { return g_maxSize; }

int32_t GR_Texture_NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < g_maxSize) p <<= 1;
    return p < g_maxSize ? p : g_maxSize;
}

void GR_D3D_UpdateMaxTextureSize() { g_maxSize = g_GPU ? g_GPU->MaxTextureSize() : 2048; }

GRTexture* GR_Texture_Create(int32_t width, int32_t height, int32_t mipLimit, uint32_t creationFlags, int32_t format) {
    GRTexture* t = NewRecord();
    t->format = format;
    if (creationFlags & TEXTURE_CREATE_MIP_MARKED) t->flags |= TEXTURE_FLAG_MIP_MARKED;
    if (creationFlags & TEXTURE_CREATE_KEEP) t->flags |= TEXTURE_FLAG_KEEP;
    if (width <= 0 || height <= 0) return t;
    if (creationFlags & TEXTURE_CREATE_TARGET) {
        t->width = width;
        t->height = height;
        t->mipLimit = 0;
        if (creationFlags & TEXTURE_CREATE_DEPTH) t->flags |= TEXTURE_FLAG_DEPTH;
        return t;
    }
    t->width = GR_Texture_NextPowerOfTwo(width);
    t->height = GR_Texture_NextPowerOfTwo(height);
    t->mipLimit = mipLimit;
    t->pixels = static_cast<uint8_t*>(MemoryManager_Alloc(
        static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4 + 16, kTag, __LINE__, true));
    return t;
}

GRTexture* GR_Texture_CreateFromPixels(const uint8_t* pixels, int32_t width, int32_t height, GRTextureInfo* info) {
    GRTexture* t = GR_Texture_Create(width, height, 0, 0, 6);
    GR_Texture_UploadPixels(t, width, height, pixels);
    if (info) *info = GRTextureInfo{t->width, t->height, 32, 6};
    return t;
}

GRTexture* GR_Texture_CreateFromImage(const uint8_t* image, int32_t size, GRTextureInfo* info, bool allowScaling,
                                      bool ownsImage) {
    GRTexture* t = nullptr;
    if (IsRaw(image, size)) {
        t = NewRecord();
        t->width = I32At(image + 4);
        t->height = I32At(image + 8);
        t->format = I32At(image + 12) == 1 ? 11 : 6;
    } else if (IsPng(image, size)) {
        t = NewRecord();
        t->format = 6;
        t->width = t->height = 1;
        // The size sits in the header chunk that follows the signature.
        if (std::memcmp(image + 12, "IHDR", 4) == 0 && BigEndian(image + 16) - 1 < 0x7FFFFFFFu &&
            BigEndian(image + 20) - 1 < 0x7FFFFFFFu) {
            t->width = static_cast<int32_t>(BigEndian(image + 16));
            t->height = static_cast<int32_t>(BigEndian(image + 20));
        } else {
            g_DebugConsole->Output("an error occured\n");
        }
        if (!allowScaling) t->flags |= TEXTURE_FLAG_NO_SCALE;
    } else {
        return nullptr;
    }
    t->image = image;
    t->imageSize = size;
    t->ownsImage = ownsImage;
    if (info) *info = GRTextureInfo{t->width, t->height, t->format == 11 ? 16 : 32, t->format};
    return t;
}

void GR_Texture_ReleaseGPU(GRTexture* t) {
    if (!t || !t->device) return;
    t->flags &= ~TEXTURE_FLAG_GPU_MADE;
    if (g_GPU) g_GPU->DestroyTexture(t->device->handle);
    MemoryManager_Free(t->device);
    t->device = nullptr;
}

void GR_Texture_Flush(GRTexture* t) {
    if (!t) return;
    GR_Batch_ForgetTexture(t);
    GR_Surface_RemoveFromStack(t);
    GR_Texture_ReleaseGPU(t);
}

void GR_Texture_FlushAll(bool all) {
    for (GRTexture* t = g_list; t; t = t->next) {
        if (all || !(t->flags & TEXTURE_FLAG_KEEP)) GR_Texture_Flush(t);
    }
}

void GR_Texture_ReleaseAllGPU() {
    for (GRTexture* t = g_list; t; t = t->next) GR_Texture_ReleaseGPU(t);
    for (GRTexture*& s : g_stages) s = nullptr;
}

void GR_Texture_Free(GRTexture* t) {
    if (!t) return;
    GR_Batch_ForgetTexture(t);
    if (t != g_screen && IsTarget(t)) {
        Error_Report("Cannot free this surface - call surface_reset_target before calling surface_free\n", false);
        return;
    }
    GR_Surface_RemoveFromStack(t);
    for (int32_t s = 0; s < 8; ++s) {
        if (g_stages[s] == t) GR_Texture_BindStage(s, nullptr, true);
    }
    GR_Texture_ReleaseGPU(t);
    if (t->ownsImage && !InsideLoadedFile(t->image)) MemoryManager_Free(const_cast<uint8_t*>(t->image));
    MemoryManager_Free(t->pixels);
    for (GRTexture** p = &g_list; *p; p = &(*p)->next) {
        if (*p == t) {
            *p = t->next;
            break;
        }
    }
    if (t == g_white) g_white = nullptr;
    if (t == g_screen) g_screen = nullptr;
    MemoryManager_Free(t);
}

void GR_Texture_FreeAll() {
    while (g_list) {
        GR_Surface_RemoveFromStack(g_list);
        GR_Texture_Free(g_list);
    }
    g_white = g_screen = nullptr;
    GR_Texture_ClearTable();  // every table entry named one of them
    g_level = 0;
    std::memset(g_levels, 0, sizeof g_levels);
}

bool GR_Texture_UploadPixels(GRTexture* t, int32_t w, int32_t h, const uint8_t* pixels) {
    if (!t || t->width == 0 || t->height == 0 || w == 0 || h == 0 || !pixels) return true;
    if (t->format != 11 && t->pixels) {
        const int32_t cw = w < t->width ? w : t->width, ch = h < t->height ? h : t->height;
        uint32_t* block = reinterpret_cast<uint32_t*>(t->pixels);
        for (int32_t y = 0; y < ch; ++y) {
            std::memcpy(block + static_cast<size_t>(y) * t->width, pixels + static_cast<size_t>(y) * w * 4,
                        static_cast<size_t>(cw) * 4);
        }
        // Edge replication, so that bilinear filtering at the image's edge sees no black.
        if (cw < t->width) {
            for (int32_t y = 0; y < ch; ++y) block[y * t->width + cw] = block[y * t->width + cw - 1];
        }
        if (ch < t->height) {
            std::memcpy(block + static_cast<size_t>(ch) * t->width, block + static_cast<size_t>(ch - 1) * t->width,
                        static_cast<size_t>(cw) * 4);
        }
        if (cw < t->width && ch < t->height) block[ch * t->width + cw] = block[(ch - 1) * t->width + cw - 1];
    }
    if (t->device && g_GPU && t->pixels) {
        g_GPU->UpdateTexture(t->device->handle, 0, 0, 0, t->width, t->height, t->pixels, t->width * 4);
    }
    return true;
}

bool GR_Texture_UpdateRect(GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!t || !t->pixels) return false;
    if (!t->device || !g_GPU) return true;
    const int32_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const int64_t x1 = static_cast<int64_t>(x) + w < t->width ? static_cast<int64_t>(x) + w : t->width;
    const int64_t y1 = static_cast<int64_t>(y) + h < t->height ? static_cast<int64_t>(y) + h : t->height;
    if (x1 <= x0 || y1 <= y0) return true;
    g_GPU->UpdateTexture(t->device->handle, 0, x0, y0, static_cast<int32_t>(x1 - x0), static_cast<int32_t>(y1 - y0),
                         t->pixels + (static_cast<size_t>(y0) * t->width + x0) * 4, t->width * 4);
    return true;
}

bool GR_Texture_CheckImage(GRTexture* t, const char* user) {
    if (!t || !t->image || !g_GPU) return true;
    if (t->flags & TEXTURE_FLAG_IMAGE_CHECKED) return !(t->flags & TEXTURE_FLAG_IMAGE_DAMAGED);
    t->flags |= TEXTURE_FLAG_IMAGE_CHECKED;
    char reason[160];
    if (!ImageFault(t, reason, sizeof reason)) return true;
    t->flags |= TEXTURE_FLAG_IMAGE_DAMAGED;
    g_DebugConsole->Output("Texture page %d is damaged (%s)%s%s; it draws white\n", t->tableIndex, reason,
                           user ? ", drawing " : "", user ? user : "");
    return false;
}

bool SetupD3DTexture(GRTexture* t, int32_t mipMode) {
    if (!t || !g_GPU) return false;
    const uint8_t* source = nullptr;
    int32_t width = t->width, height = t->height;
    if (t->image) {
        if (!GR_Texture_CheckImage(t, nullptr)) return false;
        width = I32At(t->image + 4);
        height = I32At(t->image + 8);
        source = t->image + 16;
    } else {
        source = t->pixels;
        if (width > IMAGE_LARGEST_SIDE || height > IMAGE_LARGEST_SIDE) {
            ShowTooLarge(width, height);
            return false;
        }
    }
    if (width <= 0 || height <= 0) return false;
    GRTextureD3D record{};
    const bool target = !source;
    if (UploadBytesPerPixel(t->format) == 4 && source && t->format == 6) record.flags |= 0x4;
    int32_t levels = 1;
    if ((record.flags & 0x4) && (mipMode == 1 || (mipMode == 2 && (t->flags & TEXTURE_FLAG_MIP_MARKED)))) {
        int32_t largest = width > height ? width : height;
        levels = 1;
        while (largest > 1) {
            largest >>= 1;
            ++levels;
        }
        if (t->mipLimit > 0 && levels > t->mipLimit + 1) levels = t->mipLimit + 1;
    }
    GPUTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DeviceFormat(t->format);
    desc.mipLevels = levels;
    desc.renderTarget = target;
    desc.depthStencil = target && (t->flags & TEXTURE_FLAG_DEPTH) == TEXTURE_FLAG_DEPTH;
    const int32_t aa = GR_D3D_GetAALevel();
    if (target && aa > 0 && (g_GPU->MultisampleMask() & (1u << aa))) {
        desc.samples = aa;
        record.flags |= 0x2;
    }
    // The mip chain, computed here once.
    const void* chain[16] = {};
    uint8_t* made[16] = {};
    chain[0] = source;
    if (levels > 1) {
        int32_t w = width, h = height;
        for (int32_t l = 1; l < levels && l < 16; ++l) {
            const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
            made[l] = static_cast<uint8_t*>(
                MemoryManager_Alloc(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4, kTag, __LINE__, false));
            HalveLevel(static_cast<const uint8_t*>(chain[l - 1]), w, h, made[l], &w, &h);
            chain[l] = made[l];
            if (w == 1 && h == 1) {
                levels = l + 1;
                desc.mipLevels = levels;
                break;
            }
        }
        record.flags |= 0x8;
    }
    record.handle = g_GPU->CreateTexture(desc, source ? chain : nullptr);
    for (uint8_t* m : made) MemoryManager_Free(m);
    if (!record.handle) {
        GR_D3D_CheckResult(GR_E_FAIL, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__);
        return false;
    }
    record.mipLevels = levels;
    t->device = static_cast<GRTextureD3D*>(MemoryManager_Alloc(sizeof(GRTextureD3D), kTag, __LINE__, true));
    *t->device = record;
    t->flags |= TEXTURE_FLAG_GPU_MADE;
    return true;
}

void GR_Texture_EnsureGPU(GRTexture* t, bool resolve, int32_t mode) {
    if (!t) return;
    if (!t->device) {
        SetupD3DTexture(t, mode);
    } else if (mode != -1) {
        const uint32_t f = t->device->flags;
        const bool hasMips = (f & 0x8) != 0;
        const bool marked = (t->flags & TEXTURE_FLAG_MIP_MARKED) != 0;
        if ((mode == 1 && (f & 0x4) && !hasMips) || (mode == 2 && marked && !hasMips) ||
            (mode == 2 && !marked && hasMips) || (mode == 0 && hasMips)) {
            GR_Texture_ReleaseGPU(t);
            SetupD3DTexture(t, mode);
        }
    }
    if (resolve && t->device && (t->device->flags & 0x3) == 0x3) {
        g_GPU->ResolveTexture(t->device->handle);
        t->device->flags &= ~0x1u;
    }
}

void GR_Texture_Prefetch(GRTexture* t) { GR_Texture_EnsureGPU(t, true, StageMipMode(0)); }

uint8_t* GR_D3D_ReadPixels(GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    GR_Batch_Flush();
    if (!t || !g_GPU || w <= 0 || h <= 0) return nullptr;
    const int32_t skipX = x < 0 ? -x : 0, skipY = y < 0 ? -y : 0;
    const int32_t rx = x + skipX, ry = y + skipY;
    const int64_t rw64 = static_cast<int64_t>(w) - skipX < static_cast<int64_t>(t->width) - rx
                             ? static_cast<int64_t>(w) - skipX
                             : static_cast<int64_t>(t->width) - rx;
    const int64_t rh64 = static_cast<int64_t>(h) - skipY < static_cast<int64_t>(t->height) - ry
                             ? static_cast<int64_t>(h) - skipY
                             : static_cast<int64_t>(t->height) - ry;
    if (rw64 <= 0 || rh64 <= 0) return nullptr;
    const int32_t rw = static_cast<int32_t>(rw64), rh = static_cast<int32_t>(rh64);
    GR_Texture_EnsureGPU(t, true, -1);
    if (!t->device) return nullptr;
    uint8_t* read = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4, kTag, __LINE__, false));
    if (!g_GPU->ReadPixels(t->device->handle, rx, ry, rw, rh, read)) {
        MemoryManager_Free(read);
        return nullptr;
    }
    uint8_t* block = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    for (int32_t row = 0; row < rh; ++row) {
        std::memcpy(block + (static_cast<size_t>(skipY + row) * w + skipX) * 4, read + static_cast<size_t>(row) * rw * 4,
                    static_cast<size_t>(rw) * 4);
    }
    MemoryManager_Free(read);
    return block;
}

void GR_D3D_WritePixels(const uint8_t* pixels, GRTexture* t, int32_t x, int32_t y, int32_t w, int32_t h) {
    GR_Batch_Flush();
    if (!t || !g_GPU || !pixels || w <= 0 || h <= 0 || w > INT32_MAX / 4) return;  // the row pitch is w x 4
    const int32_t skipX = x < 0 ? -x : 0, skipY = y < 0 ? -y : 0;
    const int32_t rx = x + skipX, ry = y + skipY;
    const int64_t rw = std::min<int64_t>(static_cast<int64_t>(w) - skipX, static_cast<int64_t>(t->width) - rx);
    const int64_t rh = std::min<int64_t>(static_cast<int64_t>(h) - skipY, static_cast<int64_t>(t->height) - ry);
    if (rw <= 0 || rh <= 0) return;
    GR_Texture_EnsureGPU(t, true, -1);
    if (!t->device) return;
    g_GPU->UpdateTexture(t->device->handle, 0, rx, ry, static_cast<int32_t>(rw), static_cast<int32_t>(rh),
                         pixels + (static_cast<size_t>(skipY) * w + skipX) * 4, w * 4);
}

GRTexture* GR_Texture_White() { return g_white; }
GRTexture* GR_Texture_ScreenTarget() { return g_screen; }

void GR_D3D_FreeDefaultTargets() {
    if (g_white) GR_Texture_Free(g_white);
    if (g_screen) {
        GR_Surface_RemoveFromStack(g_screen);
        GR_Texture_Free(g_screen);
    }
    g_white = g_screen = nullptr;
}

void GR_D3D_CreateDefaultTargets() {
    GR_D3D_FreeDefaultTargets();
    const int32_t side = GR_Texture_NextPowerOfTwo(16);
    g_white = GR_Texture_Create(side, side, 1, 0, 6);
    std::memset(g_white->pixels, 0xFF, static_cast<size_t>(g_white->width) * g_white->height * 4);
    GR_Texture_UploadPixels(g_white, side, side, g_white->pixels);
    GR_D3D_RecreateScreenTarget();
}

void GR_D3D_RecreateScreenTarget() {
    if (g_screen) {
        GR_Surface_RemoveFromStack(g_screen);
        GR_Texture_Free(g_screen);
        g_screen = nullptr;
    }
    const int32_t w = GR_Window_GetWidth() > 0 ? GR_Window_GetWidth() : 1;
    const int32_t h = GR_Window_GetHeight() > 0 ? GR_Window_GetHeight() : 1;
    g_screen = GR_Texture_Create(w, h, 1, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_KEEP, 6);
    SetupD3DTexture(g_screen, -1);
}

GRTexture* GR_Texture_StageTexture(int32_t stage) { return stage >= 0 && stage < 8 ? g_stages[stage] : nullptr; }

void GR_Texture_SetStage(int32_t stage, GRTexture* t) { GR_Texture_BindStage(stage, t, false); }

void GR_Texture_BindStage(int32_t s, GRTexture* t, bool force) {
    if (s < 0 || s > 7) return;
    if (!force) {
        if (g_stages[s] == t) return;
        if (g_level >= 1 && t) {
            if (g_levels[g_level].depth == t) {
                g_DebugConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (GRTexture* c : g_levels[g_level].colour) {
                if (c == t) {
                    g_DebugConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (!g_GPU) return;
    if (!g_stages[s] && t) GR_D3D_MarkSamplerDirty(s);
    g_stages[s] = t;
    if (t) {
        GR_Texture_EnsureGPU(t, true, StageMipMode(s));
        if (t->device) {
            g_GPU->BindTexture(s, t->device->handle);
            return;
        }
        g_stages[s] = nullptr;
    }
    if (g_white) {
        GR_Texture_EnsureGPU(g_white, true, StageMipMode(s));
        g_GPU->BindTexture(s, g_white->device ? g_white->device->handle : 0);
    } else {
        g_GPU->BindTexture(s, 0);
    }
}

void GR_Texture_UnbindAllStages() {
    for (int32_t s = 0; s < 8; ++s) {
        g_stages[s] = nullptr;
        if (!g_GPU) continue;
        if (g_white) GR_Texture_EnsureGPU(g_white, true, 0);
        g_GPU->BindTexture(s, g_white && g_white->device ? g_white->device->handle : 0);
    }
}

bool GR_Surface_PushTarget() {
    if (g_level >= 8) return false;
    g_levels[g_level + 1] = g_levels[g_level];
    ++g_level;
    return true;
}

bool GR_Surface_SetTarget(int32_t slot, GRTexture* t) {
    if (slot < 0 || slot > 3) return false;
    GR_Batch_Flush();
    g_levels[g_level].colour[slot] = t;
    if (slot == 0) g_levels[g_level].depth = t;
    GR_Surface_ApplyTargets();
    return true;
}

bool GR_Surface_PopTarget() {
    GR_Batch_Flush();
    if (g_level > 0) --g_level;
    GR_Surface_ApplyTargets();
    return true;
}

void GR_Surface_ApplyTargets() {
    if (!g_GPU) return;
    GPUHandle colour[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        GRTexture* t = g_levels[g_level].colour[i];
        if (!t) continue;
        if (!t->device) SetupD3DTexture(t, -1);
        if (!t->device) continue;
        if (t->device->flags & 0x2) t->device->flags |= 0x1;
        colour[i] = t->device->handle;
        for (int32_t s = 0; s < 8; ++s) {
            if (g_stages[s] == t) GR_Texture_BindStage(s, nullptr, true);
        }
    }
    GPUHandle depth = 0;
    GRTexture* d = g_levels[g_level].depth;
    if (d) {
        if (!d->device) SetupD3DTexture(d, -1);
        if (d->device && (d->flags & TEXTURE_FLAG_DEPTH) == TEXTURE_FLAG_DEPTH) depth = d->device->handle;
    }
    g_GPU->SetRenderTargets(colour, depth);
}

void GR_Surface_RemoveFromStack(GRTexture* t) {
    for (int32_t l = 0; l <= g_level; ++l) {
        for (GRTexture*& c : g_levels[l].colour) {
            if (c == t) c = nullptr;
        }
        if (g_levels[l].depth == t) g_levels[l].depth = nullptr;
    }
}

int32_t GR_Surface_StackLevel() { return g_level; }

GRTexture* GR_Surface_Target(int32_t level, int32_t slot) {
    if (level < 0 || level > 8 || slot < 0 || slot > 3) return nullptr;
    return g_levels[level].colour[slot];
}
