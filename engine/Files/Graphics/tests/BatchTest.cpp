#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"

namespace {

class BatchTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 64, 64);
        page = GR_Texture_Create(16, 16, 0, 0, 6);
        other = GR_Texture_Create(16, 16, 0, 0, 6);
        // A warmed-up batch: its block has grown to the frame's size.
        std::memset(GR_Batch_AllocVerts(4, page, 24, 1000), 0, 1000u * 24u);
        GR_Batch_Flush();
        Rec()->ClearRecords();
    }
    void Quad(GRTexture* t, float x = 0) { QuadVerts(GR_Batch_AllocVerts(4, t, 24, 6), x, 0, x + 8, 8, 0xFF00FF00); }
    const std::vector<RecordedDraw>& Draws() { return Rec()->Draws(); }
    GRTexture* page = nullptr;
    GRTexture* other = nullptr;
};

TEST_F(BatchTest, SameTextureAndStateShareOneDraw) {
    Quad(page, 0);
    Quad(page, 10);
    GR_Batch_Flush();
    ASSERT_EQ(Draws().size(), 1u);
    const RecordedDraw& d = Draws()[0];
    EXPECT_EQ(d.vertexCount, 12);
    EXPECT_EQ(d.topology, GPU_TOPOLOGY_TRIANGLES);
    EXPECT_EQ(d.textures[0], page->device->handle);
    ASSERT_EQ(d.vertices.size(), 12u * 24u);
    VertexTextured v;
    std::memcpy(&v, d.vertices.data() + 6 * 24, 24);  // the second quad's first corner
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.colour, 0xFF00FF00u);
}

