#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/DrawColour.h"
#include "engine/Files/Graphics/Device/Shader.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Platform/MemoryManager.h"

namespace {

struct Corner {
    float x, y, u, v;
    uint32_t colour;
};

class TextureTableTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 128, 128);
        Rec()->SetKeepVertices(true);
        std::vector<uint8_t> pixels(100 * 60 * 4, 0xFF);
        page = GR_Texture_AddFromPixels(100, 60, pixels.data(), static_cast<int32_t>(pixels.size()));
        std::vector<uint8_t> small(32 * 32 * 4, 0x80);
        tile = GR_Texture_AddFromPixels(32, 32, small.data(), static_cast<int32_t>(small.size()));
        entry = TexturePageEntry{10, 20, 30, 40, 4, 6, 30, 40, 48, 64, static_cast<int16_t>(page)};
        trimmed = TexturePageEntry{0, 0, 20, 20, 4, 6, 20, 20, 32, 32, static_cast<int16_t>(page)};
        GR_Draw_SetAlpha(1);
        g_CornerIdsEnabled = false;
        g_View.depth = 0;
        Rec()->ClearRecords();
    }
    void TearDown() override {
        g_CornerIdsEnabled = false;
        GraphicsTest::TearDown();
    }
    // Everything drawn since the last call, one entry per vertex, and the number of draw calls.
    std::vector<Corner> Drawn(size_t* draws = nullptr) {
        GR_Batch_Flush();
        std::vector<Corner> out;
        for (const RecordedDraw& d : Rec()->Draws()) {
            for (size_t at = 0; at + 24 <= d.vertices.size(); at += 24) {
                VertexTextured v;
                std::memcpy(&v, d.vertices.data() + at, 24);
                out.push_back(Corner{v.x, v.y, v.u, v.v, v.colour});
            }
        }
        if (draws) *draws = Rec()->Draws().size();
        Rec()->ClearRecords();
        return out;
    }
public:
    int32_t page = -1, tile = -1;
    TexturePageEntry entry{}, trimmed{};
};

// Six vertices of an axis-aligned quad in the batch's order.
std::vector<Corner> Box(float l, float t, float r, float b, float u0, float v0, float u1, float v1, uint32_t c) {
    return {{l, t, u0, v0, c}, {r, t, u1, v0, c}, {r, b, u1, v1, c},
            {r, b, u1, v1, c}, {l, b, u0, v1, c}, {l, t, u0, v0, c}};
}

void ExpectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " vertex " << i;
        EXPECT_NEAR(got[i].u, want[i].u, 1e-6) << what << " vertex " << i;
        EXPECT_NEAR(got[i].v, want[i].v, 1e-6) << what << " vertex " << i;
        EXPECT_EQ(got[i].colour, want[i].colour) << what << " vertex " << i;
    }
}

