#include "engine/Files/Graphics/Image/Image.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

int32_t g_TextureGlobalScale = 1;

namespace {

constexpr const char* kTag = "Files/Graphics/Image";
// Larger images are refused rather than allocated: no texture can hold them.
constexpr int32_t kLargestSide = 16384;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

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
    MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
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

// The whole decode into g_png, or only the header when headerOnly.
bool ReadPNG(const uint8_t* data, int32_t size, bool headerOnly, int32_t* w, int32_t* h) {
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
    MemoryReader reader{data, static_cast<size_t>(size), 8};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        FreeRows();
        g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
        return false;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, kLargestSide, kLargestSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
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

uint8_t* PNG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight, bool allowDownscale) {
    // The kept image answers only for the data it came from.
    if (g_png.pixels && (g_png.source != data || g_png.sourceSize != size)) PNG_FreeDecoded();
    if (!g_png.pixels) {
        int32_t w = -1, h = -1;
        if (!ReadPNG(data, size, false, &w, &h)) {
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
        ok = ReadPNG(data, size, true, outWidth, outHeight);
        if (!ok) *outWidth = *outHeight = -1;
    }
    PNG_FreeDecoded();
    return ok;
}

void PNG_FreeDecoded() { FreeRows(); }

uint8_t* PNG_DecodeToRaw(const uint8_t* data, int32_t size, bool allowDownscale, int32_t* outSize) {
    int32_t w = 0, h = 0;
    const uint8_t* pixels = PNG_Decode(data, size, &w, &h, allowDownscale);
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

namespace {

struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// The state a decode may leave behind on a long jump lives outside the jumping frame.
struct JpegState {
    jpeg_decompress_struct info;
    JpegError error;
    uint8_t* pixels;
    uint8_t* row;
};

}  // namespace

uint8_t* JPEG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight) {
    if (!data || size <= 0) return nullptr;
    JpegState* s = static_cast<JpegState*>(MemoryManager_Alloc(sizeof(JpegState), kTag, __LINE__, true));
    s->info.err = jpeg_std_error(&s->error.base);
    s->error.base.error_exit = JpegFail;
    s->error.base.output_message = JpegQuiet;
    if (setjmp(s->error.jump)) {
        jpeg_destroy_decompress(&s->info);
        MemoryManager_Free(s->pixels);
        MemoryManager_Free(s->row);
        MemoryManager_Free(s);
        return nullptr;
    }
    jpeg_create_decompress(&s->info);
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(size));
    int header;
    while ((header = jpeg_read_header(&s->info, TRUE)) == JPEG_HEADER_TABLES_ONLY) {
    }
    if (header != JPEG_HEADER_OK || s->info.image_width > static_cast<JDIMENSION>(kLargestSide) ||
        s->info.image_height > static_cast<JDIMENSION>(kLargestSide)) {
        std::longjmp(s->error.jump, 1);
    }
    jpeg_start_decompress(&s->info);
    const int32_t w = static_cast<int32_t>(s->info.output_width), h = static_cast<int32_t>(s->info.output_height);
    const int32_t comps = s->info.output_components;
    if (comps != 1 && comps != 3 && comps != 4) std::longjmp(s->error.jump, 1);
    s->pixels = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    s->row = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(w) * comps, kTag, __LINE__, false));
    while (s->info.output_scanline < s->info.output_height) {
        const int32_t y = static_cast<int32_t>(s->info.output_scanline);
        JSAMPROW rows[1] = {s->row};
        if (jpeg_read_scanlines(&s->info, rows, 1) != 1) std::longjmp(s->error.jump, 1);
        uint8_t* out = s->pixels + static_cast<size_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* in = s->row + static_cast<size_t>(x) * comps;
            if (comps == 1) {
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[0];
                out[4 * x + 3] = 255;
            } else if (comps == 3) {
                out[4 * x] = in[0];
                out[4 * x + 1] = in[1];
                out[4 * x + 2] = in[2];
                out[4 * x + 3] = 255;
            } else {
                std::memcpy(out + 4 * x, in, 4);
            }
        }
    }
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    uint8_t* pixels = s->pixels;
    MemoryManager_Free(s->row);
    MemoryManager_Free(s);
    *outWidth = w;
    *outHeight = h;
    return pixels;
}

