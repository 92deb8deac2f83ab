#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Device/DrawColour.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/MemoryManager.h"

namespace {

struct Corner {
    float x, y, u, v;
    uint32_t colour;
};

// A 4-frame 16 x 16 sprite with its origin in the middle; frame k lies at (16k, 0) on a
// 64 x 64 page.
class SpriteDrawTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 128, 128);
        Rec()->SetKeepVertices(true);
        std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
        page = GR_Texture_AddFromPixels(64, 64, pixels.data(), static_cast<int32_t>(pixels.size()));
        for (int16_t k = 0; k < 4; ++k) {
            entries[k] = TexturePageEntry{static_cast<int16_t>(16 * k), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                          static_cast<int16_t>(page)};
        }
        sprite.width = sprite.height = 16;
        sprite.xOrigin = sprite.yOrigin = 8;
        sprite.frameCount = 4;
        sprite.boundingRadius = 12;
        sprite.name = "sprTest";
        sprite.frames = static_cast<const TexturePageEntry**>(
            MemoryManager_Alloc(sizeof(TexturePageEntry*) * 4, "SpriteDrawTest", __LINE__, true));
        for (int k = 0; k < 4; ++k) sprite.frames[k] = &entries[k];
        GR_View_SetArea(0, 0, 128, 128, 0);
        GR_Draw_SetAlpha(1);
        g_LayerRuntime = false;
        Rec()->ClearRecords();
        TakeConsole();
    }
    void TearDown() override {
        g_View.mode3D = false;
        g_View.orthographicFlag = false;
        g_LayerRuntime = false;
        g_CameraManager.SetActiveCamera(-1);
        sprite.Clear();
        GraphicsTest::TearDown();
    }
    std::vector<Corner> Drawn() {
        GR_Batch_Flush();
        std::vector<Corner> out;
        for (const RecordedDraw& d : Rec()->Draws()) {
            for (size_t at = 0; at + 24 <= d.vertices.size(); at += 24) {
                VertexTextured v;
                std::memcpy(&v, d.vertices.data() + at, 24);
                out.push_back(Corner{v.x, v.y, v.u, v.v, v.colour});
            }
        }
        Rec()->ClearRecords();
        return out;
    }

public:
    int32_t page = -1;
    TexturePageEntry entries[4]{};
    CSprite sprite;
};

std::vector<Corner> Box(float l, float t, float r, float b, float u0, float u1, uint32_t c) {
    const float v0 = 0, v1 = 0.25f;
    return {{l, t, u0, v0, c}, {r, t, u1, v0, c}, {r, b, u1, v1, c},
            {r, b, u1, v1, c}, {l, b, u0, v1, c}, {l, t, u0, v0, c}};
}