TEST_F(TextureTableTest, EachQuadVariantEmitsItsCorners) {
    constexpr float U = 1.0f / 128, V = 1.0f / 64;
    struct Case {
        const char* name;
        std::function<bool(TextureTableTest&)> draw;
        std::vector<Corner> want;
    };
    const std::vector<Case> cases = {
        {"whole image: 100 x 60 in a 128 x 64 texture",
         [](TextureTableTest& t) { return GR_Texture_Draw(t.page, 0, 0, 5, 7, 1, 1, 0, 0xFFFFFF, 1); },
         Box(5, 7, 105, 67, 0, 0, 0.78125f, 0.9375f, 0xFFFFFFFF)},
        {"whole image: a rotation below 0.001 is ignored",
         [](TextureTableTest& t) { return GR_Texture_Draw(t.page, 0, 0, 5, 7, 1, 1, 0.0005f, 0xFFFFFF, 1); },
         Box(5, 7, 105, 67, 0, 0, 0.78125f, 0.9375f, 0xFFFFFFFF)},
        {"whole image: origin and scale",
         [](TextureTableTest& t) { return GR_Texture_Draw(t.page, 10, 5, 50, 50, 0.5f, 2, 0, 0x123456, 1); },
         Box(45, 40, 95, 160, 0, 0, 0.78125f, 0.9375f, 0xFF123456)},
        {"entry: trimmed image at its offsets, alpha 0.5",
         [](TextureTableTest& t) { return GR_Texture_DrawEntry(&t.entry, 8, 10, 50, 50, 2, 2, 0, 0x0000FF, 0.5f); },
         Box(42, 42, 102, 122, 10 * U, 20 * V, 40 * U, 60 * V, 0x7F0000FF)},
        {"entry: alpha above 1 is opaque",
         [](TextureTableTest& t) { return GR_Texture_DrawEntry(&t.entry, 0, 0, 0, 0, 1, 1, 0, 0x00FF00, 1.5f); },
         Box(4, 6, 34, 46, 10 * U, 20 * V, 40 * U, 60 * V, 0xFF00FF00)},
        {"entry: alpha below 0 is transparent",
         [](TextureTableTest& t) { return GR_Texture_DrawEntry(&t.entry, 0, 0, 0, 0, 1, 1, 0, 0x00FF00, -0.2f); },
         Box(4, 6, 34, 46, 10 * U, 20 * V, 40 * U, 60 * V, 0x0000FF00)},
        {"part of the image",
         [](TextureTableTest& t) { return GR_Texture_DrawPart(t.page, 8, 4, 16, 8, 20, 30, 2, 1, 0, 0xFFFFFF, 1); },
         Box(20, 30, 52, 38, 8 * U, 4 * V, 24 * U, 12 * V, 0xFFFFFFFF)},
        {"entry part: untrimmed (0, 0, 32, 32) of a frame trimmed to (4, 6) 20 x 20",
         [](TextureTableTest& t) {
             return GR_Texture_DrawEntryPart(&t.trimmed, 0, 0, 32, 32, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
         },
         Box(14, 16, 34, 36, 0, 0, 20 * U, 20 * V, 0xFFFFFFFF)},
        {"entry part: scaled offsets",
         [](TextureTableTest& t) {
             return GR_Texture_DrawEntryPart(&t.trimmed, 0, 0, 32, 32, 10, 10, 2, 3, 0, 0xFFFFFF, 1);
         },
         Box(18, 28, 58, 88, 0, 0, 20 * U, 20 * V, 0xFFFFFFFF)},
        {"general: four corner colours",
         [](TextureTableTest& t) {
             return GR_Texture_DrawGeneral(t.page, 0, 0, 10, 10, 0, 0, 1, 1, 0, 0x1, 0x2, 0x3, 0x4, 1);
         },
         {{0, 0, 0, 0, 0xFF000001}, {10, 0, 10 * U, 0, 0xFF000002}, {10, 10, 10 * U, 10 * V, 0xFF000003},
          {10, 10, 10 * U, 10 * V, 0xFF000003}, {0, 10, 0, 10 * V, 0xFF000004}, {0, 0, 0, 0, 0xFF000001}}},
        {"entry general: clipped like the part form",
         [](TextureTableTest& t) {
             return GR_Texture_DrawEntryGeneral(&t.trimmed, 0, 0, 32, 32, 10, 10, 1, 1, 0, 0x1, 0x2, 0x3, 0x4, 1);
         },
         {{14, 16, 0, 0, 0xFF000001}, {34, 16, 20 * U, 0, 0xFF000002}, {34, 36, 20 * U, 20 * V, 0xFF000003},
          {34, 36, 20 * U, 20 * V, 0xFF000003}, {14, 36, 0, 20 * V, 0xFF000004}, {14, 16, 0, 0, 0xFF000001}}},
        {"entry on four free corners",
         [](TextureTableTest& t) {
             return GR_Texture_DrawEntryCorners(&t.entry, 0, 0, 10, 1, 12, 20, -2, 18, 0xFFFFFF, 1);
         },
         {{0, 0, 10 * U, 20 * V, 0xFFFFFFFF}, {10, 1, 40 * U, 20 * V, 0xFFFFFFFF},
          {12, 20, 40 * U, 60 * V, 0xFFFFFFFF}, {12, 20, 40 * U, 60 * V, 0xFFFFFFFF},
          {-2, 18, 10 * U, 60 * V, 0xFFFFFFFF}, {0, 0, 10 * U, 20 * V, 0xFFFFFFFF}}},
        {"simple: white with the draw alpha",
         [](TextureTableTest& t) {
             GR_Draw_SetAlpha(0.25f);
             return GR_Texture_DrawSimple(t.tile, 3, 4);
         },
         Box(3, 4, 35, 36, 0, 0, 1, 1, 0x3FFFFFFF)},
        {"entry simple: at its offsets",
         [](TextureTableTest& t) { return GR_Texture_DrawEntrySimple(&t.entry, 100, 50); },
         Box(104, 56, 134, 96, 10 * U, 20 * V, 40 * U, 60 * V, 0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.draw(*this)) << c.name;
        ExpectCorners(Drawn(), c.want, c.name);
        GR_Draw_SetAlpha(1);
    }
}

TEST_F(TextureTableTest, RotationTurnsCornersAboutThePosition) {
    // Angle pi/2: (px, py) lands at (x + py, y - px).
    ASSERT_TRUE(GR_Texture_DrawPart(page, 0, 0, 10, 4, 50, 50, 1, 1, 1.5707964f, 0xFFFFFF, 1));
    const std::vector<Corner> got = Drawn();
    ASSERT_EQ(got.size(), 6u);
    const float want[4][2] = {{50, 50}, {50, 40}, {54, 40}, {54, 50}};
    const int order[4] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[order[i]].x, want[i][0], 1e-4) << i;
        EXPECT_NEAR(got[order[i]].y, want[i][1], 1e-4) << i;
    }
    // The general form applies rotations the others ignore.
    ASSERT_TRUE(GR_Texture_DrawGeneral(page, 0, 0, 100, 10, 0, 0, 1, 1, 0.0005f, 0, 0, 0, 0, 1));
    const std::vector<Corner> general = Drawn();
    EXPECT_NEAR(general[1].y, -100 * std::sin(0.0005f), 1e-5);
}

