#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/StateManager.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class GPUStateTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 64, 64);
        // The first draw builds every device state.
        Quad();
        GR_Batch_Flush();
    }
    void Quad() { QuadVerts(GR_Batch_AllocVerts(4, nullptr, 24, 6), 0, 0, 8, 8, 0xFFFFFFFF); }
};

TEST_F(GPUStateTest, ChangeAndUndoLeaveNothingToFlush) {
    EXPECT_EQ(CGPUState::AnyDirty(), 0u);
    CGPUState::SetRenderState(6, 2);
    EXPECT_NE(CGPUState::AnyDirty(), 0u);
    CGPUState::SetRenderState(6, 5);
    EXPECT_EQ(CGPUState::AnyDirty(), 0u);
    const uint32_t filter = CGPUState::GetSamplerState(7, 0);
    CGPUState::SetSamplerState(7, 0, !filter);
    EXPECT_NE(CGPUState::AnyDirty(), 0u);
    EXPECT_EQ(CGPUState::GetSentSamplerState(7, 0), filter);
    CGPUState::Flush();
    EXPECT_EQ(CGPUState::GetSentSamplerState(7, 0), static_cast<uint32_t>(!filter));
    EXPECT_EQ(CGPUState::GetRenderState(36), 0u);
    EXPECT_EQ(CGPUState::GetSamplerState(8, 0), 0u);
}

TEST_F(GPUStateTest, StackKeepsThirtyTwoSnapshotsAndPopsThemInReverse) {
    for (uint32_t i = 0; i < 33; ++i) {
        CGPUState::SetRenderState(10, i);
        CGPUState::Push();
    }
    EXPECT_NE(TakeConsole().find("GPU state stack has run out of space\n"), std::string::npos);
    EXPECT_EQ(CGPUState::Depth(), 32);
    for (int32_t i = 31; i >= 0; --i) {
        CGPUState::Pop();
        EXPECT_EQ(CGPUState::GetRenderState(10), static_cast<uint32_t>(i));
    }
    CGPUState::SetRenderState(10, 99);
    CGPUState::Pop();  // empty: the bottom snapshot again
    EXPECT_NE(TakeConsole().find("Attempting to drop below bottom of GPU state stack\n"), std::string::npos);
    EXPECT_EQ(CGPUState::GetRenderState(10), 0u);
}

