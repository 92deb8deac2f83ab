// GIF decoding from memory: the first frame, with its transparency.
#include <gif_lib.h>

#include <cstring>

#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Image";

int GifRead(GifFileType* gif, GifByteType* out, int length) {
    ImageMemorySource* r = static_cast<ImageMemorySource*>(gif->UserData);
    size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    if (n > r->size - r->at) n = r->size - r->at;
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

// The first image's raster (Width x Height indexes, rows in order) and the transparent index
// of the graphic control extension before it (-1 without one). Records are read only up to
// that image, and its frame is checked before its raster is allocated: a small file cannot
// make later frames or an oversized frame cost anything.
struct FirstImage {
    GifPixelType* raster;
    int32_t transparent;
};

bool ReadFirstImage(GifFileType* gif, int32_t largestWidth, int32_t largestHeight, FirstImage* out) {
    out->raster = nullptr;
    out->transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            // block[0] is the sub-block's length; bit 0 of the first byte flags the index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
                out->transparent = (block[1] & 1) ? block[4] : -1;
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        const GifImageDesc& d = gif->Image;
        if (!Image_SizeAllowed(d.Width, d.Height, largestWidth, largestHeight)) return false;
        out->raster = static_cast<GifPixelType*>(MemoryManager_Alloc(
            static_cast<size_t>(d.Width) * static_cast<size_t>(d.Height), kTag, __LINE__, false));
        // Interlaced rows arrive in four passes.
        static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        const int32_t passes = d.Interlace ? 4 : 1;
        for (int32_t pass = 0; pass < passes; ++pass) {
            const int32_t start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
            for (int32_t y = start; y < d.Height; y += step) {
                if (DGifGetLine(gif, out->raster + static_cast<size_t>(y) * d.Width, d.Width) != GIF_OK) {
                    MemoryManager_Free(out->raster);
                    out->raster = nullptr;
                    return false;
                }
            }
        }
        return true;
    }
}

}  // namespace

uint8_t* GIF_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight, int32_t largestWidth,
                    int32_t largestHeight) {
    if (!data || size <= 0) return nullptr;
    ImageMemorySource reader{data, static_cast<size_t>(size), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif) return nullptr;
    FirstImage image{};
    if (!Image_SizeAllowed(gif->SWidth, gif->SHeight, largestWidth, largestHeight) ||
        !ReadFirstImage(gif, largestWidth, largestHeight, &image)) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : gif->Image.ColorMap;
    const int32_t w = gif->SWidth, h = gif->SHeight;
    uint8_t* pixels = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    if (map) {
        // The first image sits at its own place on the screen; what it does not cover stays clear.
        const GifImageDesc& d = gif->Image;
        for (int32_t y = 0; y < d.Height; ++y) {
            const int32_t sy = d.Top + y;
            if (sy < 0 || sy >= h) continue;
            for (int32_t x = 0; x < d.Width; ++x) {
                const int32_t sx = d.Left + x;
                if (sx < 0 || sx >= w) continue;
                const int32_t index = image.raster[static_cast<size_t>(y) * d.Width + x];
                if (index >= map->ColorCount) continue;
                uint8_t* out = pixels + (static_cast<size_t>(sy) * w + sx) * 4;
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
                out[3] = index == image.transparent ? 0 : 255;
            }
        }
    }
    MemoryManager_Free(image.raster);
    DGifCloseFile(gif, &error);
    *outWidth = w;
    *outHeight = h;
    return pixels;
}
