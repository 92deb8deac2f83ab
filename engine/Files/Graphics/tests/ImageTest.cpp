#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/tests/ImageEncoders.h"
#include "engine/Files/Option/Options.h"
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

TEST_F(ImageTest, PngColourTypesDecodeToRgba) {
    const Bytes palette = {255, 0, 0, 0, 0, 255};
    struct Case {
        const char* name;
        Bytes png;
        uint8_t first[4], second[4];
    };
    const Case cases[] = {
        {"RGBA", Image_EncodePng(2, 1, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4, 5, 6, 7, 8}), {1, 2, 3, 4}, {5, 6, 7, 8}},
        {"RGB gets opaque alpha", Image_EncodePng(2, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3, 5, 6, 7}), {1, 2, 3, 255},
         {5, 6, 7, 255}},
        {"gray", Image_EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, {9, 200}), {9, 9, 9, 255}, {200, 200, 200, 255}},
        {"gray with alpha", Image_EncodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, {9, 10, 200, 20}), {9, 9, 9, 10},
         {200, 200, 200, 20}},
        {"palette without transparency", Image_EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette), {255, 0, 0, 255},
         {0, 0, 255, 255}},
        {"palette keeps its transparency chunk", Image_EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, palette, {0, 128}),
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
    const Bytes a = Image_EncodePng(1, 1, PNG_COLOR_TYPE_RGBA, {1, 2, 3, 4});
    const Bytes b = Image_EncodePng(2, 2, PNG_COLOR_TYPE_RGBA, Bytes(16, 7));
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
    const Bytes png = Image_EncodePng(3, 3, PNG_COLOR_TYPE_RGBA, rows);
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
    const Bytes good = Image_EncodePng(4, 4, PNG_COLOR_TYPE_RGBA, Bytes(64, 1));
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
        const Bytes jpg = Image_EncodeJpeg(8, 8, c.components, c.pixels);
        int32_t w = 0, h = 0;
        uint8_t* px = JPEG_Decode(jpg.data(), static_cast<int32_t>(jpg.size()), &w, &h);
        ASSERT_NE(px, nullptr) << c.name;
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(px[4 * 27 + k], c.want[k], 3) << c.name << " channel " << k;
        MemoryManager_Free(px);
    }
    const Bytes jpg = Image_EncodeJpeg(8, 8, 1, Bytes(64, 1));
    int32_t w = 0, h = 0;
    const Bytes head(jpg.begin(), jpg.begin() + 20);
    EXPECT_EQ(JPEG_Decode(head.data(), static_cast<int32_t>(head.size()), &w, &h), nullptr);
    const Bytes junk(100, 0xAB);
    EXPECT_EQ(JPEG_Decode(junk.data(), static_cast<int32_t>(junk.size()), &w, &h), nullptr);
}

