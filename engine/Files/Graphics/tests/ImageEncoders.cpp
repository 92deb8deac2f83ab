#include "engine/Files/Graphics/tests/ImageEncoders.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

ImageBytes Image_EncodePng(int w, int h, int colourType, const ImageBytes& rows, const ImageBytes& paletteRgb,
                           const ImageBytes& trns) {
    ImageBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            ImageBytes* o = static_cast<ImageBytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < paletteRgb.size(); i += 3) {
        palette.push_back(png_color{paletteRgb[i], paletteRgb[i + 1], paletteRgb[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = rows.size() / h;
    for (int y = 0; y < h; ++y) png_write_row(png, rows.data() + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

ImageBytes Image_EncodeJpeg(int w, int h, int components, const ImageBytes& pixels, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(y) * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    ImageBytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

ImageBytes Image_EncodeGif(int w, int h, const ImageBytes& indexes, int transparent, bool interlaced) {
    ImageBytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            ImageBytes* o = static_cast<ImageBytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, w, h, 2, 0, map);
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr);
    // The encoder takes rows in the order they are stored: four passes when interlaced.
    static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? kStart[pass] : 0; y < h; y += interlaced ? kStep[pass] : 1) {
            EGifPutLine(gif, const_cast<GifPixelType*>(indexes.data() + y * w), w);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

ImageBytes Image_EncodeBmp(int32_t w, int32_t h, uint16_t bits, const ImageBytes& palette,
                           const ImageBytes& rowsBottomUp) {
    ImageBytes f(54 + palette.size() + rowsBottomUp.size());
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(f.data() + at, &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    put32(10, static_cast<uint32_t>(54 + palette.size()));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, bits);
    std::copy(palette.begin(), palette.end(), f.begin() + 54);
    std::copy(rowsBottomUp.begin(), rowsBottomUp.end(), f.begin() + 54 + static_cast<long>(palette.size()));
    put32(2, static_cast<uint32_t>(f.size()));
    return f;
}

ImageBytes Image_EncodeRaw(int32_t w, int32_t h, int32_t kind, const ImageBytes& pixels) {
    ImageBytes out(16);
    const int32_t header[4] = {0x20574152, w, h, kind};  // "RAW "
    std::memcpy(out.data(), header, sizeof header);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}