namespace {

int GifRead(GifFileType* gif, GifByteType* out, int length) {
    MemoryReader* r = static_cast<MemoryReader*>(gif->UserData);
    size_t n = length > 0 ? static_cast<size_t>(length) : 0;
    if (n > r->size - r->at) n = r->size - r->at;
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

}  // namespace

uint8_t* GIF_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight) {
    if (!data || size <= 0) return nullptr;
    MemoryReader reader{data, static_cast<size_t>(size), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif) return nullptr;
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || gif->SWidth <= 0 || gif->SHeight <= 0 ||
        gif->SWidth > kLargestSide || gif->SHeight > kLargestSide) {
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

// ---- TBitmap and BitmapLoader ----

namespace {

constexpr int32_t kBlockHeader = 52;  // file header without the magic, and the info header

uint32_t BlockU32(const uint8_t* b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
void PutU32(uint8_t* b, size_t at, uint32_t v) { std::memcpy(b + at, &v, 4); }
void PutU16(uint8_t* b, size_t at, uint16_t v) { std::memcpy(b + at, &v, 2); }

int32_t FormatOfBits(int32_t bits) {
    switch (bits) {
        case 1: return 1;
        case 4: return 2;
        case 8: return 3;
        case 15: return 4;
        case 16: return 5;
        case 24: return 6;
        default: return 7;
    }
}

int64_t PitchOf(int32_t format, int32_t width) {
    const int64_t w = width;
    switch (format) {
        case 1: return w / 8;
        case 2: return w / 2;
        case 3: return w;
        case 4: case 5: return 2 * w;
        case 6: return 3 * w;
        default: return 4 * w;
    }
}

// A zeroed block with the headers of a width x height 32-bit image.
uint8_t* NewBlock(int32_t width, int32_t height, size_t pixelBytes, int32_t* size) {
    *size = static_cast<int32_t>(kBlockHeader + pixelBytes);
    uint8_t* b = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(*size), kTag, __LINE__, true));
    PutU32(b, 0, static_cast<uint32_t>(*size + 2));
    PutU32(b, 8, kBlockHeader);
    PutU32(b, 12, 40);
    PutU32(b, 16, static_cast<uint32_t>(width));
    PutU32(b, 20, static_cast<uint32_t>(height));
    PutU16(b, 24, 1);
    PutU16(b, 26, 32);
    return b;
}

}  // namespace

TBitmap::~TBitmap() { MemoryManager_Free(m_block); }

void TBitmap::Changed() { ++m_changes; }

void TBitmap::FreeData() {
    MemoryManager_Free(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
    Changed();
}

void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    m_pitch = static_cast<int32_t>(PitchOf(m_format, m_width));
    Changed();
}

void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    Changed();
}

void TBitmap::SetFormat(int32_t format) {
    m_format = format;
    m_pitch = static_cast<int32_t>(PitchOf(m_format, m_width));
    Changed();
}

