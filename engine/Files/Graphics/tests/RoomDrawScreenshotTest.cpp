// The engine demo's first frames: the OpenGL device (Mesa's software renderer under xvfb-run
// in the test script) against the recording device's batches and the checked-in reference
// image. Skipped without an OpenGL context unless WENDLARK_REQUIRE_GL is set; with
// WENDLARK_WRITE_REFERENCE set the reference image is written instead of compared.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/Manifest.h"

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720, kShrink = 4, kFrames = 3;

std::string SourceDir() {
    std::string file = __FILE__;
    return file.substr(0, file.rfind("/engine/Files/Graphics/tests/"));
}

struct FrameRun {
    int32_t drawCalls = 0, requests = 0, largestFrameVertices = 0;
    std::vector<uint8_t> pixels;  // kWidth / kShrink x kHeight / kShrink RGBA, box-filtered
};

// The screen target, shrunk by averaging kShrink x kShrink blocks.
std::vector<uint8_t> Shrunk() {
    std::vector<uint8_t> out;
    uint8_t* full = GR_D3D_ReadPixels(GR_Texture_ScreenTarget(), 0, 0, kWidth, kHeight);
    if (!full) return out;
    const int32_t w = kWidth / kShrink, h = kHeight / kShrink;
    out.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t c = 0; c < 4; ++c) {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < kShrink; ++dy) {
                    for (int32_t dx = 0; dx < kShrink; ++dx) {
                        sum += full[((y * kShrink + dy) * kWidth + x * kShrink + dx) * 4 + c];
                    }
                }
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / (kShrink * kShrink));
            }
        }
    }
    MemoryManager_Free(full);
    return out;
}

// Runs the demo's first frames on the device; false when it could not start.
bool RunDemo(IGPUDevice* device, const std::vector<uint8_t>& image, FrameRun* run) {
    g_GPU = device;  // start-up keeps a device it finds
    if (!Harness_Start(image.data(), image.size())) return false;
    const GRBatchStats before = g_BatchStats;
    Harness_RunFrames(kFrames);
    run->drawCalls = g_BatchStats.drawCalls - before.drawCalls;
    run->requests = g_BatchStats.requests - before.requests;
    run->largestFrameVertices = g_BatchStats.largestFrameVertices;
    run->pixels = Shrunk();
    Harness_Stop();
    return true;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>* rgba, int32_t* w, int32_t* h) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(png));
    *w = static_cast<int32_t>(png.width);
    *h = static_cast<int32_t>(png.height);
    return png_image_finish_read(&png, nullptr, rgba->data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int32_t w, int32_t h) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

class RoomDrawScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(datafile::BuildDataFileFromManifest(SourceDir() + "/tools/datafile/demo/manifest.json", image_,
                                                        error))
            << error;
    }
    std::vector<uint8_t> image_;
};

TEST_F(RoomDrawScreenshot, DemoFramesMatchTheRecordedBatchesAndTheReferenceImage) {
    FrameRun recorded;
    ASSERT_TRUE(RunDemo(new RecordingDevice(), image_, &recorded)) << Harness_ConsoleText();
    // Every instance and floor tile reaches the batcher, so a frame is hundreds of quads.
    EXPECT_GT(recorded.requests, kFrames * 300);
    EXPECT_GE(recorded.largestFrameVertices, 340 * 6);

    char error[512] = {};
    IGPUDevice* gl = GPUDevice_CreateOpenGLOffscreen(kWidth, kHeight, error, sizeof error);
    if (!gl) {
        if (std::getenv("WENDLARK_REQUIRE_GL")) FAIL() << "no OpenGL context: " << error;
        GTEST_SKIP() << "no OpenGL context: " << error;
    }
    FrameRun drawn;
    ASSERT_TRUE(RunDemo(gl, image_, &drawn)) << Harness_ConsoleText();
    EXPECT_EQ(drawn.requests, recorded.requests);
    EXPECT_EQ(drawn.drawCalls, recorded.drawCalls);
    EXPECT_EQ(drawn.largestFrameVertices, recorded.largestFrameVertices);
    ASSERT_FALSE(drawn.pixels.empty());

    const int32_t w = kWidth / kShrink, h = kHeight / kShrink;
    const std::string reference = SourceDir() + "/engine/Files/Graphics/tests/RoomDrawDemo.png";
    if (std::getenv("WENDLARK_WRITE_REFERENCE")) {
        ASSERT_TRUE(WritePng(reference, drawn.pixels, w, h));
        GTEST_SKIP() << "reference written to " << reference;
    }
    std::vector<uint8_t> expected;
    int32_t ew = 0, eh = 0;
    ASSERT_TRUE(ReadPng(reference, &expected, &ew, &eh)) << reference;
    ASSERT_EQ(ew, w);
    ASSERT_EQ(eh, h);
    // Rasterisers may differ by a little at edges: a small mean difference and few outliers.
    int64_t total = 0;
    int32_t outliers = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const int32_t d = std::abs(static_cast<int32_t>(expected[i]) - static_cast<int32_t>(drawn.pixels[i]));
        total += d;
        if (d > 48) ++outliers;
    }
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(expected.size()), 2.0);
    EXPECT_LT(outliers, static_cast<int32_t>(expected.size() / 200));
}

}  // namespace