TEST_F(SpriteDrawTest, EachVariantEmitsItsQuad) {
    constexpr uint32_t W = 0xFFFFFFFF;
    struct Case {
        const char* name;
        std::function<void(CSprite&)> draw;
        std::vector<Corner> want;
    };
    const std::vector<Case> cases = {
        {"draw: image 5.7 is frame 1", [](CSprite& s) { s.Draw(5.7f, 50, 50, 1, 1, 0, 0xFFFFFF, 1); },
         Box(42, 42, 58, 58, 0.25f, 0.5f, W)},
        {"draw: image -1 is frame 3", [](CSprite& s) { s.Draw(-1, 50, 50, 1, 1, 0, 0xFFFFFF, 1); },
         Box(42, 42, 58, 58, 0.75f, 1, W)},
        {"draw: scaled about the origin, colour and alpha",
         [](CSprite& s) { s.Draw(0, 50, 50, 2, 0.5f, 0, 0x0000FF, 0.5f); }, Box(34, 46, 66, 54, 0, 0.25f, 0x7F0000FF)},
        {"draw simple: unscaled at the origin, draw alpha", [](CSprite& s) {
             GR_Draw_SetAlpha(0.5f);
             s.DrawSimple(6, 20, 30);
         },
         Box(12, 22, 28, 38, 0.5f, 0.75f, 0x7FFFFFFF)},
        {"part", [](CSprite& s) { s.DrawPart(0, 4, 0, 8, 16, 10, 10, 2, 1, 0xFFFFFF, 1); },
         Box(10, 10, 26, 26, 4.0f / 64, 12.0f / 64, W)},
        {"stretched: 16 x 16 to 32 x 8, origin ignored",
         [](CSprite& s) { s.DrawStretched(1, 10, 10, 32, 8, 0xFFFFFF, 1); }, Box(10, 10, 42, 18, 0.25f, 0.5f, W)},
        {"general: corner colours",
         [](CSprite& s) { s.DrawGeneral(0, 0, 0, 16, 16, 20, 20, 1, 1, 0, 1, 2, 3, 4, 1); },
         {{20, 20, 0, 0, 0xFF000001}, {36, 20, 0.25f, 0, 0xFF000002}, {36, 36, 0.25f, 0.25f, 0xFF000003},
          {36, 36, 0.25f, 0.25f, 0xFF000003}, {20, 36, 0, 0.25f, 0xFF000004}, {20, 20, 0, 0, 0xFF000001}}},
        {"pos: four free corners",
         [](CSprite& s) { s.DrawPos(2, 0, 0, 10, 2, 12, 20, -2, 18, 0xFFFFFF, 1); },
         {{0, 0, 0.5f, 0, W}, {10, 2, 0.75f, 0, W}, {12, 20, 0.75f, 0.25f, W},
          {12, 20, 0.75f, 0.25f, W}, {-2, 18, 0.5f, 0.25f, W}, {0, 0, 0.5f, 0, W}}},
    };
    for (const Case& c : cases) {
        c.draw(sprite);
        GR_Draw_SetAlpha(1);
        const std::vector<Corner> got = Drawn();
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-3) << c.name << " vertex " << i;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-3) << c.name << " vertex " << i;
            EXPECT_NEAR(got[i].u, c.want[i].u, 1e-6) << c.name << " vertex " << i;
            EXPECT_NEAR(got[i].v, c.want[i].v, 1e-6) << c.name << " vertex " << i;
            EXPECT_EQ(got[i].colour, c.want[i].colour) << c.name << " vertex " << i;
        }
    }
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(SpriteDrawTest, AngleTurnsAboutThePositionAnticlockwise) {
    sprite.Draw(0, 50, 50, 1, 1, 90, 0xFFFFFF, 1);
    const std::vector<Corner> got = Drawn();
    ASSERT_EQ(got.size(), 6u);
    // Top-left corner (-8, -8) from the position turns to (-8, +8): y grows downwards.
    EXPECT_NEAR(got[0].x, 42, 1e-3);
    EXPECT_NEAR(got[0].y, 58, 1e-3);
    EXPECT_NEAR(got[1].x, 42, 1e-3);  // top-right (8, -8) to (-8, -8)
    EXPECT_NEAR(got[1].y, 42, 1e-3);
}

