// Real pixels: the OpenGL device on Mesa's software renderer (under xvfb-run in the test
// script). Skipped when no OpenGL context can be made, unless WENDLARK_REQUIRE_GL is set.
#include <cstdlib>
#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Shader.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Platform/MemoryManager.h"

namespace {

struct Pixel {
    int r, g, b, a;
};

class PixelTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        char error[512] = {};
        IGPUDevice* device = GPUDevice_CreateOpenGLOffscreen(64, 64, error, sizeof error);
        if (!device) {
            if (std::getenv("WENDLARK_REQUIRE_GL")) FAIL() << "no OpenGL context: " << error;
            GTEST_SKIP() << "no OpenGL context: " << error;
        }
        StartDisplay(device, 64, 64);
        ASSERT_TRUE(Start_Frame());
        Clear(0, 0, 0, 1);
    }
    void Clear(float r, float g, float b, float a) {
        GR_Batch_Flush();
        const float rgba[4] = {r, g, b, a};
        g_GPU->Clear(1, rgba, 1, 0);
    }
    static void Quad(GRTexture* t, float x0, float y0, float x1, float y1, uint32_t colour) {
        QuadVerts(GR_Batch_AllocVerts(4, t, 24, 6), x0, y0, x1, y1, colour);
    }
    static Pixel Read(GRTexture* t, int32_t x, int32_t y) {
        uint8_t* p = GR_D3D_ReadPixels(t, x, y, 1, 1);
        if (!p) return Pixel{-1, -1, -1, -1};
        Pixel px{p[0], p[1], p[2], p[3]};
        MemoryManager_Free(p);
        return px;
    }
    static Pixel Screen(int32_t x, int32_t y) { return Read(GR_Texture_ScreenTarget(), x, y); }
};

void ExpectNear(Pixel p, int r, int g, int b) {
    EXPECT_NEAR(p.r, r, 2);
    EXPECT_NEAR(p.g, g, 2);
    EXPECT_NEAR(p.b, b, 2);
}

// Colours are 0xAABBGGRR.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;

TEST_F(PixelTest, TopLeftOfTheRoomIsTopLeftOfScreenAndBackBuffer) {
    Quad(nullptr, 0, 0, 32, 16, kRed);
    GR_Batch_Flush();
    ExpectNear(Screen(4, 4), 255, 0, 0);
    ExpectNear(Screen(40, 4), 0, 0, 0);
    ExpectNear(Screen(4, 40), 0, 0, 0);
    GR_D3D_EndFrame();
    g_GPU->ComposeToBackBuffer(GR_Texture_ScreenTarget()->device->handle);
    uint8_t rows[64 * 64 * 4];
    ASSERT_TRUE(g_GPU->ReadPixels(0, 0, 0, 64, 64, rows));
    EXPECT_EQ(rows[(4 * 64 + 4) * 4], 255);      // row 4 from the top: red
    EXPECT_EQ(rows[(40 * 64 + 4) * 4], 0);       // lower down: black
}

