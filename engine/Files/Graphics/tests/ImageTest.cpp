#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_console;
void Sink(const char* text, size_t length) { g_console.append(text, length); }

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        Console_SetStdoutSink(Sink);
    }
    void TearDown() override {
        PNG_FreeDecoded();
        g_TextureGlobalScale = 1;
        Console_SetStdoutSink(nullptr);
    }
};

// A PNG through libpng's writer with any colour type; palette images take a palette and,
// when given, a transparency chunk.
Bytes EncodePng(int w, int h, int colourType, const Bytes& rows, const std::vector<png_color>& palette = {},
                const Bytes& trns = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            Bytes* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = rows.size() / h;
    for (int y = 0; y < h; ++y) png_write_row(png, rows.data() + rowBytes * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(int w, int h, int components, const Bytes& pixels) {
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
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(y) * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

Bytes EncodeGif(int w, int h, const Bytes& indexes, int transparent) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            Bytes* o = static_cast<Bytes*>(g->UserData);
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
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    for (int y = 0; y < h; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(indexes.data() + y * w), w);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

TEST_F(ImageTest, PngColourTypesDecodeToRgba) {
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
    struct Case {
        const char* name;
        Bytes png;
        uint8_t first[4], second[4];
    };
    const Case cases[] = {
        {"RGBA", EncodePng(2, 1, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4}, {5, 6, 7, 8}},
        {"RGB gets opaque alpha", EncodePng(2, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3, 5, 6, 7}), {1, 2, 3, 255},
         {5, 6, 7, 255}},
        {"gray", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, {9, 200}), {9, 9, 9, 255}, {200, 200, 200, 255}},
        {"gray with alpha", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, {9, 10, 200, 20}), {9, 9, 9, 10},
         {200, 200, 200, 20}},
        {"palette without transparency", EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette), {255, 0, 0, 255},
         {0, 0, 255, 255}},
        {"palette keeps its transparency chunk", EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette, {0, 128}),
         {255, 0, 0, 0}, {0, 0, 255, 128}},
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        const uint8_t* px = PNG_Decode(c.png.data(), static_cast<int32_t>(c.png.size()), &w, &h, false);
        ASSERT_NE(px, nullptr) << c.name;
        EXPECT_EQ(w, 2) << c.name;
        EXPECT_EQ(h, 1) << c.name;
        EXPECT_EQ(0, std::memcmp(px, c.first, 4)) << c.name;
        EXPECT_EQ(0, std::memcmp(px + 4, c.second, 4)) << c.name;
        PNG_FreeDecoded();
    }
}

