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

}  // namespace

uint8_t* GIF_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight) {
    if (!data || size <= 0) return nullptr;
    ImageMemorySource reader{data, static_cast<size_t>(size), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif) return nullptr;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
        gif->SWidth > IMAGE_LARGEST_SIDE || gif->SHeight > IMAGE_LARGEST_SIDE) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    const SavedImage& image = gif->SavedImages[0];
    int32_t transparent = -1;
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& e = image.ExtensionBlocks[i];
        if (e.Function == GRAPHICS_EXT_FUNC_CODE && e.ByteCount == 4 && (e.Bytes[0] & 1)) transparent = e.Bytes[3];
    }
    const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : image.ImageDesc.ColorMap;
    const int32_t w = gif->SWidth, h = gif->SHeight;
    uint8_t* pixels = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    if (map && image.RasterBits) {
        // The first image sits at its own place on the screen; what it does not cover stays clear.
        const GifImageDesc& d = image.ImageDesc;
        for (int32_t y = 0; y < d.Height; ++y) {
            const int32_t sy = d.Top + y;
            if (sy < 0 || sy >= h) continue;
            for (int32_t x = 0; x < d.Width; ++x) {
                const int32_t sx = d.Left + x;
                if (sx < 0 || sx >= w) continue;
                const int32_t index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                if (index >= map->ColorCount) continue;
                uint8_t* out = pixels + (static_cast<size_t>(sy) * w + sx) * 4;
                out[0] = map->Colors[index].Red;
                out[1] = map->Colors[index].Green;
                out[2] = map->Colors[index].Blue;
                out[3] = index == transparent ? 0 : 255;
            }
        }
    }
    DGifCloseFile(gif, &error);
    *outWidth = w;
    *outHeight = h;
    return pixels;
}