TEST_F(PixelTest, SurfacesKeepTheirTopRowFirstAndDrawBackUpright) {
    GRTexture* surface = GR_Texture_Create(32, 32, 0, TEXTURE_CREATE_TARGET, 6);
    ASSERT_TRUE(GR_Surface_PushTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_View_SetPort(0, 0, 32, 32);
    GR_View_SetArea(0, 0, 32, 32, 0);
    Clear(0, 0, 0, 1);
    Quad(nullptr, 0, 0, 16, 8, kGreen);
    GR_Batch_Flush();
    GR_Surface_PopTarget();
    GR_View_SetPort(0, 0, 64, 64);
    GR_View_SetArea(0, 0, 64, 64, 0);
    ExpectNear(Read(surface, 2, 2), 0, 255, 0);
    ExpectNear(Read(surface, 2, 20), 0, 0, 0);
    ExpectNear(Read(surface, 20, 2), 0, 0, 0);
    // Drawn as a texture, the surface's top-left comes out top-left.
    Quad(surface, 0, 0, 32, 32, 0xFFFFFFFF);
    GR_Batch_Flush();
    ExpectNear(Screen(2, 2), 0, 255, 0);
    ExpectNear(Screen(2, 20), 0, 0, 0);
    GR_Texture_Free(surface);
}

TEST_F(PixelTest, BlendingAlphaTestAndFog) {
    struct Case {
        const char* name;
        void (*set)();
        uint32_t colour;
        Pixel expected;
    };
    const Case cases[] = {
        {"half alpha over black", [] { GR_State_SetBlendMode(0); }, 0x80FFFFFF, {128, 128, 128, 0}},
        {"additive", [] { GR_State_SetBlendMode(1); }, 0x80FFFFFF, {128, 128, 128, 0}},
        {"blending off",
         [] {
             GR_State_SetBlendMode(0);
             CGPUState::SetRenderState(12, 0);
         },
         0x80FFFFFF, {255, 255, 255, 0}},
        {"alpha below the reference is discarded",
         [] {
             GR_State_SetAlphaTest(true);
             GR_State_SetAlphaTestRef(128);
         },
         0x64FFFFFF, {0, 0, 0, 0}},
        {"alpha above the reference is drawn",
         [] {
             GR_State_SetAlphaTest(true);
             GR_State_SetAlphaTestRef(128);
             CGPUState::SetRenderState(12, 0);
         },
         0xC8FFFFFF, {255, 255, 255, 0}},
        {"far beyond the fog end: fog colour", [] { GR_State_SetFog(true, 0xFF0000, 0, 1); }, kRed, {0, 0, 255, 0}},
        {"before the fog start: own colour", [] { GR_State_SetFog(true, 0xFF0000, 30000, 32000); }, kRed,
         {255, 0, 0, 0}},
        {"colour writes off", [] { GR_State_SetColourWriteEnable(false, true, true, true); }, 0xFFFFFFFF,
         {0, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGPUState::Push();
        Clear(0, 0, 0, 1);
        c.set();
        Quad(nullptr, 0, 0, 16, 16, c.colour);
        GR_Batch_Flush();
        ExpectNear(Screen(8, 8), c.expected.r, c.expected.g, c.expected.b);
        CGPUState::Pop();
    }
}

TEST_F(PixelTest, LightingTintsTheNormalLayout) {
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1};
    GR_D3D_SetAmbient(ambient);
    GRLight light{true, 0, {0, 0, 1}, 0, {0.5f, 0.5f, 0.5f, 1}};
    GR_D3D_SetLight(0, light);
    GR_State_SetLighting(true);
    // A square facing the light (normal towards -z, the light shines along +z).
    VertexNormalTextured* v = static_cast<VertexNormalTextured*>(GR_Batch_AllocVerts(4, nullptr, 36, 6));
    const float xs[6] = {0, 16, 0, 16, 16, 0}, ys[6] = {0, 0, 16, 0, 16, 16};
    for (int i = 0; i < 6; ++i) v[i] = VertexNormalTextured{xs[i], ys[i], 0, 0, 0, -1, 0xFFFFFFFF, 0, 0};
    GR_Batch_Flush();
    GR_State_SetLighting(false);
    ExpectNear(Screen(8, 8), 191, 191, 191);
}

TEST_F(PixelTest, AntiAliasedSurfaceIsResolvedWhenRead) {
    GR_D3D_SetAALevel(4);
    ASSERT_EQ(GR_D3D_GetAALevel(), 4) << "the device offers no 4-sample targets";
    GRTexture* surface = GR_Texture_Create(32, 32, 0, TEXTURE_CREATE_TARGET, 6);
    ASSERT_TRUE(GR_Surface_PushTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    ASSERT_NE(surface->device, nullptr);
    EXPECT_TRUE(surface->device->flags & 0x2);
    GR_View_SetPort(0, 0, 32, 32);
    GR_View_SetArea(0, 0, 32, 32, 0);
    Clear(0, 0, 0, 1);
    VertexColour* v = static_cast<VertexColour*>(GR_Batch_AllocVerts(4, nullptr, 16, 3));
    v[0] = VertexColour{0, 0, 0, 0xFFFFFFFF};
    v[1] = VertexColour{32, 0, 0, 0xFFFFFFFF};
    v[2] = VertexColour{0, 32, 0, 0xFFFFFFFF};
    GR_Batch_Flush();
    GR_Surface_PopTarget();
    GR_D3D_SetAALevel(0);
    EXPECT_TRUE(surface->device->flags & 0x1);  // drawn, not yet resolved
    const Pixel inside = Read(surface, 4, 4), edge = Read(surface, 15, 16), outside = Read(surface, 28, 28);
    EXPECT_FALSE(surface->device->flags & 0x1);
    EXPECT_EQ(inside.r, 255);
    EXPECT_GT(edge.r, 40);  // the diagonal crosses this pixel: partly covered
    EXPECT_LT(edge.r, 215);
    EXPECT_EQ(outside.r, 0);
    GR_View_SetPort(0, 0, 64, 64);
    GR_View_SetArea(0, 0, 64, 64, 0);
    GR_Texture_Free(surface);
}

TEST_F(PixelTest, StencilMasksLaterDrawsOnASurfaceWithDepth) {
    GRTexture* surface = GR_Texture_Create(32, 32, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH, 6);
    ASSERT_TRUE(GR_Surface_PushTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface));
    GR_View_SetPort(0, 0, 32, 32);
    GR_View_SetArea(0, 0, 32, 32, 0);
    GR_Batch_Flush();
    const float black[4] = {0, 0, 0, 1};
    g_GPU->Clear(7, black, 1, 0);
    CGPUState::Push();
    // Mark the left half in the stencil buffer without drawing colour.
    CGPUState::SetRenderState(25, 1);
    CGPUState::SetRenderState(29, 8);  // always
    CGPUState::SetRenderState(28, 3);  // replace on pass
    CGPUState::SetRenderState(30, 1);
    GR_State_SetColourWriteEnable(false, false, false, false);
    Quad(nullptr, 0, 0, 16, 32, kRed);
    // Then draw everywhere where the mark is.
    GR_State_SetColourWriteEnable(true, true, true, true);
    CGPUState::SetRenderState(29, 3);  // equal
    CGPUState::SetRenderState(28, 1);  // keep
    Quad(nullptr, 0, 0, 32, 32, kBlue);
    GR_Batch_Flush();
    CGPUState::Pop();
    GR_Surface_PopTarget();
    GR_View_SetPort(0, 0, 64, 64);
    GR_View_SetArea(0, 0, 64, 64, 0);
    ExpectNear(Read(surface, 4, 20), 0, 0, 255);
    ExpectNear(Read(surface, 24, 20), 0, 0, 0);
    GR_Texture_Free(surface);
}

TEST_F(PixelTest, ScriptShaderDrawsWithTheEngineMatricesAndItsUniforms) {
    static const char kVertex[] =
        "#version 330 core\n"
        "in vec3 in_POSITION;\n"
        "in vec4 in_COLOR;\n"
        "in vec2 in_TEXCOORD;\n"
        "uniform mat4 ts_Matrices[3];\n"
        "out vec2 uv;\n"
        "void main() { uv = in_TEXCOORD; gl_Position = ts_Matrices[2] * vec4(in_POSITION, 1.0); }\n";
    static const char kFragment[] =
        "#version 330 core\n"
        "uniform vec3 tint[2];\n"
        "uniform sampler2D ts_BaseTexture;\n"
        "in vec2 uv;\n"
        "out vec4 result;\n"
        "void main() { result = vec4(tint[1], 1.0) * texture(ts_BaseTexture, uv); }\n";
    GRShaderRecord shader{};
    shader.vertexSource = kVertex;
    shader.fragmentSource = kFragment;
    ASSERT_TRUE(Shader_CreateDeviceObjects(&shader)) << TakeConsole();
    GR_Shader_SetCurrent(&shader);
    const float tint[6] = {1, 0, 0, 0, 1, 1};
    ASSERT_TRUE(Shader_SetUniformFloatArray(Shader_GetUniformIndex(&shader, "tint"), 6, tint));
    Quad(nullptr, 0, 0, 16, 8, 0xFFFFFFFF);
    GR_Batch_Flush();
    GR_Shader_SetCurrent(nullptr);
    ExpectNear(Screen(4, 4), 0, 255, 255);
    ExpectNear(Screen(4, 12), 0, 0, 0);
    ExpectNear(Screen(20, 4), 0, 0, 0);
}

}  // namespace
