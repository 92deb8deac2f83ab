// A room's views; the view area, viewport, the view and projection built from them (2D and
// the legacy 3D mode), the visible world rectangle for culling, the draw depth and the
// world-transform operations with their stack.
#pragma once

#include <cstdint>

// One of a room's eight views: the world rectangle it shows and the port it is drawn to.
struct RoomView {
    bool visible = false;
    float xview = 0, yview = 0, wview = 0, hview = 0;
    int32_t xport = 0, yport = 0, wport = 0, hport = 0;
    float angle = 0;
    int32_t hborder = 0, vborder = 0, hspeed = 0, vspeed = 0;
    int32_t object = -1;     // the instance or object followed, -1 none
    int32_t surfaceId = -1;  // -1: drawn to the screen
    int32_t cameraId = -1;  // the view's camera in the layer runtime, -1 none
};

constexpr int32_t ROOM_VIEW_COUNT = 8;

struct GRViewState {
    float areaX, areaY, areaW, areaH, areaAngle;
    int32_t portX, portY, portW, portH;
    int32_t visibleLeft, visibleTop, visibleRight, visibleBottom;
    int32_t localLeft, localTop, localRight, localBottom;
    bool projectionOrthographic;
    float projectionNear, projectionFar;
    bool orthographicFlag;  // of the d3d_set_projection_* family
    bool mode3D, perspective, hidden;
    float depth;
};
extern GRViewState g_View;

void Matrix_SetIdentity(float* m);
bool Matrix_Invert(float* m);
void Matrix_LookAt(float* m, const float eye[3], const float at[3], const float up[3]);
void Matrix_Orthographic(float* m, float w, float h, float n, float f);
void Matrix_Perspective(float* m, float w, float h, float n, float f);
void Matrix_PerspectiveFov(float* m, float fov, float aspect, float n, float f);

// The view area drawing uses and its bounds, without building a view or projection.
void GR_View_KeepArea(float x, float y, float w, float h, float angle);
// The area kept, and a view and projection of it applied (perspective in 3D mode).
void GR_View_SetArea(float x, float y, float w, float h, float angle);
void GR_View_SetPort(int32_t x, int32_t y, int32_t w, int32_t h);
void GR_View_SetBounds(float x, float y, float w, float h, float angle);
void GR_View_UpdateLocalBounds();
// The flags CGPUState::SetDefaults turns on: perspective and hidden surfaces.
void GR_View_SetDefaultFlags();

bool GR_3D_SetMode(bool on);
void GR_3D_SetPerspective(bool on);
void GR_State_SetHidden(bool on);
// The camera system (layer runtime) or 3D mode keeps depths; otherwise drawing is at 0.
void GR_SetDepth(float depth);

void GR_3D_SetProjection(const float from[3], const float to[3], const float up[3]);
void GR_3D_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angle, float aspect,
                            float znear, float zfar);
void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle);
void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle);
void GR_3D_TransformVertex(float* x, float* y, float* z);

// World-matrix operations: set replaces the world matrix by M, add makes it world x M.
enum class GRTransformOp { Rotation, RotationX, RotationY, RotationZ, Scaling, Translation };
void GR_3D_Transform(bool add, GRTransformOp op, const float* args);
void GR_3D_TransformSetIdentity();
bool GR_3D_TransformStackPush();
bool GR_3D_TransformStackPop();
bool GR_3D_TransformStackTop();
bool GR_3D_TransformStackDiscard();
bool GR_3D_TransformStackEmpty();
void GR_3D_TransformStackClear();