TEST_F(ImageTest, GifTransparencyComesFromTheControlExtension) {
    const Bytes indexes = {0, 1, 2, 3};
    int32_t w = 0, h = 0;
    const Bytes opaque = Image_EncodeGif(2, 2, indexes, -1);
    uint8_t* px = GIF_Decode(opaque.data(), static_cast<int32_t>(opaque.size()), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    const uint8_t want[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(px, want, 16));
    MemoryManager_Free(px);
    const Bytes keyed = Image_EncodeGif(2, 2, indexes, 1);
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

TEST_F(ImageTest, BmpBlocksLoadTopDown) {
    // 24-bit, 2 x 2: bottom row blue, red; top row green, white (bytes blue, green, red).
    const Bytes bmp24 = Image_EncodeBmp(2, 2, 24, {}, {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255});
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
    const Bytes bmp8 = Image_EncodeBmp(2, 1, 8, palette, {1, 0});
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

namespace {

// One 16 x 8 image in each format, decoded under each kind of limit: the caller's largest
// width and height (BMP blocks have none) and the pixel limit setting.
TEST_F(ImageTest, DecodersRefuseImagesOverTheLimits) {
    const Bytes rgba(16 * 8 * 4, 0x40), rgb(16 * 8 * 3, 0x40), indexes(16 * 8, 2);
    struct Format {
        const char* name;
        Bytes data;
        bool sized;  // takes the caller's largest width and height
    };
    const Format formats[] = {
        {"PNG", Image_EncodePng(16, 8, PNG_COLOR_TYPE_RGBA, rgba), true},
        {"JPEG", Image_EncodeJpeg(16, 8, 3, rgb), true},
        {"progressive JPEG", Image_EncodeJpeg(16, 8, 3, rgb, true), true},
        {"GIF", Image_EncodeGif(16, 8, indexes, -1), true},
        {"BMP", Image_EncodeBmp(16, 8, 24, {}, rgb), false},
    };
    struct Limit {
        const char* name;
        int32_t largestWidth, largestHeight;
        int64_t maxPixels;
        bool decodes;
    };
    const Limit limits[] = {
        {"exactly the image", 16, 8, 128, true},
        {"one column short", 15, 8, 128, false},
        {"one row short", 16, 7, 128, false},
        {"one pixel over the setting", 16, 8, 127, false},
    };
    for (const Format& f : formats) {
        for (const Limit& l : limits) {
            if (!f.sized && (l.largestWidth != 16 || l.largestHeight != 8)) continue;
            g_EngineSettings.imageMaxPixels = l.maxPixels;
            const int32_t size = static_cast<int32_t>(f.data.size());
            int32_t w = 0, h = 0;
            bool decoded = false;
            if (f.name[0] == 'P') {
                decoded = PNG_Decode(f.data.data(), size, &w, &h, false, l.largestWidth, l.largestHeight) != nullptr;
                PNG_FreeDecoded();
            } else if (f.name[0] == 'B') {
                TBitmap b;
                b.LoadFromStream(f.data.data(), f.data.size());
                decoded = b.Block() != nullptr;
                w = b.GetWidth();
                h = b.GetHeight();
            } else {
                uint8_t* px = f.name[0] == 'G'
                                  ? GIF_Decode(f.data.data(), size, &w, &h, l.largestWidth, l.largestHeight)
                                  : JPEG_Decode(f.data.data(), size, &w, &h, l.largestWidth, l.largestHeight);
                decoded = px != nullptr;
                MemoryManager_Free(px);
            }
            EXPECT_EQ(decoded, l.decodes) << f.name << ", " << l.name;
            EXPECT_TRUE(!decoded || (w == 16 && h == 8)) << f.name << ", " << l.name;
        }
    }
    g_EngineSettings = EngineSettings{};
}

// GIF frames are read only up to the first image, whose frame is checked like the screen; a
// cut-off stream fails wherever it ends.
TEST_F(ImageTest, GifFirstFramesAreCheckedBeforeTheyAreRead) {
    Bytes indexes(8 * 8);
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>((i / 8) % 4);
    const Bytes plain = Image_EncodeGif(8, 8, indexes, -1);
    const Bytes interlaced = Image_EncodeGif(8, 8, indexes, -1, true);
    int32_t w = 0, h = 0;
    uint8_t* a = GIF_Decode(plain.data(), static_cast<int32_t>(plain.size()), &w, &h);
    uint8_t* b = GIF_Decode(interlaced.data(), static_cast<int32_t>(interlaced.size()), &w, &h);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(0, std::memcmp(a, b, 8 * 8 * 4));  // rows land in place whatever their order
    MemoryManager_Free(a);
    MemoryManager_Free(b);

    // The image descriptor follows the 13-byte header and the 12-byte colour table; its width
    // and height words are at 5 and 7.
    const size_t desc = 13 + 12;
    ASSERT_EQ(plain[desc], 0x2C);
    Bytes hugeFrame = plain;
    hugeFrame[desc + 5] = hugeFrame[desc + 6] = hugeFrame[desc + 7] = hugeFrame[desc + 8] = 0xFF;
    EXPECT_EQ(GIF_Decode(hugeFrame.data(), static_cast<int32_t>(hugeFrame.size()), &w, &h), nullptr);
    for (size_t cut = 1; cut + 1 < plain.size(); ++cut) {
        EXPECT_EQ(GIF_Decode(plain.data(), static_cast<int32_t>(cut), &w, &h), nullptr) << cut;
    }
    // Everything after the first image is never read.
    Bytes trailing = plain;
    trailing.back() = 0x2C;
    trailing.insert(trailing.end(), 30, 0xEE);
    a = GIF_Decode(trailing.data(), static_cast<int32_t>(trailing.size()), &w, &h);
    EXPECT_NE(a, nullptr);
    MemoryManager_Free(a);
}

// A JPEG stream that ends early fails instead of decoding made-up data to its end.
TEST_F(ImageTest, CutJpegStreamsFail) {
    const Bytes rgb(32 * 32 * 3, 0x90);
    for (const bool progressive : {false, true}) {
        const Bytes jpg = Image_EncodeJpeg(32, 32, 3, rgb, progressive);
        int32_t w = 0, h = 0;
        for (size_t cut : {jpg.size() / 4, jpg.size() / 2, jpg.size() - 40}) {
            EXPECT_EQ(JPEG_Decode(jpg.data(), static_cast<int32_t>(cut), &w, &h), nullptr)
                << (progressive ? "progressive " : "") << cut;
        }
    }
}

}  // namespace
