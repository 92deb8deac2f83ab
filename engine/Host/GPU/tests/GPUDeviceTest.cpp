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

TEST(RecordingDevice, KeepsPixelsClearsAndDraws) {
    RecordingDevice device;
    device.ResizeBackBuffer(4, 2);
    uint8_t pixels[2 * 2 * 4];
    for (int i = 0; i < 16; ++i) pixels[i] = static_cast<uint8_t>(i);
    GPUTextureDesc desc;
    desc.width = desc.height = 2;
    const void* levels[1] = {pixels};
    const GPUHandle t = device.CreateTexture(desc, levels);
    ASSERT_NE(t, 0u);
    uint8_t out[4];
    ASSERT_TRUE(device.ReadPixels(t, 1, 1, 1, 1, out));
    EXPECT_EQ(out[0], 12);
    EXPECT_FALSE(device.ReadPixels(t, 1, 1, 2, 1, out));  // outside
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

}  // namespace