void TBitmap::LoadFromStream(const uint8_t* data, size_t size) {
    FreeData();
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') return;
    if (size - 2 < static_cast<size_t>(kBlockHeader) || size - 2 > 0x7FFFFFFF) return;
    const size_t blockSize = size - 2;
    const uint8_t* b = data + 2;
    const uint32_t dataOffset = BlockU32(b, 8);
    const int32_t width = static_cast<int32_t>(BlockU32(b, 16)), height = static_cast<int32_t>(BlockU32(b, 20));
    uint16_t bits;
    std::memcpy(&bits, b + 26, 2);
    const int32_t format = FormatOfBits(bits);
    const int64_t pitch = PitchOf(format, width);
    // Only what the block really holds is read: the pixels must lie inside it.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || dataOffset < 2 ||
        dataOffset - 2 > blockSize ||
        static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height) > blockSize - (dataOffset - 2)) {
        return;
    }
    m_block = static_cast<uint8_t*>(MemoryManager_Alloc(blockSize, kTag, __LINE__, false));
    std::memcpy(m_block, b, blockSize);
    m_blockSize = static_cast<int32_t>(blockSize);
    m_pixels = m_block + (dataOffset - 2);
    m_width = width;
    m_height = height;
    m_format = format;
    m_pitch = static_cast<int32_t>(pitch);
    // Bottom-up rows become top-down.
    uint8_t* swap = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(pitch) + 1, kTag, __LINE__, false));
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = m_pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* z = m_pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(pitch);
        std::memcpy(swap, a, static_cast<size_t>(pitch));
        std::memcpy(a, z, static_cast<size_t>(pitch));
        std::memcpy(z, swap, static_cast<size_t>(pitch));
    }
    MemoryManager_Free(swap);
    if (format == 3) {
        // Palette entries (blue, green, red, reserved) follow the info header.
        int32_t newSize = 0;
        const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        uint8_t* block = NewBlock(width, height, pixelBytes, &newSize);
        std::memcpy(block, m_block, kBlockHeader);
        PutU16(block, 26, 32);
        PutU32(block, 8, kBlockHeader);
        uint8_t* out = block + kBlockHeader;
        for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
            const size_t entry = kBlockHeader + 4 * static_cast<size_t>(m_pixels[i]);
            if (entry + 4 <= blockSize) std::memcpy(out + 4 * i, m_block + entry, 3);
            out[4 * i + 3] = 255;
        }
        MemoryManager_Free(m_block);
        m_block = block;
        m_blockSize = newSize;
        m_pixels = block + kBlockHeader;
        m_format = 7;
        m_pitch = 4 * width;
    }
    Changed();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) {
    if (!m_block) {
        const int64_t bytes = static_cast<int64_t>(m_pitch) * (m_height > 0 ? m_height : 0);
        if (bytes < 0 || bytes > 0x7FFFFFFF - kBlockHeader) return nullptr;
        m_block = NewBlock(m_width, m_height, static_cast<size_t>(bytes), &m_blockSize);
        m_pixels = m_block + kBlockHeader;
    }
    if (rowPointer) {
        *rowPointer = row >= 0 && row < m_height ? m_pixels + static_cast<size_t>(row) * static_cast<size_t>(m_pitch)
                                                 : m_pixels;
    }
    if (pitch) *pitch = m_pitch;
    return m_pixels;
}

void TBitmap::CopyFrom(const IBitmap* other) {
    const TBitmap* o = dynamic_cast<const TBitmap*>(other);
    FreeData();
    if (!o) return;
    m_width = o->m_width;
    m_height = o->m_height;
    m_format = o->m_format;
    m_pitch = o->m_pitch;
    if (o->m_block) {
        m_block =
            static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(o->m_blockSize), kTag, __LINE__, false));
        std::memcpy(m_block, o->m_block, static_cast<size_t>(o->m_blockSize));
        m_blockSize = o->m_blockSize;
        m_pixels = m_block + (o->m_pixels - o->m_block);
    }
    Changed();
}

void TBitmap::AttachData(uint8_t* block, int32_t size) {
    FreeData();
    if (!block) return;
    m_block = block;
    m_blockSize = size;
    m_format = 7;
    if (size < kBlockHeader) {
        m_width = m_height = m_pitch = 0;
        return;
    }
    const uint32_t offset = BlockU32(block, 8);
    const int32_t w = static_cast<int32_t>(BlockU32(block, 16)), h = static_cast<int32_t>(BlockU32(block, 20));
    if (w <= 0 || h <= 0 || offset > static_cast<uint32_t>(size) ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > static_cast<uint64_t>(size) - offset) {
        m_width = m_height = m_pitch = 0;
        return;
    }
    m_pixels = block + offset;
    m_width = w;
    m_height = h;
    m_pitch = 4 * w;
}

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_block = NewBlock(width, height, bytes, &m_blockSize);
    std::memcpy(m_block + kBlockHeader, pixels, bytes);
    m_frames = 1;
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(m_block); }

TBitmap* BitmapLoader::CreateFrameBitmap(int32_t frame) const {
    if (frame < 0 || frame >= m_frames) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_blockSize), kTag, __LINE__, false));
    std::memcpy(copy, m_block, static_cast<size_t>(m_blockSize));
    TBitmap* b = new TBitmap();
    b->AttachData(copy, m_blockSize);
    return b;
}

// ---- CBitmap32 ----

bool CBitmap32::Allocate(int32_t width, int32_t height) {
    Release();
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return false;
    m_width = width;
    m_height = height;
    m_size = width * height * 4;
    m_pixels = static_cast<uint32_t*>(MemoryManager_Alloc(static_cast<size_t>(m_size), kTag, __LINE__, true));
    m_loaded = true;
    return true;
}