TEST_F(TextureTableTest, CornerIdsMarkEachCorner) {
    g_CornerIdsEnabled = true;
    ASSERT_TRUE(GR_Texture_DrawEntry(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const std::vector<Corner> got = Drawn();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].colour, 0xFFFEFFFEu);  // top-left: neither bit
    EXPECT_EQ(got[1].colour, 0xFFFEFFFFu);  // top-right: bit 0
    EXPECT_EQ(got[2].colour, 0xFFFFFFFEu);  // bottom-right: bit 16
    EXPECT_EQ(got[4].colour, 0xFFFFFFFFu);  // bottom-left: both
}

TEST_F(TextureTableTest, IndexTilingDrawsOneFanPerTile) {
    // A 32-pixel image from x = 10 over a view from 0, 100 wide: columns at -22, 10, 42, 74.
    ASSERT_TRUE(GR_Texture_DrawTiled(tile, 0, 0, 10, 0, 1, 1, true, false, 0, 0, 100, 100, 0xFFFFFF, 1));
    size_t draws = 0;
    const std::vector<Corner> got = Drawn(&draws);
    EXPECT_EQ(draws, 4u);
    ASSERT_EQ(got.size(), 4u * 6u);  // each fan of four is drawn as two triangles
    const float lefts[4] = {-22, 10, 42, 74};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[6 * i].x, lefts[i]) << i;
    // Tiled both ways over a view far to the right still starts at the view.
    ASSERT_TRUE(GR_Texture_DrawTiled(tile, 0, 0, 0, 0, 1, 1, true, true, 1e6f, 0, 64, 64, 0xFFFFFF, 1));
    const std::vector<Corner> far = Drawn(&draws);
    EXPECT_EQ(draws, 3u * 2u);
    EXPECT_LE(far[0].x, 1e6f);
    EXPECT_GT(far[0].x + 32, 1e6f - 1);
}

