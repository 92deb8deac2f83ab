#include <cstring>
#include <vector>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Platform/MemoryManager.h"

namespace {

class TextureTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 64, 64);
    }
};

uint32_t PixelAt(const GRTexture* t, int32_t x, int32_t y) {
    uint32_t p;
    std::memcpy(&p, t->pixels + (static_cast<size_t>(y) * t->width + x) * 4, 4);
    return p;
}

TEST_F(TextureTest, ImagesGrowToPowersOfTwoWithTheirEdgesRepeated) {
    std::vector<uint32_t> image(100 * 60);
    for (int32_t y = 0; y < 60; ++y) {
        for (int32_t x = 0; x < 100; ++x) image[static_cast<size_t>(y) * 100 + x] = static_cast<uint32_t>(y * 1000 + x);
    }
    GRTextureInfo info{};
    GRTexture* t = GR_Texture_CreateFromPixels(reinterpret_cast<const uint8_t*>(image.data()), 100, 60, &info);
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(PixelAt(t, 100, 10), PixelAt(t, 99, 10));
    EXPECT_EQ(PixelAt(t, 10, 60), PixelAt(t, 10, 59));
    EXPECT_EQ(PixelAt(t, 100, 60), PixelAt(t, 99, 59));
    EXPECT_EQ(PixelAt(t, 101, 10), 0u);
    GR_Texture_Free(t);
}

TEST_F(TextureTest, TooLargeTextureShowsTheMessageAndDrawsWhite) {
    GRTexture* t = GR_Texture_Create(20000, 10, 0, TEXTURE_CREATE_TARGET, 6);
    GR_Texture_SetStage(0, t);
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0],
              "Attempting to create a texture of size 20000 x 10 in SetupD3DTexture, this is bigger than the maximum "
              "allowable dimension (16384)\n");
    EXPECT_EQ(GR_Texture_StageTexture(0), nullptr);
    EXPECT_EQ(Rec()->BoundTexture(0), GR_Texture_White()->device->handle);
    GR_Texture_Free(t);
}

TEST_F(TextureTest, ReadBackAtANegativeCornerLandsBottomRight) {
    GRTexture* t = GR_Texture_Create(16, 16, 0, 0, 6);
    std::vector<uint32_t> image(16 * 16);
    for (size_t i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | static_cast<uint32_t>(i);
    GR_Texture_UploadPixels(t, 16, 16, reinterpret_cast<const uint8_t*>(image.data()));
    uint8_t* block = GR_D3D_ReadPixels(t, -5, -5, 10, 10);
    ASSERT_NE(block, nullptr);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(block);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const uint32_t expected = x >= 5 && y >= 5 ? image[static_cast<size_t>(y - 5) * 16 + (x - 5)] : 0u;
            EXPECT_EQ(p[y * 10 + x], expected) << x << "," << y;
        }
    }
    MemoryManager_Free(block);
    EXPECT_EQ(GR_D3D_ReadPixels(t, 16, 0, 4, 4), nullptr);
    EXPECT_EQ(GR_D3D_ReadPixels(t, -4, 0, 4, 4), nullptr);
    GR_Texture_Free(t);
}

TEST_F(TextureTest, MipModeChangeRemakesTheCopy) {
    GRTexture* t = GR_Texture_Create(16, 16, 0, 0, 6);
    CGPUState::SetSamplerState(0, 9, 1);
    GR_Texture_SetStage(0, t);
    int32_t mips = 0;
    ASSERT_TRUE(Rec()->TextureSize(t->device->handle, nullptr, nullptr, &mips));
    EXPECT_EQ(mips, 5);
    GR_Texture_SetStage(0, nullptr);
    CGPUState::SetSamplerState(0, 9, 0);
    GR_Texture_SetStage(0, t);
    ASSERT_TRUE(Rec()->TextureSize(t->device->handle, nullptr, nullptr, &mips));
    EXPECT_EQ(mips, 1);
    GR_Texture_Free(t);
}

TEST_F(TextureTest, TargetStackHasNineLevels) {
    GRTexture* s = GR_Texture_Create(8, 8, 0, TEXTURE_CREATE_TARGET, 6);
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(GR_Surface_PushTarget());
    EXPECT_FALSE(GR_Surface_PushTarget());
    for (int32_t i = 0; i < 8; ++i) GR_Surface_PopTarget();
    EXPECT_EQ(GR_Surface_StackLevel(), 0);
    EXPECT_FALSE(GR_Surface_SetTarget(4, s));
    GR_Texture_Free(s);
}

TEST_F(TextureTest, CurrentTargetCannotBeBoundOrFreed) {
    GRTexture* s = GR_Texture_Create(8, 8, 0, TEXTURE_CREATE_TARGET, 6);
    ASSERT_TRUE(GR_Surface_PushTarget());
    ASSERT_TRUE(GR_Surface_SetTarget(0, s));
    EXPECT_EQ(Rec()->Target(0), s->device->handle);
    GR_Texture_SetStage(0, s);
    EXPECT_NE(TakeConsole().find("Trying to set texture that is also bound as depth buffer - bailing...\n"),
              std::string::npos);
    EXPECT_EQ(GR_Texture_StageTexture(0), nullptr);
    GR_Texture_Free(s);
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_NE(s_reports[0].find("Cannot free this surface - call surface_reset_target before calling surface_free"),
              std::string::npos);
    GR_Surface_PopTarget();
    GR_Texture_Free(s);
}

TEST_F(TextureTest, DamagedRawImageStaysWhite) {
    // The header claims far more pixels than the data holds.
    uint8_t image[16 + 16] = {'R', 'A', 'W', ' '};
    const int32_t size[3] = {1000, 1000, 0};
    std::memcpy(image + 4, size, sizeof size);
    GRTexture* t = GR_Texture_CreateFromImage(image, sizeof image, nullptr, true, false);
    ASSERT_NE(t, nullptr);
    GR_Texture_SetStage(0, t);
    EXPECT_EQ(t->device, nullptr);
    EXPECT_EQ(GR_Texture_StageTexture(0), nullptr);
    GR_Texture_Free(t);
}

}  // namespace