void CBitmap32::Release() {
    MemoryManager_Free(m_pixels);
    m_pixels = nullptr;
    m_loaded = false;
    m_width = m_height = m_size = 0;
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height)) return;
    const uint32_t argb =
        0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (int32_t i = 0; i < m_width * m_height; ++i) m_pixels[i] = argb;
}

CBitmap32::CBitmap32(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || !Allocate(width, height)) return;
    for (int32_t i = 0; i < width * height; ++i) {
        const uint8_t* p = rgba + static_cast<size_t>(i) * 4;
        m_pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                      (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
}

namespace {

// Per channel a x (1 - f) + b x f, rounded half to even; colours 0xBBGGRR, result 0xFFRRGGBB.
uint32_t MergeColour(uint32_t a, uint32_t b, double f) {
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const double ca = static_cast<double>((a >> shift) & 0xFF), cb = static_cast<double>((b >> shift) & 0xFF);
        const uint32_t v = static_cast<uint32_t>(Number_RoundToInt32(ca * (1.0 - f) + cb * f)) & 0xFF;
        // Red (the low byte of the input) goes to bits 16-23, blue to bits 0-7.
        out |= v << (16 - shift);
    }
    return out;
}

}  // namespace

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, int32_t kind) {
    const int32_t w = width < 1 ? 1 : width, h = height < 1 ? 1 : height;
    if (!Allocate(w, h)) return;
    const double half = static_cast<double>(w < h ? w : h) / 2.0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double f = 0;
            switch (kind) {
                case 0: f = static_cast<double>(x) / w; break;
                case 1: f = static_cast<double>(y) / h; break;
                case 2: {
                    int32_t m = x < w - 1 - x ? x : w - 1 - x;
                    m = m < y ? m : y;
                    m = m < h - 1 - y ? m : h - 1 - y;
                    f = static_cast<double>(m) / half;
                    break;
                }
                case 4: f = static_cast<double>(x < w - 1 - x ? x : w - 1 - x) / (w / 2.0); break;
                case 5: f = static_cast<double>(y < h - 1 - y ? y : h - 1 - y) / (h / 2.0); break;
                default: f = 0; break;
            }
            m_pixels[static_cast<size_t>(y) * w + x] = MergeColour(colourA, colourB, f);
        }
    }
    if (kind != 3) return;
    // Rings from the outside in, each painting over the last.
    const double cx = w / 2.0, cy = h / 2.0;
    for (int32_t k = 0; k < half; ++k) {
        const uint32_t c = MergeColour(colourA, colourB, k / half);
        const double ax = w / 2.0 - k, ay = h / 2.0 - k;
        if (ax <= 0 || ay <= 0) break;
        for (int32_t y = k; y <= h - 1 - k; ++y) {
            for (int32_t x = k; x <= w - 1 - k; ++x) {
                const double dx = (x - cx) / ax, dy = (y - cy) / ay;
                if (dx * dx + dy * dy <= 1.0) m_pixels[static_cast<size_t>(y) * w + x] = c;
            }
        }
    }
}

CBitmap32::CBitmap32(const CBitmap32& other) { Assign(other); }

CBitmap32::CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    const TBitmap* b = dynamic_cast<const TBitmap*>(bitmap);
    if (!b || !b->Block()) return;
    const int32_t format = b->GetFormat();
    if (format != 7 && (keepAlpha || format != 6)) return;
    const int32_t w = b->GetWidth(), h = b->GetHeight();
    const uint8_t* first = const_cast<TBitmap*>(b)->Lock(0, nullptr, nullptr);
    if (!first || !Allocate(w, h)) return;
    const int32_t pitch = b->GetPitch();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = first + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * w + x];
            if (format == 7) {
                std::memcpy(&p, row + 4 * x, 4);
                if (!keepAlpha) p |= 0xFF000000u;
            } else {
                const uint8_t* q = row + 3 * x;  // blue, green, red
                p = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
            }
        }
    }
    if (removeBackground) {
        RemoveBackground();
        if (smoothEdges) SmoothEdges();
    }
}