TEST_F(SpriteDrawTest, CullingByRadius) {
    struct Case {
        const char* name;
        std::function<void(SpriteDrawTest&)> setup;
        std::function<void(CSprite&)> draw;
        bool drawn;
    };
    // The local visible rectangle starts at 0: radius 20 at x = -25 is outside at scale 1.
    const std::vector<Case> cases = {
        {"draw, scale 1", nullptr, [](CSprite& s) { s.Draw(0, -25, 50, 1, 1, 0, 0xFFFFFF, 1); }, false},
        {"draw, x scale 2", nullptr, [](CSprite& s) { s.Draw(0, -25, 50, 2, 1, 0, 0xFFFFFF, 1); }, true},
        {"draw, inside", nullptr, [](CSprite& s) { s.Draw(0, -15, 50, 1, 1, 0, 0xFFFFFF, 1); }, true},
        {"draw, below the bottom", nullptr, [](CSprite& s) { s.Draw(0, 50, 160, 1, 1, 0, 0xFFFFFF, 1); }, false},
        {"draw in 3D mode never culls", [](SpriteDrawTest&) { g_View.mode3D = true; },
         [](CSprite& s) { s.Draw(0, -25, 50, 1, 1, 0, 0xFFFFFF, 1); }, true},
        {"draw simple in 3D mode still culls", [](SpriteDrawTest&) { g_View.mode3D = true; },
         [](CSprite& s) { s.DrawSimple(0, -25, 50); }, false},
        {"draw with the orthographic projection flag", [](SpriteDrawTest&) { g_View.orthographicFlag = true; },
         [](CSprite& s) { s.Draw(0, -25, 50, 1, 1, 0, 0xFFFFFF, 1); }, true},
        {"part is never culled", nullptr, [](CSprite& s) { s.DrawPart(0, 0, 0, 16, 16, -500, 50, 1, 1, 0, 1); },
         true},
        {"general, both scales -1: half the part's diagonal, outside",
         nullptr, [](CSprite& s) { s.DrawGeneral(0, 0, 0, 16, 16, -20, 50, -1, -1, 0, 0, 0, 0, 0, 1); }, false},
        {"general, both scales -1: half the part's diagonal, inside",
         nullptr, [](CSprite& s) { s.DrawGeneral(0, 0, 0, 16, 16, -19, 50, -1, -1, 0, 0, 0, 0, 0, 1); }, true},
        {"a camera that is not flat, in the layer runtime, draws anyway",
         [](SpriteDrawTest&) {
             g_LayerRuntime = true;
             CCamera* c = g_CameraManager.CreateCamera();
             float perspective[16];
             Matrix_SetIdentity(perspective);
             perspective[11] = 1;
             c->SetProjMatrix(perspective);
             g_CameraManager.SetActiveCamera(c->GetID());
         },
         [](CSprite& s) { s.Draw(0, -25, 50, 1, 1, 0, 0xFFFFFF, 1); }, true},
    };
    for (const Case& c : cases) {
        sprite.boundingRadius = 20;
        if (c.setup) c.setup(*this);
        c.draw(sprite);
        EXPECT_EQ(Drawn().size(), c.drawn ? 6u : 0u) << c.name;
        g_View.mode3D = false;
        g_View.orthographicFlag = false;
        g_LayerRuntime = false;
        g_CameraManager.SetActiveCamera(-1);
    }
}

TEST_F(SpriteDrawTest, InstancesDrawWithTheirOwnState) {
    CInstance* inst = new CInstance(50, 50, 100001, -1, false);
    inst->image_index = 2.9f;  // truncated: frame 2
    inst->image_xscale = 2;
    inst->image_alpha = 0.5f;
    inst->image_blend = 0x00FF00;
    sprite.DrawInstance(inst);
    std::vector<Corner> got = Drawn();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].x, 34);
    EXPECT_EQ(got[1].x, 66);
    EXPECT_EQ(got[0].u, 0.5f);
    EXPECT_EQ(got[0].colour, 0x7F00FF00u);
    sprite.DrawSimpleInstance(inst);
    got = Drawn();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].x, 42);
    EXPECT_EQ(got[0].colour, 0xFFFFFFFFu);
    inst->x = -100;  // far outside: nothing
    sprite.DrawInstance(inst);
    sprite.DrawSimpleInstance(inst);
    EXPECT_TRUE(Drawn().empty());
    delete inst;
}

TEST_F(SpriteDrawTest, TiledCoversTheView) {
    g_View.visibleLeft = 0;
    g_View.visibleTop = 0;
    g_View.visibleRight = 32;
    g_View.visibleBottom = 32;
    sprite.DrawTiled(0, 3, 3, 1, 1, true, true, 0, 0, 32, 32, 0xFFFFFF, 1);
    // (32 + 15) / 16 + 2 = 4 columns and rows.
    EXPECT_EQ(Drawn().size(), 16u * 6u);
    sprite.DrawTiled(0, 3, 3, 1, 1, true, false, 0, 0, 32, 32, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 4u * 6u);
}

