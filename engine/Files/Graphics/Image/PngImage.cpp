// PNG decoding into the module's decoded-PNG slot, and the box filter that halves images.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_TextureGlobalScale = 1;

namespace {

constexpr const char* kTag = "Files/Graphics/Image";

// The decoded-PNG slot: the last image, kept until PNG_FreeDecoded.
struct DecodedPng {
    uint8_t* pixels;
    uint8_t** rows;
    int32_t width, height;
    const uint8_t* source;
    int32_t sourceSize;
};
DecodedPng g_png{};

void PngRead(png_structp png, png_bytep out, png_size_t length) {
    ImageMemorySource* r = static_cast<ImageMemorySource*>(png_get_io_ptr(png));
    if (length > r->size - r->at) png_error(png, "read past the end");
    std::memcpy(out, r->data + r->at, length);
    r->at += length;
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void FreeRows() {
    MemoryManager_Free(g_png.pixels);
    MemoryManager_Free(g_png.rows);
    g_png = DecodedPng{};
}

// The whole decode into g_png, or only the header when headerOnly. An image larger than
// largestWidth x largestHeight (or the pixel limit) is refused before its pixels are read.
bool ReadPNG(const uint8_t* data, int32_t size, bool headerOnly, int32_t largestWidth, int32_t largestHeight,
             int32_t* w, int32_t* h) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        g_DebugConsole->Output("Not a PNG\n");
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    ImageMemorySource reader{data, static_cast<size_t>(size), 8};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        FreeRows();
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, IMAGE_LARGEST_SIDE, IMAGE_LARGEST_SIDE);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!headerOnly && !Image_SizeAllowed(width, height, largestWidth, largestHeight)) {
        png_error(png, "larger than allowed");
    }
    *w = static_cast<int32_t>(width);
    *h = static_cast<int32_t>(height);
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (hasTrns) png_set_tRNS_to_alpha(png);
    }
    if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_GRAY ||
        (colourType == PNG_COLOR_TYPE_PALETTE && !hasTrns)) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");
    g_png.pixels = static_cast<uint8_t*>(MemoryManager_Alloc(rowBytes * height, kTag, __LINE__, false));
    g_png.rows = static_cast<uint8_t**>(MemoryManager_Alloc(sizeof(uint8_t*) * height, kTag, __LINE__, false));
    for (png_uint_32 y = 0; y < height; ++y) g_png.rows[y] = g_png.pixels + rowBytes * y;
    png_read_image(png, g_png.rows);
    png_destroy_read_struct(&png, &info, nullptr);
    g_png.width = *w;
    g_png.height = *h;
    g_png.source = data;
    g_png.sourceSize = size;
    return true;
}

}  // namespace

uint8_t* PNG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight, bool allowDownscale,
                    int32_t largestWidth, int32_t largestHeight) {
    // The kept image answers only for the data it came from.
    if (g_png.pixels && (g_png.source != data || g_png.sourceSize != size)) PNG_FreeDecoded();
    if (!g_png.pixels) {
        int32_t w = -1, h = -1;
        if (!ReadPNG(data, size, false, largestWidth, largestHeight, &w, &h)) {
            *outWidth = *outHeight = -1;
            return nullptr;
        }
        if (allowDownscale) {
            for (int32_t scale = g_TextureGlobalScale; scale >= 2 && g_png.width >= 2 && g_png.height >= 2;
                 scale /= 2) {
                const int32_t nw = g_png.width / 2, nh = g_png.height / 2;
                Image_HalveBox(nw, nh, g_png.pixels, g_png.width, g_png.height, g_png.pixels);
                g_png.width = nw;
                g_png.height = nh;
            }
        }
    }
    *outWidth = g_png.width;
    *outHeight = g_png.height;
    return g_png.pixels;
}

bool PNG_GetSize(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight) {
    bool ok = true;
    if (g_png.pixels) {
        *outWidth = g_png.width;
        *outHeight = g_png.height;
    } else {
        ok = ReadPNG(data, size, true, IMAGE_LARGEST_SIDE, IMAGE_LARGEST_SIDE, outWidth, outHeight);
        if (!ok) *outWidth = *outHeight = -1;
    }
    PNG_FreeDecoded();
    return ok;
}

void PNG_FreeDecoded() { FreeRows(); }

uint8_t* PNG_DecodeToRaw(const uint8_t* data, int32_t size, bool allowDownscale, int32_t* outSize,
                         int32_t largestWidth, int32_t largestHeight) {
    int32_t w = 0, h = 0;
    const uint8_t* pixels = PNG_Decode(data, size, &w, &h, allowDownscale, largestWidth, largestHeight);
    if (!pixels) return nullptr;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    uint8_t* raw = static_cast<uint8_t*>(MemoryManager_Alloc(16 + bytes, kTag, __LINE__, false));
    const int32_t header[4] = {0, w, h, 0};
    std::memcpy(raw, header, sizeof header);
    std::memcpy(raw, "RAW ", 4);
    std::memcpy(raw + 16, pixels, bytes);
    PNG_FreeDecoded();
    *outSize = static_cast<int32_t>(16 + bytes);
    return raw;
}

void Image_HalveBox(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t sourceRowPixels,
                    int32_t sourceHeight, const uint8_t* source) {
    if (newWidth <= 0 || newHeight <= 0) return;
    // 16.16 fixed-point steps through the source.
    const uint32_t stepX = static_cast<uint32_t>((static_cast<uint64_t>(sourceRowPixels) << 16) / newWidth);
    const uint32_t stepY = static_cast<uint32_t>((static_cast<uint64_t>(sourceHeight) << 16) / newHeight);
    uint32_t fy = 0;
    for (int32_t y = 0; y < newHeight; ++y, fy += stepY) {
        const int32_t sy = static_cast<int32_t>(fy >> 16);
        const int32_t sy1 = sy + 1 < sourceHeight ? sy + 1 : sy;
        uint32_t fx = 0;
        for (int32_t x = 0; x < newWidth; ++x, fx += stepX) {
            const int32_t sx = static_cast<int32_t>(fx >> 16);
            const int32_t sx1 = sx + 1 < sourceRowPixels ? sx + 1 : sx;
            const uint8_t* a = source + (static_cast<size_t>(sy) * sourceRowPixels + sx) * 4;
            const uint8_t* b = source + (static_cast<size_t>(sy) * sourceRowPixels + sx1) * 4;
            const uint8_t* c = source + (static_cast<size_t>(sy1) * sourceRowPixels + sx) * 4;
            const uint8_t* d = source + (static_cast<size_t>(sy1) * sourceRowPixels + sx1) * 4;
            uint8_t out[4];
            for (int32_t k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k]) / 4);
            // Written after reading: in place, destination pixel i never lies past its source block.
            std::memcpy(destination + (static_cast<size_t>(y) * newWidth + x) * 4, out, 4);
        }
    }
}
