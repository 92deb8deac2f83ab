#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Shader.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"

namespace {

const char kVertex[] =
    "#version 330 core\n"
    "in vec3 in_POSITION;\n"
    "in vec4 in_COLOR;\n"
    "in vec2 in_TEXCOORD0;\n"
    "uniform mat4 ts_Matrices[3];\n"
    "uniform vec3 offsets[4];\n"
    "uniform float _strength;\n"
    "out vec4 colour;\n"
    "void main() { gl_Position = ts_Matrices[2] * vec4(in_POSITION + offsets[0] * _strength, 1.0); colour = in_COLOR; }\n";
const char kFragment[] =
    "#version 330 core\n"
    "uniform sampler2D sampler__ts_BaseTexture;\n"
    "uniform ivec2 mode;\n"
    "in vec4 colour;\n"
    "out vec4 result;\n"
    "void main() { result = colour * texture(sampler__ts_BaseTexture, vec2(0.0)); }\n";

class ShaderTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 64, 64);
        shader.vertexSource = kVertex;
        shader.fragmentSource = kFragment;
        ASSERT_TRUE(Shader_CreateDeviceObjects(&shader));
    }
    void TearDown() override {
        GR_Shader_SetCurrent(nullptr);
        GraphicsTest::TearDown();
    }
    GRShaderRecord shader{};
};

TEST_F(ShaderTest, NamesAreFoundWithTheCompilersPrefixes) {
    EXPECT_EQ(Shader_GetSamplerSlot(&shader, "ts_BaseTexture"), 0);
    EXPECT_EQ(shader.baseSamplerSlot, 0);
    EXPECT_GE(Shader_GetUniformIndex(&shader, "strength"), 0);
    EXPECT_GE(shader.uniformMatrices, 0);
    EXPECT_EQ(Shader_GetUniformIndex(&shader, "missing"), -1);
    EXPECT_EQ(Shader_GetUniformIndex(nullptr, "mode"), -1);
}

TEST_F(ShaderTest, SettersNeedTheCurrentShader) {
    const int32_t strength = Shader_GetUniformIndex(&shader, "strength");
    const double one[4] = {1, 0, 0, 0};
    EXPECT_FALSE(Shader_SetUniformFloats(strength, 1, one));
    GR_Shader_SetCurrent(&shader);
    EXPECT_TRUE(Shader_SetUniformFloats(strength, 1, one));
    EXPECT_FALSE(Shader_SetUniformFloats(-1, 1, one));
    EXPECT_FALSE(Shader_SetUniformFloats(1000, 1, one));
}

TEST_F(ShaderTest, NarrowArrayElementsSitOnSixteenByteSteps) {
    GR_Shader_SetCurrent(&shader);
    const int32_t index = Shader_GetUniformIndex(&shader, "offsets");
    GRCompiledShader* compiled = GRCompiledShader_Get(shader.compiledIndex);
    const GRShaderUniform& u = compiled->uniforms[index];
    EXPECT_EQ(u.size, 60);
    struct Case {
        const char* name;
        int32_t floats;
        bool written;
        const char* message;
    };
    const Case cases[] = {
        {"four elements", 12, true, nullptr},
        {"five elements", 15, false, "Trying to set too much data for shader uniform offsets...\n"},
        {"less than one", 2, false, "Trying to set too little data for shader uniform offsets...\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float values[16];
        for (int32_t i = 0; i < 16; ++i) values[i] = static_cast<float>(i + 1);
        std::memset(compiled->constants + u.offset, 0, static_cast<size_t>(u.size));
        EXPECT_TRUE(Shader_SetUniformFloatArray(index, c.floats, values));
        const float* stored = reinterpret_cast<const float*>(compiled->constants + u.offset);
        if (c.written) {
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(stored[4 * k], values[3 * k]);
                EXPECT_EQ(stored[4 * k + 2], values[3 * k + 2]);
            }
        } else {
            EXPECT_EQ(stored[0], 0.0f);
            EXPECT_NE(TakeConsole().find(c.message), std::string::npos);
        }
    }
}

TEST_F(ShaderTest, DirtyUniformsReachTheDeviceBeforeTheDraw) {
    GR_Shader_SetCurrent(&shader);
    const int32_t index = Shader_GetUniformIndex(&shader, "offsets");
    float values[12];
    for (int32_t i = 0; i < 12; ++i) values[i] = static_cast<float>(i);
    Shader_SetUniformFloatArray(index, 12, values);
    const double mode[4] = {2.9, -3.9, 0, 0};
    Shader_SetUniformInts(Shader_GetUniformIndex(&shader, "mode"), 2, mode);
    QuadVerts(GR_Batch_AllocVerts(4, nullptr, 24, 6), 0, 0, 1, 1, 0xFFFFFFFF);
    GR_Batch_Flush();
    GRCompiledShader* compiled = GRCompiledShader_Get(shader.compiledIndex);
    ASSERT_FALSE(Rec()->Draws().empty());
    EXPECT_EQ(Rec()->Draws().back().program, compiled->program);
    const std::vector<uint8_t>* sent = Rec()->UniformData(compiled->program, index);
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->size(), 48u);
    EXPECT_EQ(std::memcmp(sent->data(), values, 48), 0);  // packed again for the device
    const std::vector<uint8_t>* ints = Rec()->UniformData(compiled->program, Shader_GetUniformIndex(&shader, "mode"));
    ASSERT_NE(ints, nullptr);
    int32_t m[2];
    std::memcpy(m, ints->data(), 8);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[1], -3);
}

TEST_F(ShaderTest, LayoutWithoutTheShadersInputsIsRefusedOnce) {
    GR_Shader_SetCurrent(&shader);
    std::memset(GR_Batch_AllocVerts(4, nullptr, 16, 3), 0, 48);  // no texture coordinates
    GR_Batch_Flush();
    std::memset(GR_Batch_AllocVerts(4, nullptr, 16, 3), 0, 48);
    GR_Batch_Flush();
    const std::string text = TakeConsole();
    const std::string message =
        "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n";
    EXPECT_EQ(text.find(message), text.rfind(message));
    EXPECT_NE(text.find("Draw failed due to invalid input layout\n"), std::string::npos);
    EXPECT_TRUE(Rec()->Draws().empty());
}

TEST_F(ShaderTest, ShaderThatFailsIsReportedAndNeverDrawnWith) {
    GRShaderRecord broken{};
    broken.vertexSource = "not a program";
    broken.fragmentSource = kFragment;
    EXPECT_FALSE(Shader_CreateDeviceObjects(&broken));
    EXPECT_EQ(broken.compiledIndex, -1);
    GR_Shader_SetCurrent(&broken);
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_NE(s_reports[0].find("Vertex shader not compatible with this device"), std::string::npos);
    std::memset(GR_Batch_AllocVerts(4, nullptr, 36, 3), 0, 108);
    GR_Batch_Flush();
    ASSERT_EQ(Rec()->Draws().size(), 1u);
    EXPECT_EQ(Rec()->Draws()[0].program, g_GPU->BuiltinProgram(GPU_PROGRAM_COLOUR));
    // Only one stage's entry: it is that stage's compile error.
    GRShaderRecord errorOnly{};
    errorOnly.fragmentSource = "0(3) : error: bad";
    EXPECT_FALSE(Shader_CreateDeviceObjects(&errorOnly));
    EXPECT_EQ(errorOnly.errorStage, 1);
    EXPECT_STREQ(errorOnly.errorText, "0(3) : error: bad");
}

}  // namespace