TBitmap* CBitmap32::CreateTBitmap() const {
    if (!m_loaded) return nullptr;
    TBitmap* b = new TBitmap();
    b->SetFormat(7);
    b->SetWidth(m_width);
    b->SetHeight(m_height);
    uint8_t* pixels = b->Lock(0, nullptr, nullptr);
    if (pixels) std::memcpy(pixels, m_pixels, static_cast<size_t>(m_size));
    return b;
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!source.m_loaded || x < 0 || y < 0 || width < 1 || height < 1 ||
        static_cast<int64_t>(x) + width > source.m_width || static_cast<int64_t>(y) + height > source.m_height) {
        return;
    }
    if (!Allocate(width, height)) return;
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(m_pixels + static_cast<size_t>(row) * width,
                    source.m_pixels + static_cast<size_t>(y + row) * source.m_width + x,
                    static_cast<size_t>(width) * 4);
    }
}

CBitmap32::~CBitmap32() { Release(); }

void CBitmap32::Assign(const CBitmap32& other) {
    if (&other == this) return;
    if (!other.m_loaded) {
        Release();
        return;
    }
    if (Allocate(other.m_width, other.m_height)) std::memcpy(m_pixels, other.m_pixels, static_cast<size_t>(m_size));
}

BitmapBounds CBitmap32::GetBounds() const {
    BitmapBounds b{m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (m_pixels[static_cast<size_t>(y) * m_width + x] < 0x1000000u) continue;
            if (x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (y < b.top) b.top = y;
            if (y > b.bottom) b.bottom = y;
        }
    }
    return b;
}

void CBitmap32::RemoveBackground() {
    if (!m_loaded) return;
    const uint32_t key = m_pixels[static_cast<size_t>(m_height - 1) * m_width] & 0xFFFFFF;
    for (int32_t i = 0; i < m_width * m_height; ++i) {
        if ((m_pixels[i] & 0xFFFFFF) == key) m_pixels[i] &= 0xFFFFFF;
    }
    FillTransparentEdges();
}

void CBitmap32::FillTransparentEdges() {
    if (!m_loaded) return;
    const int32_t w = m_width, h = m_height;
    // Filled pixels stay transparent, so they never feed later ones.
    auto opaque = [&](int32_t x, int32_t y) -> const uint32_t* {
        if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
        const uint32_t* p = &m_pixels[static_cast<size_t>(y) * w + x];
        return *p >= 0x1000000u ? p : nullptr;
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * w + x];
            if (p >= 0x1000000u) continue;
            const uint32_t* n = opaque(x - 1, y);
            if (!n) n = opaque(x + 1, y);
            if (!n) n = opaque(x, y - 1);
            if (!n) n = opaque(x, y + 1);
            if (n) p = *n & 0xFFFFFF;
        }
    }
}

void CBitmap32::SmoothEdges() {
    if (!m_loaded) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (m_pixels[static_cast<size_t>(y) * w + x] >= 0x1000000u) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint32_t& q = m_pixels[static_cast<size_t>(ny) * w + nx];
                    if ((q >> 24) > 0x1F) q -= 0x20000000u;
                }
            }
        }
    }
}

void CBitmap32::SetAlphaFrom(const CBitmap32& other) {
    if (!m_loaded || !other.m_loaded) return;
    const int32_t w = m_width < other.m_width ? m_width : other.m_width;
    const int32_t h = m_height < other.m_height ? m_height : other.m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t o = other.m_pixels[static_cast<size_t>(y) * other.m_width + x];
            const uint32_t bright = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            if (bright < (p >> 24)) p = (p & 0xFFFFFF) | (bright << 24);
        }
    }
}

void CBitmap32::Stretch(int32_t newWidth, int32_t newHeight) {
    if (!m_loaded || (newWidth == m_width && newHeight == m_height)) return;
    if (newWidth < 1 || newHeight < 1 || newWidth > kLargestSide || newHeight > kLargestSide) return;
    CBitmap32 old(*this);
    if (!Allocate(newWidth, newHeight)) return;
    for (int32_t i = 0; i < newHeight; ++i) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(i) * old.m_height / newHeight);
        for (int32_t j = 0; j < newWidth; ++j) {
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(j) * old.m_width / newWidth);
            m_pixels[static_cast<size_t>(i) * newWidth + j] = old.m_pixels[static_cast<size_t>(sy) * old.m_width + sx];
        }
    }
}

uint8_t* CBitmap32::CreateRGBA() const {
    if (!m_loaded) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_size), kTag, __LINE__, false));
    for (int32_t i = 0; i < m_width * m_height; ++i) {
        const uint32_t p = m_pixels[i];
        out[4 * i] = static_cast<uint8_t>(p >> 16);
        out[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(p);
        out[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    return out;
}