TEST_F(ImageTest, PngSlotAnswersOnlyForItsOwnData) {
    const Bytes a = EncodePng(1, 1, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4});
    const Bytes b = EncodePng(2, 2, PNG_COLOR_TYPE_RGBA, Bytes(16, 7));
    int32_t w = 0, h = 0;
    ASSERT_NE(PNG_Decode(a.data(), static_cast<int32_t>(a.size()), &w, &h, false), nullptr);
    const uint8_t* px = PNG_Decode(b.data(), static_cast<int32_t>(b.size()), &w, &h, false);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(px[0], 7);
    // The size query reports the kept image and empties the slot.
    EXPECT_TRUE(PNG_GetSize(a.data(), static_cast<int32_t>(a.size()), &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_TRUE(PNG_GetSize(a.data(), static_cast<int32_t>(a.size()), &w, &h));
    EXPECT_EQ(w, 1);
}

TEST_F(ImageTest, GlobalScaleHalvesDownscalableDecodes) {
    g_TextureGlobalScale = 2;
    Bytes rows(3 * 3 * 4, 0);
    for (int i = 0; i < 4; ++i) rows[i] = 40;  // pixel (0, 0)
    const Bytes png = EncodePng(3, 3, PNG_COLOR_TYPE_RGBA, rows);
    int32_t w = 0, h = 0;
    const uint8_t* px = PNG_Decode(png.data(), static_cast<int32_t>(png.size()), &w, &h, true);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(px[0], 10);  // (40 + 0 + 0 + 0) / 4
    PNG_FreeDecoded();
    ASSERT_NE(PNG_Decode(png.data(), static_cast<int32_t>(png.size()), &w, &h, false), nullptr);
    EXPECT_EQ(w, 3);
}

TEST_F(ImageTest, BrokenPngsFailWithTheirMessages) {
    const Bytes good = EncodePng(4, 4, PNG_COLOR_TYPE_RGBA, Bytes(64, 1));
    struct Case {
        const char* name;
        Bytes data;
        const char* message;
    };
    Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes corrupt = good;
    for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] ^= 0x5A;
    Bytes huge = good;
    huge[16] = 0x7F;  // width far beyond any texture (the header's checksum is not the guard)
    const Case cases[] = {
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "Not a PNG\n"},
        {"too short", Bytes{0x89, 'P'}, "Not a PNG\n"},
        {"truncated", truncated, "ReadPNG :: a PNG error occured\n"},
        {"corrupt data", corrupt, "ReadPNG :: a PNG error occured\n"},
        {"enormous header", huge, "ReadPNG :: a PNG error occured\n"},
    };
    for (const Case& c : cases) {
        g_console.clear();
        int32_t w = 0, h = 0;
        EXPECT_EQ(PNG_Decode(c.data.data(), static_cast<int32_t>(c.data.size()), &w, &h, false), nullptr) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        EXPECT_EQ(h, -1) << c.name;
        EXPECT_NE(g_console.find(c.message), std::string::npos) << c.name << ": " << g_console;
    }
    int32_t w = 0, h = 0;
    EXPECT_FALSE(PNG_GetSize(truncated.data(), 7, &w, &h));
    EXPECT_EQ(w, -1);
}

TEST_F(ImageTest, JpegComponentsBecomeRgba) {
    struct Case {
        const char* name;
        int components;
        Bytes pixels;
        uint8_t want[4];
    };
    const Case cases[] = {
        {"gray", 1, Bytes(8 * 8, 90), {90, 90, 90, 255}},
        {"RGB", 3, [] {
             Bytes b;
             for (int i = 0; i < 64; ++i) b.insert(b.end(), {200, 100, 50});
             return b;
         }(),
         {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        const Bytes jpg = EncodeJpeg(8, 8, c.components, c.pixels);
        int32_t w = 0, h = 0;
        uint8_t* px = JPEG_Decode(jpg.data(), static_cast<int32_t>(jpg.size()), &w, &h);
        ASSERT_NE(px, nullptr) << c.name;
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(px[4 * 27 + k], c.want[k], 3) << c.name << " channel " << k;
        MemoryManager_Free(px);
    }
    const Bytes jpg = EncodeJpeg(8, 8, 1, Bytes(64, 1));
    int32_t w = 0, h = 0;
    const Bytes head(jpg.begin(), jpg.begin() + 20);
    EXPECT_EQ(JPEG_Decode(head.data(), static_cast<int32_t>(head.size()), &w, &h), nullptr);
    const Bytes junk(100, 0xAB);
    EXPECT_EQ(JPEG_Decode(junk.data(), static_cast<int32_t>(junk.size()), &w, &h), nullptr);
}

TEST_F(ImageTest, GifTransparencyComesFromTheControlExtension) {
    const Bytes indexes = {0, 1, 2, 3};
    int32_t w = 0, h = 0;
    const Bytes opaque = EncodeGif(2, 2, indexes, -1);
    uint8_t* px = GIF_Decode(opaque.data(), static_cast<int32_t>(opaque.size()), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    const uint8_t want[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(px, want, 16));
    MemoryManager_Free(px);
    const Bytes keyed = EncodeGif(2, 2, indexes, 1);
    px = GIF_Decode(keyed.data(), static_cast<int32_t>(keyed.size()), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[7], 0);
    MemoryManager_Free(px);
    const Bytes cut(keyed.begin(), keyed.begin() + 12);
    EXPECT_EQ(GIF_Decode(cut.data(), static_cast<int32_t>(cut.size()), &w, &h), nullptr);
}

TEST_F(ImageTest, BitmapEditing) {
    // Bottom-left red is the key: red goes transparent and takes an opaque neighbour's colour.
    const uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  //
                            255, 0, 0, 255, 255, 0, 0, 255, 9, 9, 9, 255};
    CBitmap32 b(rgba, 3, 2);
    ASSERT_TRUE(b.IsLoaded());
    b.RemoveBackground();
    const uint32_t* p = b.Pixels();
    EXPECT_EQ(p[0], 0x0000FF00u);  // the green right neighbour's colour, still transparent
    EXPECT_EQ(p[1], 0xFF00FF00u);
    EXPECT_EQ(p[3], 0x00FF0000u);  // only filled or transparent neighbours: keeps its own
    EXPECT_EQ(p[4], 0x00090909u);  // the grey right neighbour
    const BitmapBounds bounds = b.GetBounds();
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.bottom, 1);

    CBitmap32 sub(b, 1, 0, 2, 2);
    EXPECT_TRUE(sub.IsLoaded());
    CBitmap32 tooWide(b, 1, 0, 3, 2);
    EXPECT_FALSE(tooWide.IsLoaded());
    EXPECT_EQ(tooWide.CreateRGBA(), nullptr);

    CBitmap32 filled(0, -3, 0x0000FFu);  // sides below 1 become 1
    EXPECT_EQ(filled.GetWidth(), 1);
    EXPECT_EQ(filled.Pixels()[0], 0xFFFF0000u);
    filled.Stretch(4, 2);
    EXPECT_EQ(filled.GetWidth(), 4);
    EXPECT_EQ(filled.Pixels()[7], 0xFFFF0000u);

    CBitmap32 grey(2, 1, 0x303030u);
    CBitmap32 target(3, 1, 0xFFFFFFu);
    target.SetAlphaFrom(grey);
    EXPECT_EQ(target.Pixels()[0] >> 24, 0x30u);
    EXPECT_EQ(target.Pixels()[2] >> 24, 0xFFu);  // outside the common area
}

TEST_F(ImageTest, SmoothingFadesNeighboursOfTransparentPixels) {
    CBitmap32 b(3, 1, 0xFFFFFFu);
    b.Pixels()[0] = 0x00FFFFFF;
    b.SmoothEdges();
    EXPECT_EQ(b.Pixels()[1] >> 24, 0xDFu);
    EXPECT_EQ(b.Pixels()[2] >> 24, 0xFFu);
}

}  // namespace