TEST_F(GPUStateTest, BlendModesPickTheirFactorPairs) {
    struct Case {
        int32_t mode;
        uint32_t src, dest;
    };
    const Case cases[] = {{1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {0, 5, 6}, {7, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GR_State_SetBlendMode(c.mode);
        EXPECT_EQ(CGPUState::GetRenderState(6), c.src);
        EXPECT_EQ(CGPUState::GetRenderState(34), c.src);
        EXPECT_EQ(CGPUState::GetRenderState(7), c.dest);
        EXPECT_EQ(CGPUState::GetRenderState(35), c.dest);
    }
}

TEST_F(GPUStateTest, FogSetsItsStates) {
    GR_State_SetFog(true, 0x0000FF, 10, 300);
    EXPECT_EQ(CGPUState::GetRenderState(13), 1u);
    EXPECT_EQ(CGPUState::GetRenderState(16), 3u);
    EXPECT_EQ(CGPUState::GetRenderState(15), 0xFF0000FFu);
    EXPECT_EQ(CGPUState::GetRenderState(17), Bits(10.0f));
    EXPECT_EQ(CGPUState::GetRenderState(18), Bits(300.0f));
    GR_State_SetFog(false, 0, 0, 0);
    EXPECT_EQ(CGPUState::GetRenderState(13), 0u);
}

TEST_F(GPUStateTest, RepeatAndInterpolationReachEveryStage) {
    GR_State_SetRepeat(true);
    GR_State_SetInterpolation(false);
    for (int32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(CGPUState::GetSamplerState(s, 2), 0u);
        EXPECT_EQ(CGPUState::GetSamplerState(s, 0), 0u);
    }
    GR_State_SetRepeatExt(3, false);
    EXPECT_EQ(CGPUState::GetSamplerState(3, 3), 1u);
    EXPECT_TRUE(GR_State_GetRepeat());
    GR_State_SetInterpolationExt(9, true);  // ignored
    EXPECT_FALSE(GR_State_GetInterpolation());
}

// ---- Translation into device state ----------------------------------------------------------

TEST_F(GPUStateTest, BlendChangesBetweenSpritesRebuildOnlyTheBlendState) {
    Quad();
    GR_Batch_Flush();
    const RecordingCounters before = Rec()->Counters();
    GR_State_SetBlendMode(1);
    Quad();
    GR_State_SetBlendMode(0);
    Quad();
    GR_Batch_Flush();
    EXPECT_EQ(Rec()->Counters().blend - before.blend, 2);
    EXPECT_EQ(Rec()->Counters().depthStencil - before.depthStencil, 0);
    EXPECT_EQ(Rec()->Counters().draws - before.draws, 2);
}

TEST_F(GPUStateTest, DeviceStatesFollowTheEngineValues) {
    struct Case {
        const char* name;
        int32_t state;
        uint32_t value;
        bool (*check)(RecordingDevice*);
    };
    const Case cases[] = {
        {"no colour writes", 24, 0, [](RecordingDevice* d) { return d->Blend().writeMask == 0; }},
        {"all colour writes", 24, 15, [](RecordingDevice* d) { return d->Blend().writeMask == 15; }},
        {"cull back faces", 8, 2, [](RecordingDevice* d) { return d->Raster().cull == 2; }},
        {"draw both sides", 8, 0, [](RecordingDevice* d) { return d->Raster().cull == 0; }},
        {"wireframe", 2, 1, [](RecordingDevice* d) { return d->Raster().wireframe; }},
        {"unknown comparison is always", 9, 12, [](RecordingDevice* d) { return d->DepthStencil().depthFunc == 8; }},
        {"colour factor for alpha", 34, 3, [](RecordingDevice* d) { return d->Blend().srcAlpha == 5; }},
        {"unknown factor is zero", 6, 40, [](RecordingDevice* d) { return d->Blend().src == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGPUState::SetRenderState(c.state, c.value);
        Quad();
        GR_Batch_Flush();
        EXPECT_TRUE(c.check(Rec()));
    }
}

TEST_F(GPUStateTest, FogRangeOfZeroUploadsOne) {
    GR_State_SetFog(true, 0, 100, 100);
    Quad();
    GR_Batch_Flush();
    const std::vector<uint8_t>& block = Rec()->Constants(GPU_CONSTANTS_FOG);
    ASSERT_EQ(block.size(), 16u);
    float range;
    std::memcpy(&range, block.data() + 12, 4);
    EXPECT_EQ(range, 1.0f);
}

TEST_F(GPUStateTest, DisabledLightFillsBothEntriesWithTheUnusedPattern) {
    GRLight on{true, 0, {0, 0, 1}, 0, {1, 1, 1, 1}};
    GRLight off{false, 1, {5, 5, 5}, 10, {1, 0, 0, 1}};
    GR_D3D_SetLight(0, on);
    GR_D3D_SetLight(1, off);
    Quad();
    GR_Batch_Flush();
    const std::vector<uint8_t>& block = Rec()->Constants(GPU_CONSTANTS_LIGHTS);
    ASSERT_EQ(block.size(), 528u);
    const float* f = reinterpret_cast<const float*>(block.data());
    const float unused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(f[4 + 2], 1.0f);  // light 0's direction z
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(f[4 + 8 + i], unused[i]);       // light 1, directional block
        EXPECT_EQ(f[4 + 64 + 8 + i], unused[i]);  // light 1, point block
    }
}

TEST_F(GPUStateTest, SamplerStateWaitsForATextureOnItsStage) {
    const int32_t before = Rec()->Counters().sampler[3];
    GR_State_SetInterpolationExt(3, true);
    Quad();
    GR_Batch_Flush();
    EXPECT_EQ(Rec()->Counters().sampler[3], before);
    GR_Texture_SetStage(3, GR_Texture_White());
    Quad();
    GR_Batch_Flush();
    EXPECT_EQ(Rec()->Counters().sampler[3], before + 1);
    EXPECT_TRUE(Rec()->Sampler(3).magLinear);
}

}  // namespace