TEST_F(TextureTableTest, EntryTilingCoversTheVisibleRectangleInOneBatch) {
    g_View.visibleLeft = 0;
    g_View.visibleTop = 0;
    g_View.visibleRight = 64;
    g_View.visibleBottom = 64;
    const TexturePageEntry full{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(tile)};
    ASSERT_TRUE(GR_Texture_DrawEntryTiled(&full, 0, 0, 5, 7, 1, 1, true, true, 0xFFFFFF, 1));
    size_t draws = 0;
    const std::vector<Corner> got = Drawn(&draws);
    EXPECT_EQ(draws, 1u);
    // (64 + 31) / 32 + 2 = 4 columns and rows, from fmod(5, 32) - 32 and fmod(7, 32) - 32.
    ASSERT_EQ(got.size(), 16u * 6u);
    EXPECT_EQ(got[0].x, -27);
    EXPECT_EQ(got[0].y, -25);
    EXPECT_EQ(got[6 * 3].x, -27 + 96);
    EXPECT_EQ(got[6 * 15].y, -25 + 96);
    // Not tiled either way: one plain draw.
    ASSERT_TRUE(GR_Texture_DrawEntryTiled(&full, 0, 0, 5, 7, 1, 1, false, false, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 6u);
    EXPECT_FALSE(GR_Texture_DrawEntryTiled(&full, 0, 0, 5, 7, 0.00001f, 1, true, true, 0xFFFFFF, 1));
}

// A view as large as a data file may make it would ask for billions of tiles: both tiled
// draws stop at a bound and say so once.
TEST_F(TextureTableTest, TiledDrawsOfAHugeViewStopAtABound) {
    Rec()->SetKeepVertices(false);
    g_View.visibleLeft = 0;
    g_View.visibleTop = 0;
    g_View.visibleRight = 1 << 30;
    g_View.visibleBottom = 1 << 30;
    const TexturePageEntry full{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(tile)};
    auto vertices = [this] {
        GR_Batch_Flush();
        int64_t n = 0;
        for (const RecordedDraw& d : Rec()->Draws()) n += d.vertexCount;
        Rec()->ClearRecords();
        return n;
    };
    ASSERT_TRUE(GR_Texture_DrawEntryTiled(&full, 0, 0, 0, 0, 1, 1, true, true, 0xFFFFFF, 1));
    EXPECT_EQ(vertices(), int64_t{1 << 20} * 6);
    ASSERT_TRUE(GR_Texture_DrawTiled(tile, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 1e9f, 1e9f, 0xFFFFFF, 1));
    EXPECT_EQ(vertices(), int64_t{1 << 20} * 6);  // fans reach the device as triangle lists
    const std::string said = TakeConsole();
    EXPECT_NE(said.find("only the first 1048576 are drawn"), std::string::npos) << said;
    EXPECT_EQ(said.find("Tiled drawing", said.find("Tiled drawing") + 1), std::string::npos) << said;
}

TEST_F(TextureTableTest, NothingDrawsWithoutALoadedPage) {
    TexturePageEntry stray = entry;
    stray.texturePage = 999;
    EXPECT_FALSE(GR_Texture_Draw(999, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_Draw(-1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_DrawEntry(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_DrawEntry(&stray, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(GR_Texture_DrawEntrySimple(&stray, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawEntryTiled(&stray, 0, 0, 0, 0, 1, 1, true, true, 0, 1));
    GR_Texture_Delete(page);
    EXPECT_FALSE(GR_Texture_Exists(page));
    EXPECT_FALSE(GR_Texture_DrawEntry(&entry, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_TRUE(Drawn().empty());
    // The freed slot is the next one handed out.
    std::vector<uint8_t> px(4 * 4 * 4, 0);
    EXPECT_EQ(GR_Texture_AddFromPixels(4, 4, px.data(), static_cast<int32_t>(px.size())), page);
}

TEST_F(TextureTableTest, AlphaMapsBecomeWhitePixelsWithThatAlpha) {
    const uint8_t map[6] = {0, 0x40, 0x80, 0xC0, 0xFF, 0x01};
    const int32_t index = GR_Texture_AddAlphaMap(3, 2, map);
    ASSERT_TRUE(GR_Texture_Exists(index));
    const GRTexture* t = GR_Texture_GetTexture(index);
    ASSERT_NE(t->pixels, nullptr);
    uint32_t p[2];
    std::memcpy(&p[0], t->pixels + 4, 4);
    std::memcpy(&p[1], t->pixels + (t->width + 1) * 4, 4);
    EXPECT_EQ(p[0], 0x40FFFFFFu);
    EXPECT_EQ(p[1], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(GR_Texture_GetUVWidth(index), 3.0f / t->width);
    EXPECT_EQ(GR_Texture_AddAlphaMap(0, 2, map), -1);
}

}  // namespace

namespace {

// PNG pages (the TXTR chunk's images) are decoded when their texture is first made.
TEST_F(TextureTableTest, PngPagesDecodeOnFirstUse) {
    // 2 x 1: a black and a white opaque pixel.
    static const uint8_t kPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F,
        0x8A, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0xF8,
        0x0F, 0x02, 0x00, 0x0E, 0xFA, 0x04, 0xFC, 0x45, 0xB0, 0x1D, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const int32_t index = GR_Texture_AddFromImage(kPng, sizeof kPng, 0, true);
    ASSERT_TRUE(GR_Texture_Exists(index));
    EXPECT_EQ(GR_Texture_GetEntry(index)->width, 2);
    TextureTable_Prefetch(index);
    GRTexture* t = GR_Texture_GetTexture(index);
    ASSERT_NE(t->device, nullptr);
    uint8_t* px = GR_D3D_ReadPixels(t, 0, 0, 2, 1);
    ASSERT_NE(px, nullptr);
    const uint8_t want[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(px, want, 8));
    MemoryManager_Free(px);
}

}  // namespace

namespace {

TEST_F(TextureTableTest, BuiltinImagesByIndex) {
    // Two RAW 1 x 1 images behind a two-entry table.
    std::vector<uint8_t> table(4 + 2 * 8);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(table.data() + at, &v, 4); };
    put(0, 2);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t offset = static_cast<uint32_t>(table.size());
        const int32_t raw[4] = {0x20574152, 1, 1, 0};  // "RAW ", 1 x 1, 32-bit
        table.resize(table.size() + 20);
        std::memcpy(table.data() + offset, raw, 16);
        put(4 + 8 * i, 20);
        put(8 + 8 * i, offset);
    }
    BuiltinImages_Register(table.data());
    GRTexture* t = GR_Texture_CreateBuiltin(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->image, table.data() + 40);
    EXPECT_TRUE(BuiltinImages_Contains(t->image));
    EXPECT_FALSE(BuiltinImages_Contains(table.data() + table.size()));
    EXPECT_EQ(GR_Texture_CreateBuiltin(2), nullptr);
    EXPECT_EQ(GR_Texture_CreateBuiltin(-1), nullptr);
    GR_Texture_Free(t);
    BuiltinImages_Register(nullptr);
}

}  // namespace

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

bool NameBroken(const TexturePageEntry*, char* out, size_t size) {
    std::snprintf(out, size, "sprite sprBroken");
    return true;
}

std::vector<uint8_t> Raw(int32_t width, int32_t height, size_t pixelBytes) {
    std::vector<uint8_t> image(16 + pixelBytes, 0x7F);
    const int32_t header[4] = {0x20574152, width, height, 0};  // "RAW ", 32-bit pixels
    std::memcpy(image.data(), header, 16);
    return image;
}

// A damaged page is looked at once: one line names the page and what draws it, the image is
// never decoded again, and every draw of it shows white.
TEST_F(TextureTableTest, DamagedPagesAreReportedOnceAndDrawWhite) {
    // The 2 x 1 PNG of PngPagesDecodeOnFirstUse with its compressed data spoiled.
    std::vector<uint8_t> png = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F,
        0x8A, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0xF8,
        0x0F, 0x02, 0x00, 0x0E, 0xFA, 0x04, 0xFC, 0x45, 0xB0, 0x1D, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    png[44] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* reason;
        size_t boxes;
    };
    const Case cases[] = {
        {"largest sizes", Raw(0x7FFFFFFF, 0x7FFFFFFF, 16), "its size 2147483647 x 2147483647 is outside", 1},
        {"negative size", Raw(-4, 4, 16), "its size -4 x 4 is outside", 0},
        {"short pixels", Raw(64, 64, 100), "100 bytes hold less than its 64 x 64 pixels", 0},
        {"spoiled PNG", png, "its PNG image of 2 x 1 does not decode", 0},
    };
    TextureTable_SetEntryOwner(NameBroken);
    for (const Case& c : cases) {
        s_boxes.clear();
        TakeConsole();
        const int32_t index = GR_Texture_AddFromImage(c.image.data(), static_cast<int32_t>(c.image.size()), 0, true);
        ASSERT_TRUE(GR_Texture_Exists(index)) << c.name;
        const TexturePageEntry broken{0, 0, 2, 1, 0, 0, 2, 1, 2, 1, static_cast<int16_t>(index)};
        for (int32_t i = 0; i < 50; ++i) {
            EXPECT_TRUE(GR_Texture_DrawEntry(&broken, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 1)) << c.name;
            EXPECT_TRUE(GR_Texture_Draw(index, 0, 0, 5, 5, 1, 1, 0, 0xFFFFFF, 1)) << c.name;
            ASSERT_EQ(Drawn().size(), 12u) << c.name;
            EXPECT_EQ(Rec()->BoundTexture(GR_Shader_BaseSamplerSlot()), GR_Texture_White()->device->handle) << c.name;
        }
        TextureTable_Prefetch(index);
        const std::string log = TakeConsole();
        const std::string line = "Texture page " + std::to_string(index) + " is damaged (" + c.reason;
        EXPECT_EQ(Count(log, "Texture page "), 1u) << c.name << ": " << log;
        EXPECT_EQ(Count(log, line), 1u) << c.name << ": " << log;
        EXPECT_EQ(Count(log, ", drawing sprite sprBroken; it draws white\n"), 1u) << c.name << ": " << log;
        EXPECT_LE(Count(log, "ReadPNG"), 1u) << c.name << ": decoded again";
        EXPECT_EQ(s_boxes.size(), c.boxes) << c.name;
        EXPECT_EQ(GR_Texture_GetTexture(index)->device, nullptr) << c.name;
        GR_Texture_Delete(index);
    }
    TextureTable_SetEntryOwner(nullptr);
}

}  // namespace