TEST_F(SpriteDrawTest, RunTimeFramesAndMissingPages) {
    CSprite made;
    made.name = "sprMade";
    made.width = made.height = 4;
    made.frameCount = 1;
    made.bitmapCount = 1;
    made.bitmaps = static_cast<CBitmap32**>(MemoryManager_Alloc(sizeof(CBitmap32*), "SpriteDrawTest", __LINE__, true));
    made.bitmaps[0] = new CBitmap32(4, 4, 0x0000FFu);
    made.CreateTextures();
    made.CreateTexturePageEntries();
    ASSERT_TRUE(made.ownedEntries);
    ASSERT_TRUE(GR_Texture_Exists(made.textures[0]));
    EXPECT_EQ(made.frames[0]->texturePage, made.textures[0]);
    made.Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 6u);
    made.DrawPos(0, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFF, 1);  // not for run-time frames, and not reported
    EXPECT_TRUE(Drawn().empty());
    int32_t bounds[4];
    made.GetFrameBounds(0, bounds);
    EXPECT_EQ(bounds[2], 4);
    const int32_t texture = made.textures[0];
    made.Clear();
    EXPECT_FALSE(GR_Texture_Exists(texture));  // the sprite's own texture went with it

    // A frame whose page is gone: one message per draw call.
    entries[1].texturePage = 900;
    sprite.Draw(1, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
    sprite.DrawSimple(1, 50, 50);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(TakeConsole(), "Error attempting to draw sprite sprTest\nError attempting to draw sprite sprTest\n");
    // No frames, zero sizes: nothing and no message.
    sprite.DrawStretched(0, 0, 0, 0, 10, 0xFFFFFF, 1);
    CSprite empty;
    empty.Draw(0, 10, 10, 1, 1, 0, 0, 1);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(TakeConsole(), "");
}

}  // namespace

namespace {

CSprite* MadeSprite(int32_t w, int32_t h, std::initializer_list<uint32_t> colours) {
    CSprite* s = new CSprite();
    s->width = w;
    s->height = h;
    s->bitmapCount = s->frameCount = static_cast<int32_t>(colours.size());
    s->bitmaps = static_cast<CBitmap32**>(
        MemoryManager_Alloc(sizeof(CBitmap32*) * colours.size(), "SpriteDrawTest", __LINE__, true));
    int32_t i = 0;
    for (uint32_t c : colours) s->bitmaps[i++] = new CBitmap32(w, h, c);
    s->CreateTextures();
    s->CreateTexturePageEntries();
    return s;
}

TEST_F(SpriteDrawTest, MergingAndAlphaNeedRunTimeFrames) {
    CSprite* small = MadeSprite(16, 16, {0x0000FFu});
    CSprite* big = MadeSprite(32, 32, {0x00FF00u, 0x808080u});
    small->Merge(big);
    EXPECT_EQ(small->frameCount, 3);
    EXPECT_EQ(small->bitmaps[2]->GetWidth(), 16);  // resized to the destination
    EXPECT_EQ(small->frames[2]->cropWidth, 16);
    EXPECT_TRUE(GR_Texture_Exists(small->frames[2]->texturePage));
    small->SetAlphaFromSprite(big);  // frame i takes frame i mod 2 of the source
    EXPECT_EQ(small->bitmaps[0]->Pixels()[0] >> 24, 0x55u);  // green: (0 + 255 + 0) / 3
    EXPECT_EQ(small->bitmaps[1]->Pixels()[0] >> 24, 0x80u);
    EXPECT_TRUE(s_reports.empty());

    // The file's own frames cannot be edited.
    sprite.Merge(big);
    small->SetAlphaFromSprite(&sprite);
    EXPECT_EQ(sprite.frameCount, 4);
    ASSERT_EQ(s_reports.size(), 2u);
    EXPECT_NE(s_reports[0].find("sprite_merge() requires the destination sprite to have been duplicated"),
              std::string::npos);
    EXPECT_NE(s_reports[1].find("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"),
              std::string::npos);
    delete small;
    delete big;
}

}  // namespace
