#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/tests/GraphicsTestSupport.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

class ViewTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        StartDisplay(nullptr, 640, 480);
    }
};

TEST_F(ViewTest, TwoDimensionalViewLooksDownWithYGrowingDown) {
    GR_View_SetArea(0, 0, 640, 480, 0);
    float projection[16], view[16];
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    GR_D3D_GetMatrix(MATRIX_VIEW, view);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / -480.0f);
    EXPECT_EQ(g_View.visibleLeft, 0);
    EXPECT_EQ(g_View.visibleTop, 0);
    EXPECT_EQ(g_View.visibleRight, 640);
    EXPECT_EQ(g_View.visibleBottom, 480);
    // The top-left corner of the room lands at clip (-1, 1).
    float m[16];
    Matrix_Multiply(view, projection, m);
    const float x = 0 * m[0] + 0 * m[4] + m[12], y = 0 * m[1] + 0 * m[5] + m[13];
    EXPECT_NEAR(x, -1.0f, 1e-5);
    EXPECT_NEAR(y, 1.0f, 1e-5);
}

TEST_F(ViewTest, VisibleRectangleRules) {
    struct Case {
        float x, y, w, h, angle;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {0, 0, 640, 480, 0.0005f, 0, 0, 640, 480},  // below the rotation threshold
        {10.5f, 20.5f, 100, 50, 0, 9, 19, 111, 71},
        {0, 0, 100, 100, 90, 0, 0, 100, 100},
    };
    for (const Case& c : cases) {
        GR_View_SetBounds(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_EQ(g_View.visibleLeft, c.left);
        EXPECT_EQ(g_View.visibleTop, c.top);
        EXPECT_EQ(g_View.visibleRight, c.right);
        EXPECT_EQ(g_View.visibleBottom, c.bottom);
    }
}

TEST_F(ViewTest, DepthIsKeptOnlyIn3DOrWithCameras) {
    GR_SetDepth(20000);
    EXPECT_EQ(g_View.depth, 0);
    GR_3D_SetMode(true);
    GR_SetDepth(20000);
    EXPECT_EQ(g_View.depth, 16000);
    GR_SetDepth(-20000);
    EXPECT_EQ(g_View.depth, -16000);
    GR_3D_SetMode(false);
}

TEST_F(ViewTest, StartingThreeDTwiceChangesStateOnce) {
    QuadVerts(GR_Batch_AllocVerts(4, nullptr, 24, 6), 0, 0, 1, 1, 0xFFFFFFFF);
    GR_3D_SetMode(true);
    const int32_t draws = Rec()->Counters().draws;
    QuadVerts(GR_Batch_AllocVerts(4, nullptr, 24, 6), 0, 0, 1, 1, 0xFFFFFFFF);
    GR_3D_SetMode(true);
    EXPECT_EQ(Rec()->Counters().draws, draws);
    EXPECT_EQ(GR_Batch_OpenVertexCount(), 6);
    GR_3D_SetMode(false);
}

TEST_F(ViewTest, TransformStackHoldsFiftyOneMatrices) {
    GR_3D_TransformStackClear();
    for (int32_t i = 0; i < 51; ++i) EXPECT_TRUE(GR_3D_TransformStackPush());
    EXPECT_FALSE(GR_3D_TransformStackPush());
    for (int32_t i = 0; i < 51; ++i) EXPECT_TRUE(GR_3D_TransformStackPop());
    EXPECT_FALSE(GR_3D_TransformStackPop());
    EXPECT_FALSE(GR_3D_TransformStackTop());
    EXPECT_TRUE(GR_3D_TransformStackEmpty());
}

TEST_F(ViewTest, TransformsComposeInRowVectorOrder) {
    const float move[3] = {10, 0, 0}, scale[3] = {2, 2, 2};
    GR_3D_Transform(false, GRTransformOp::Translation, move);
    GR_3D_Transform(true, GRTransformOp::Scaling, scale);  // translate first, then scale
    float x = 1, y = 1, z = 0;
    GR_3D_TransformVertex(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 2);
    const float angle = 90;
    GR_3D_Transform(false, GRTransformOp::RotationZ, &angle);
    x = 1, y = 0, z = 0;
    GR_3D_TransformVertex(&x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    GR_3D_TransformSetIdentity();
}

TEST_F(ViewTest, InverseOfSingularMatrixIsRefused) {
    float m[16] = {};
    EXPECT_FALSE(Matrix_Invert(m));
    float t[16];
    Matrix_SetIdentity(t);
    t[12] = 5;
    t[0] = 2;
    ASSERT_TRUE(Matrix_Invert(t));
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(t[12], -2.5f);
}

}  // namespace