TEST_F(BatchTest, WhatBreaksABatch) {
    struct Case {
        const char* name;
        void (*between)(GRTexture* page, GRTexture* other);
        size_t draws;
    };
    const Case cases[] = {
        {"nothing", [](GRTexture* p, GRTexture*) { QuadVerts(GR_Batch_AllocVerts(4, p, 24, 6), 0, 0, 1, 1, 0); }, 1},
        {"another texture",
         [](GRTexture*, GRTexture* o) { QuadVerts(GR_Batch_AllocVerts(4, o, 24, 6), 0, 0, 1, 1, 0); }, 2},
        {"a render state",
         [](GRTexture* p, GRTexture*) {
             GR_State_SetBlendMode(1);
             QuadVerts(GR_Batch_AllocVerts(4, p, 24, 6), 0, 0, 1, 1, 0);
             GR_State_SetBlendMode(0);
         },
         2},
        {"another layout",
         [](GRTexture* p, GRTexture*) { std::memset(GR_Batch_AllocVerts(4, p, 16, 3), 0, 48); }, 2},
        {"another primitive",
         [](GRTexture* p, GRTexture*) { std::memset(GR_Batch_AllocVerts(2, p, 24, 2), 0, 48); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rec()->ClearRecords();
        Quad(page);
        c.between(page, other);
        GR_Batch_Flush();
        EXPECT_EQ(Draws().size(), c.draws);
    }
}

TEST_F(BatchTest, StripsAndFans) {
    struct Case {
        int32_t type;
        int32_t vertices;
        int32_t drawn;  // vertices reaching the device, 0 for no draw
        GPUTopology topology;
    };
    const Case cases[] = {
        {6, 5, 9, GPU_TOPOLOGY_TRIANGLES},
        {6, 2, 0, GPU_TOPOLOGY_TRIANGLES},
        {3, 4, 4, GPU_TOPOLOGY_LINE_STRIP},
        {1, 3, 3, GPU_TOPOLOGY_POINTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Rec()->ClearRecords();
        VertexColour* v = static_cast<VertexColour*>(GR_Batch_AllocVerts(c.type, nullptr, 16, c.vertices));
        for (int32_t i = 0; i < c.vertices; ++i) v[i] = VertexColour{static_cast<float>(i), 0, 0, 0xFFFFFFFF};
        GR_Batch_Flush();
        if (c.drawn == 0) {
            EXPECT_TRUE(Draws().empty());
            continue;
        }
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].vertexCount, c.drawn);
        EXPECT_EQ(Draws()[0].topology, c.topology);
        if (c.type == 6) {
            // Every triangle shares the first vertex.
            for (int32_t t = 0; t < c.drawn / 3; ++t) {
                VertexColour first;
                std::memcpy(&first, Draws()[0].vertices.data() + t * 3 * 16, 16);
                EXPECT_EQ(first.x, 0);
            }
        }
    }
    // Two strips with the same texture never merge.
    Rec()->ClearRecords();
    std::memset(GR_Batch_AllocVerts(3, nullptr, 16, 3), 0, 48);
    std::memset(GR_Batch_AllocVerts(3, nullptr, 16, 3), 0, 48);
    GR_Batch_Flush();
    EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(BatchTest, LargeRequestsAndTheGrowthHint) {
    // A single request beyond the batch limit is still granted.
    std::memset(GR_Batch_AllocVerts(4, nullptr, 24, 20000), 0, 20000u * 24u);
    EXPECT_GE(GR_Batch_MemorySize(), 20000 * 24);
    GR_Batch_Flush();
    GR_Batch_Reset();

    std::memset(GR_Batch_AllocVerts(4, page, 24, 5000), 0, 5000u * 24u);
    EXPECT_EQ(GR_Batch_MemorySize(), 131072);
    // 5000 batched + 1000 exceeds the capacity of 5461: flushed, grown to the combined size.
    std::memset(GR_Batch_AllocVerts(4, page, 24, 1000), 0, 1000u * 24u);
    EXPECT_EQ(GR_Batch_MemorySize(), 262144);
    EXPECT_EQ(GR_Batch_OpenVertexCount(), 1000);
    GR_Batch_Flush();
    std::memset(GR_Batch_AllocVerts(4, page, 24, 10000), 0, 10000u * 24u);
    std::memset(GR_Batch_AllocVerts(4, page, 24, 922), 0, 922u * 24u);  // 10922 fills it exactly
    std::memset(GR_Batch_AllocVerts(4, page, 24, 6078), 0, 6078u * 24u);  // 17000: over the limit, no hint
    EXPECT_EQ(GR_Batch_MemorySize(), 262144);
    GR_Batch_Flush();
}

TEST_F(BatchTest, VertexBuffersAreReusedAcrossFrames) {
    for (int32_t frame = 0; frame < 3; ++frame) {
        Quad(page);
        GR_Batch_Flush();
        GR_Batch_EndFrame();
    }
    EXPECT_EQ(GR_Batch_BufferCount(), 1);
    // Batches too big for the space left in this frame's buffer need a second one.
    for (int32_t i = 0; i < 3; ++i) {
        std::memset(GR_Batch_AllocVerts(4, page, 24, 9000), 0, 9000u * 24u);
        GR_Batch_Flush();
    }
    EXPECT_EQ(GR_Batch_BufferCount(), 2);
    GR_Batch_EndFrame();
    for (int32_t i = 0; i < 3; ++i) {
        std::memset(GR_Batch_AllocVerts(4, page, 24, 9000), 0, 9000u * 24u);
        GR_Batch_Flush();
    }
    EXPECT_EQ(GR_Batch_BufferCount(), 2);
}

TEST_F(BatchTest, UnreserveGivesBackVertices) {
    std::memset(GR_Batch_AllocVerts(4, page, 24, 12), 0, 12u * 24u);
    GR_Batch_Unreserve(6);
    GR_Batch_Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 6);
}

TEST_F(BatchTest, UnknownLayoutDrawsWithTheNormalLayout) {
    std::memset(GR_Batch_AllocVerts(4, nullptr, 36, 3), 0, 108);
    GR_Batch_Flush();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].program, g_GPU->BuiltinProgram(GPU_PROGRAM_UNLIT));
    GR_State_SetLighting(true);
    std::memset(GR_Batch_AllocVerts(4, nullptr, 36, 3), 0, 108);
    GR_Batch_Flush();
    EXPECT_EQ(Draws().back().program, g_GPU->BuiltinProgram(GPU_PROGRAM_LIT));
    GR_State_SetLighting(false);
    // Neither a size nor a format: still no division by a zero stride.
    std::memset(GR_Batch_AllocVerts(4, nullptr, 0, 3), 0, 3);
    GR_Batch_Flush();
    std::memset(GR_Batch_AllocVerts(4, nullptr, VERTEX_FORMAT_HANDLE_BIT | 77, 3), 0, 3);
    GR_Batch_Flush();
    EXPECT_NE(TakeConsole().find("Invalid vertex format: 0x100004d\n"), std::string::npos);
}

}  // namespace