namespace {

TEST_F(ImageTest, GradientsRunFromTheFirstColourToTheSecond) {
    // Colours are 0xBBGGRR; pixels come out 0xFFRRGGBB.
    struct Case {
        const char* name;
        int32_t kind, w, h;
        std::vector<std::pair<int32_t, uint32_t>> want;  // pixel index, value
    };
    const Case cases[] = {
        {"horizontal", 0, 4, 1, {{0, 0xFF000000u}, {1, 0xFF400000u}, {2, 0xFF800000u}, {3, 0xFFBF0000u}}},
        {"vertical", 1, 1, 2, {{0, 0xFF000000u}, {1, 0xFF800000u}}},
        {"rectangle", 2, 4, 4, {{0, 0xFF000000u}, {5, 0xFF800000u}}},
        {"double horizontal", 4, 4, 1, {{0, 0xFF000000u}, {1, 0xFF800000u}, {2, 0xFF800000u}, {3, 0xFF000000u}}},
        {"double vertical", 5, 1, 3, {{0, 0xFF000000u}, {1, 0xFFAA0000u}, {2, 0xFF000000u}}},
        {"ellipse: corners keep the first colour", 3, 5, 5, {{0, 0xFF000000u}, {12, 0xFF660000u}}},
    };
    for (const Case& c : cases) {
        CBitmap32 b(c.w, c.h, 0x000000u, 0x0000FFu, c.kind);
        ASSERT_TRUE(b.IsLoaded()) << c.name;
        for (const auto& [at, value] : c.want) EXPECT_EQ(b.Pixels()[at], value) << c.name << " pixel " << at;
    }
}

}  // namespace

