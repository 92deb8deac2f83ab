#include <gtest/gtest.h>

#include <cstring>

#include "engine/Host/GPU/GPUDeviceCommon.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"

namespace {

TEST(GPUInputNames, SemanticsAndIndexes) {
    struct Case {
        const char* name;
        int32_t usage, index;
    };
    const Case cases[] = {
        {"in_POSITION", 1, 0}, {"in_Colour", 4, 0},  {"COLOR", 2, 0},      {"in_texcoord1", 4, 1},
        {"NORMAL", 3, 0},      {"in_FOG", 12, 0},    {"BLENDINDICES2", 6, 2}, {"whatever7", 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GPUProgramInput input = GPU_InputFromName(c.name);
        EXPECT_EQ(input.usage, c.usage);
        EXPECT_EQ(input.semanticIndex, c.index);
    }
}

TEST(GPUProgramScan, ReadsDeclarationsAfterThePreprocessor) {
    const char vertex[] =
        "#version 330 core\n"
        "in vec3 in_POSITION;\n"
        "layout(location = 2) in vec2 in_TEXCOORD;\n"
        "uniform mat4 ts_Matrices[3];\n"
        "uniform float strength;\n"
        "void main() {}\n";
    const char fragment[] =
        "#version 330 core\n"
        "uniform sampler2D gm_Base;\n"
        "uniform vec3 tint[4];\n"
        "uniform float strength;\n"
        "void main() {}\n";
    GPUProgramInfo info;
    char error[64] = {};
    ASSERT_TRUE(GPU_ScanProgramSource(vertex, fragment, &info, error, sizeof error));
    EXPECT_EQ(info.inputCount, 2);
    EXPECT_EQ(info.inputs[1].usage, 4);
    ASSERT_EQ(info.uniformCount, 3);  // the shared uniform once
    EXPECT_STREQ(info.uniforms[0].name, "ts_Matrices");
    EXPECT_EQ(info.uniforms[0].arrayElements, 3);
    EXPECT_EQ(info.uniforms[2].columns, 3);
    EXPECT_EQ(info.samplerCount, 1);
    delete[] info.uniforms;
    GPUProgramInfo none;
    EXPECT_FALSE(GPU_ScanProgramSource("uniform float x;", fragment, &none, error, sizeof error));
    EXPECT_STREQ(error, "no main function");
}

// A 2 x 2 texture whose bytes count up from 0, on a device with a 4 x 2 back buffer.
GPUHandle RampTexture(RecordingDevice& device) {
    device.ResizeBackBuffer(4, 2);
    uint8_t pixels[2 * 2 * 4];
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<uint8_t>(i);
    GPUTextureDesc desc;
    desc.width = desc.height = 2;
    const void* levels[1] = {pixels};
    return device.CreateTexture(desc, levels);
}

TEST(RecordingDevice, KeepsPixelsClearsAndDraws) {
    RecordingDevice device;
    const GPUHandle t = RampTexture(device);
    ASSERT_NE(t, 0u);
    uint8_t out[4];
    ASSERT_TRUE(device.ReadPixels(t, 1, 1, 1, 1, out));
    EXPECT_EQ(out[0], 12);
    EXPECT_FALSE(device.ReadPixels(t, 1, 1, 2, 1, out));  // outside
    GPUTextureDesc desc;
    desc.width = desc.height = 2;
    desc.format = GPU_FORMAT_UNKNOWN;
    EXPECT_EQ(device.CreateTexture(desc, nullptr), 0u);
    // Clearing the back buffer, then composing the texture onto it.
    const float blue[4] = {0, 0, 1, 1};
    device.Clear(1, blue, 1, 0);
    ASSERT_TRUE(device.ReadPixels(0, 3, 1, 1, 1, out));
    EXPECT_EQ(out[2], 255);
    device.ComposeToBackBuffer(t);
    ASSERT_TRUE(device.ReadPixels(0, 3, 1, 1, 1, out));
    EXPECT_EQ(out[0], 12);  // nearest pixel of a 2 x 2 texture on a 4 x 2 buffer
    // A draw keeps its vertices.
    const GPUHandle buffer = device.CreateVertexBuffer(64, true);
    const float vertex[4] = {1, 2, 3, 4};
    device.WriteVertexBuffer(buffer, 16, vertex, 16, false);
    const GPUInputElement elements[2] = {{1, 0, 3, 0}, {2, 0, 5, 12}};
    const GPUHandle layout = device.CreateInputLayout(device.BuiltinProgram(GPU_PROGRAM_COLOUR), elements, 2, 16);
    ASSERT_NE(layout, 0u);
    EXPECT_EQ(device.CreateInputLayout(device.BuiltinProgram(GPU_PROGRAM_TEXTURED), elements, 2, 16), 0u);
    device.Draw(GPU_TOPOLOGY_POINTS, device.BuiltinProgram(GPU_PROGRAM_COLOUR), layout, buffer, 16, 1);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(std::memcmp(device.Draws()[0].vertices.data(), vertex, 16), 0);
    device.Present();
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(device.LastFrameDraws().size(), 1u);
}

// The back buffer shows what a texture held when it was composed, whatever happens to the
// texture before the back buffer is read.
TEST(RecordingDevice, ComposedBackBufferKeepsTheTextureAsItWas) {
    enum After { Nothing, Update, ClearIt, Destroy, ClearBackBuffer, Resize };
    struct Case {
        After after;
        uint8_t red;  // of back-buffer pixel (3, 1)
    };
    const Case cases[] = {{Nothing, 12}, {Update, 12}, {ClearIt, 12}, {Destroy, 12}, {ClearBackBuffer, 255},
                          {Resize, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        RecordingDevice device;
        const GPUHandle t = RampTexture(device);
        device.ComposeToBackBuffer(t);
        const float white[4] = {1, 1, 1, 1};
        const GPUHandle target[4] = {t, 0, 0, 0}, back[4] = {};
        const uint8_t zeros[16] = {};
        switch (c.after) {
            case Nothing: break;
            case Update: device.UpdateTexture(t, 0, 0, 0, 2, 2, zeros, 8); break;
            case ClearIt:
                device.SetRenderTargets(target, 0);
                device.Clear(1, white, 1, 0);
                break;
            case Destroy: device.DestroyTexture(t); break;
            case ClearBackBuffer:
                device.SetRenderTargets(back, 0);
                device.Clear(1, white, 1, 0);
                break;
            case Resize: device.ResizeBackBuffer(4, 2); break;
        }
        uint8_t out[4];
        ASSERT_TRUE(device.ReadPixels(0, 3, 1, 1, 1, out));
        EXPECT_EQ(out[0], c.red);
    }
    // A cleared texture composes as its colour.
    RecordingDevice device;
    device.ResizeBackBuffer(3, 3);
    GPUTextureDesc desc;
    desc.width = desc.height = 5;
    const GPUHandle t = device.CreateTexture(desc, nullptr);
    const GPUHandle target[4] = {t, 0, 0, 0};
    device.SetRenderTargets(target, 0);
    const float green[4] = {0, 1, 0, 0.5f};
    device.Clear(1, green, 1, 0);
    device.ComposeToBackBuffer(t);
    uint8_t out[9 * 4];
    ASSERT_TRUE(device.ReadPixels(0, 0, 0, 3, 3, out));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i * 4 + 1] + out[i * 4 + 3], 255 + 128) << i;
}

// Draws keep showing the vertices they drew after their buffer is written again, with or
// without a discard; a write beside what they show leaves them alone.
TEST(RecordingDevice, RecordedVerticesSurviveLaterWrites) {
    RecordingDevice device;
    const GPUInputElement elements[2] = {{1, 0, 3, 0}, {2, 0, 5, 12}};
    const GPUHandle program = device.BuiltinProgram(GPU_PROGRAM_COLOUR);
    const GPUHandle layout = device.CreateInputLayout(program, elements, 2, 16);
    const GPUHandle buffer = device.CreateVertexBuffer(64, true);
    auto write = [&](size_t offset, uint8_t value, bool discard) {
        uint8_t bytes[16];
        std::memset(bytes, value, sizeof bytes);
        device.WriteVertexBuffer(buffer, offset, bytes, sizeof bytes, discard);
    };
    auto shows = [&](size_t draw, uint8_t value) {
        const RecordedDraw& d = device.Draws()[draw];
        ASSERT_EQ(d.vertices.size(), 16u);
        for (uint8_t b : d.vertices) ASSERT_EQ(b, value) << "draw " << draw;
    };
    write(0, 1, true);
    device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 0, 1);
    write(16, 2, false);  // beside the drawn bytes
    device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 16, 1);
    write(0, 3, false);  // over them: the bytes at 16 stay
    device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 0, 1);
    device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 16, 1);
    write(16, 4, true);
    device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 16, 1);
    ASSERT_EQ(device.Draws().size(), 5u);
    const uint8_t expected[5] = {1, 2, 3, 2, 4};
    for (size_t i = 0; i < 5; ++i) shows(i, expected[i]);
    // The frame's records outlive the next frame's writes until the second present.
    device.Present();
    for (uint8_t v = 5; v < 9; ++v) {
        write(0, v, true);
        device.Draw(GPU_TOPOLOGY_POINTS, program, layout, buffer, 0, 1);
    }
    const RecordedDraw& first = device.LastFrameDraws()[0];
    for (uint8_t b : first.vertices) ASSERT_EQ(b, 1);
    for (size_t i = 0; i < 4; ++i) shows(i, static_cast<uint8_t>(5 + i));
    device.DestroyVertexBuffer(buffer);
    shows(3, 8);
}

}  // namespace