namespace {

// A BMP file: 14-byte file header, 40-byte info header, optional palette, rows bottom-up.
Bytes Bmp(int32_t w, int32_t h, uint16_t bits, const Bytes& palette, const Bytes& rowsBottomUp) {
    Bytes f(54 + palette.size() + rowsBottomUp.size());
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

TEST_F(ImageTest, BmpBlocksLoadTopDown) {
    // 24-bit, 2 x 2: bottom row blue, red; top row green, white (bytes blue, green, red).
    const Bytes bmp24 = Bmp(2, 2, 24, {}, {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255});
    TBitmap b;
    b.LoadFromStream(bmp24.data(), bmp24.size());
    ASSERT_NE(b.Block(), nullptr);
    EXPECT_EQ(b.GetFormat(), 6);
    EXPECT_EQ(b.GetPitch(), 6);
    CBitmap32 top(&b, false, false, false);
    ASSERT_TRUE(top.IsLoaded());
    EXPECT_EQ(top.Pixels()[0], 0xFF00FF00u);  // green, now the first row
    EXPECT_EQ(top.Pixels()[3], 0xFFFF0000u);  // red, bottom right
    CBitmap32 keep(&b, false, false, true);    // alpha is kept only from 32-bit images
    EXPECT_FALSE(keep.IsLoaded());

    // 8-bit with a palette becomes 32-bit with opaque alpha.
    const Bytes palette = {0, 0, 255, 0, 255, 0, 0, 0};  // index 0 red, 1 blue
    const Bytes bmp8 = Bmp(2, 1, 8, palette, {1, 0});
    TBitmap p;
    p.LoadFromStream(bmp8.data(), bmp8.size());
    ASSERT_NE(p.Block(), nullptr);
    EXPECT_EQ(p.GetFormat(), 7);
    CBitmap32 fromPalette(&p, false, false, true);
    ASSERT_TRUE(fromPalette.IsLoaded());
    EXPECT_EQ(fromPalette.Pixels()[0], 0xFF0000FFu);
    EXPECT_EQ(fromPalette.Pixels()[1], 0xFFFF0000u);

    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes notBm = bmp24;
    notBm[0] = 'X';
    Bytes wide = bmp24;
    wide[18] = 0xFF;
    wide[19] = 0x7F;
    Bytes offset = bmp24;
    offset[10] = 0xF0;
    offset[11] = 0xFF;
    const Case refused[] = {
        {"no BM magic", notBm},
        {"pixels beyond the file", wide},
        {"data offset beyond the file", offset},
        {"headers cut short", Bytes(bmp24.begin(), bmp24.begin() + 30)},
        {"empty", {}},
    };
    for (const Case& c : refused) {
        TBitmap r;
        r.LoadFromStream(c.data.data(), c.data.size());
        EXPECT_EQ(r.Block(), nullptr) << c.name;
    }
}

TEST_F(ImageTest, BitmapLoaderAndRoundTrips) {
    const uint32_t pixels[6] = {0x11223344u, 0xFF000000u, 0x80FFFFFFu, 1, 2, 3};
    BitmapLoader loader(pixels, 3, 2);
    EXPECT_EQ(loader.GetFrameCount(), 1);
    EXPECT_EQ(loader.CreateFrameBitmap(1), nullptr);
    TBitmap* frame = loader.CreateFrameBitmap(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetHeight(), 2);
    EXPECT_EQ(frame->GetFormat(), 7);
    CBitmap32 b(frame, false, false, true);
    ASSERT_TRUE(b.IsLoaded());
    EXPECT_EQ(b.Pixels()[0], 0x11223344u);
    EXPECT_EQ(b.Pixels()[5], 3u);
    TBitmap copy;
    copy.CopyFrom(frame);
    delete frame;
    TBitmap* back = b.CreateTBitmap();
    ASSERT_NE(back, nullptr);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    back->Lock(1, &row, &pitch);
    EXPECT_EQ(pitch, 12);
    uint32_t v;
    std::memcpy(&v, row, 4);
    EXPECT_EQ(v, 1u);
    std::memcpy(&v, copy.Lock(0, nullptr, nullptr) + 8, 4);
    EXPECT_EQ(v, 0x80FFFFFFu);
    delete back;
}

}  // namespace
