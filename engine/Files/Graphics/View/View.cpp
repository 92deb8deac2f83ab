#include "engine/Files/Graphics/View/View.h"

#include <cmath>
#include <cstring>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Platform/NumberConvert.h"

GRViewState g_View = {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0,
                      true, 1.0f, 32000.0f, false, false, true, true, 0};

namespace {

constexpr double kPi = 3.14159265358979323846;
float g_stack[51][16];
int32_t g_stackTop = -1;

void Normalise(float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int32_t Truncate(double v) { return Number_SaturateToInt32(std::trunc(v)); }

void SetWorld(const float* m) {
    GR_Batch_Flush();
    GR_D3D_SetMatrix(MATRIX_WORLD, m);
    GR_View_InvalidateBounds();
}

}  // namespace

void Matrix_SetIdentity(float* m) {
    std::memset(m, 0, 64);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool Matrix_Invert(float* m) {
    const double a[16] = {m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7],
                          m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0) return false;
    for (int32_t i = 0; i < 16; ++i) m[i] = static_cast<float>(inv[i] / det);
    return true;
}

void Matrix_LookAt(float* m, const float eye[3], const float at[3], const float up[3]) {
    float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    Normalise(z);
    float x[3];
    Cross(up, z, x);
    Normalise(x);
    float y[3];
    Cross(z, x, y);
    const float r[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                         -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1};
    std::memcpy(m, r, 64);
}

void Matrix_Orthographic(float* m, float w, float h, float n, float f) {
    Matrix_SetIdentity(m);
    if (w == 0 || h == 0 || n == f) return;
    m[0] = 2.0f / w;
    m[5] = 2.0f / h;
    m[10] = 1.0f / (f - n);
    m[14] = n / (n - f);
    m[15] = 1;
}

void Matrix_Perspective(float* m, float w, float h, float n, float f) {
    Matrix_SetIdentity(m);
    if (w == 0 || h == 0 || n == f) return;
    m[0] = 2 * n / w;
    m[5] = 2 * n / h;
    m[10] = f / (f - n);
    m[11] = 1;
    m[14] = -n * f / (f - n);
    m[15] = 0;
}

void Matrix_PerspectiveFov(float* m, float fov, float aspect, float n, float f) {
    Matrix_SetIdentity(m);
    if (aspect == 0 || n == f) return;
    m[5] = 1.0f / std::tan(fov / 2);
    m[0] = m[5] / aspect;
    m[10] = f / (f - n);
    m[11] = 1;
    m[14] = -n * f / (f - n);
    m[15] = 0;
}

void GR_View_SetBounds(float x, float y, float w, float h, float angle) {
    double left, top, right, bottom;
    if (std::fabs(angle) < 0.001f) {
        left = x - 0.999;
        top = y - 0.999;
        right = static_cast<double>(x) + w + 0.999;
        bottom = static_cast<double>(y) + h + 0.999;
    } else {
        const double r = angle * kPi / 180.0;
        const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
        const double ew = c * w + s * h, eh = s * w + c * h;
        left = x + (w - ew) / 2;
        right = x + (w + ew) / 2;
        top = y + (h - eh) / 2;
        bottom = y + (h + eh) / 2;
    }
    g_View.visibleLeft = Truncate(left);
    g_View.visibleTop = Truncate(top);
    g_View.visibleRight = Truncate(right);
    g_View.visibleBottom = Truncate(bottom);
    GR_View_InvalidateBounds();
}

void GR_View_UpdateLocalBounds() {
    if (!GR_View_BoundsStale()) return;
    float m[16];
    GR_D3D_GetMatrix(MATRIX_WORLD, m);
    if (Matrix_Invert(m)) {
        const float xs[2] = {static_cast<float>(g_View.visibleLeft), static_cast<float>(g_View.visibleRight)};
        const float ys[2] = {static_cast<float>(g_View.visibleTop), static_cast<float>(g_View.visibleBottom)};
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const float px = xs[i & 1], py = ys[i >> 1];
            const float tx = px * m[0] + py * m[4] + m[12];
            const float ty = px * m[1] + py * m[5] + m[13];
            if (i == 0 || tx < minX) minX = tx;
            if (i == 0 || tx > maxX) maxX = tx;
            if (i == 0 || ty < minY) minY = ty;
            if (i == 0 || ty > maxY) maxY = ty;
        }
        g_View.localLeft = Truncate(minX);
        g_View.localTop = Truncate(minY);
        g_View.localRight = Truncate(maxX);
        g_View.localBottom = Truncate(maxY);
    }
    GR_View_BoundsRecomputed();
}

void GR_View_KeepArea(float x, float y, float w, float h, float angle) {
    g_View.areaX = x;
    g_View.areaY = y;
    g_View.areaW = w;
    g_View.areaH = h;
    g_View.areaAngle = angle;
    GR_View_SetBounds(x, y, w, h, angle);
}

void GR_View_SetArea(float x, float y, float w, float h, float angle) {
    GR_View_KeepArea(x, y, w, h, angle);
    const float cx = x + w / 2, cy = y + h / 2;
    const double r = -angle * kPi / 180.0;
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0};
    const float at[3] = {cx, cy, 0};
    float view[16], projection[16];
    g_View.projectionNear = 1;
    g_View.projectionFar = 32000;
    if (g_View.mode3D && g_View.perspective) {
        const float eye[3] = {cx, cy, -w};
        Matrix_LookAt(view, eye, at, up);
        g_View.projectionOrthographic = false;
        Matrix_Perspective(projection, w / w, h / w, 1, 32000);
    } else {
        const float eye[3] = {cx, cy, -16000};
        Matrix_LookAt(view, eye, at, up);
        g_View.projectionOrthographic = true;
        Matrix_Orthographic(projection, w, g_View.mode3D ? h : -h, 1, 32000);
    }
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(view, projection);
}

void GR_View_SetPort(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!g_GPU) return;
    GR_Batch_Flush();
    g_View.portX = x;
    g_View.portY = y;
    g_View.portW = w;
    g_View.portH = h;
    g_GPU->SetViewport(x, y, w, h);
}

void GR_View_SetDefaultFlags() {
    g_View.perspective = true;
    g_View.hidden = true;
}

bool GR_3D_SetMode(bool on) {
    if (g_View.mode3D != on) {
        GR_Batch_Flush();
        g_View.mode3D = on;
        g_View.perspective = on;
        GR_State_SetHidden(on);
    }
    return true;
}

void GR_3D_SetPerspective(bool on) { g_View.perspective = on; }

void GR_State_SetHidden(bool on) {
    g_View.hidden = on;
    CGPUState::SetRenderState(1, g_View.mode3D && on ? 1 : 0);
}

void GR_SetDepth(float depth) {
    if (g_LayerRuntime || g_View.mode3D) {
        g_View.depth = depth < -16000 ? -16000 : (depth > 16000 ? 16000 : depth);
    } else {
        g_View.depth = 0;
    }
}

void GR_3D_SetProjection(const float from[3], const float to[3], const float up[3]) {
    float view[16], projection[16];
    Matrix_LookAt(view, from, to, up);
    GR_D3D_GetMatrix(MATRIX_PROJECTION, projection);
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(view, projection);
    GR_View_InvalidateBounds();
}

void GR_3D_SetProjectionExt(const float from[3], const float to[3], const float up[3], float angle, float aspect,
                            float znear, float zfar) {
    float view[16], projection[16];
    Matrix_LookAt(view, from, to, up);
    g_View.projectionOrthographic = false;
    g_View.projectionNear = znear;
    g_View.projectionFar = zfar;
    Matrix_PerspectiveFov(projection, static_cast<float>(angle * kPi / 180.0), aspect, znear, zfar);
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(view, projection);
    GR_View_InvalidateBounds();
    g_View.orthographicFlag = false;
}

void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle) {
    const double r = -angle * kPi / 180.0;
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0};
    const float eye[3] = {x + w / 2, y + h / 2, -16000}, at[3] = {x + w / 2, y + h / 2, 0};
    float view[16], projection[16];
    Matrix_LookAt(view, eye, at, up);
    g_View.projectionOrthographic = true;
    g_View.projectionNear = 1;
    g_View.projectionFar = 32000;
    Matrix_Orthographic(projection, w, -h, 1, 32000);
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(view, projection);
    GR_View_InvalidateBounds();
    g_View.orthographicFlag = true;
}

void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle) {
    const double r = -angle * kPi / 180.0;
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0};
    const float eye[3] = {x + w / 2, y + h / 2, -w}, at[3] = {x + w / 2, y + h / 2, 0};
    float view[16], projection[16];
    Matrix_LookAt(view, eye, at, up);
    g_View.projectionOrthographic = false;
    g_View.projectionNear = 1;
    g_View.projectionFar = 32000;
    Matrix_Perspective(projection, 1, h / w, 1, 32000);
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(view, projection);
    GR_View_InvalidateBounds();
    g_View.orthographicFlag = false;
}

void GR_3D_TransformVertex(float* x, float* y, float* z) {
    float m[16];
    GR_D3D_GetMatrix(MATRIX_WORLD, m);
    const float px = *x, py = *y, pz = *z;
    *x = px * m[0] + py * m[4] + pz * m[8] + m[12];
    *y = px * m[1] + py * m[5] + pz * m[9] + m[13];
    *z = px * m[2] + py * m[6] + pz * m[10] + m[14];
}

void GR_3D_Transform(bool add, GRTransformOp op, const float* a) {
    float m[16];
    Matrix_SetIdentity(m);
    auto angleOf = [](float degrees) { return static_cast<float>(degrees * kPi / 180.0); };
    switch (op) {
        case GRTransformOp::Rotation: {
            float axis[3] = {a[0], a[1], a[2]};
            Normalise(axis);
            const float t = angleOf(-a[3]);
            const float c = std::cos(t), s = std::sin(t), k = 1 - c;
            const float x = axis[0], y = axis[1], z = axis[2];
            // Row-vector form of the rotation about the axis.
            const float r[16] = {c + x * x * k,     x * y * k + z * s, x * z * k - y * s, 0,
                                 y * x * k - z * s, c + y * y * k,     y * z * k + x * s, 0,
                                 z * x * k + y * s, z * y * k - x * s, c + z * z * k,     0,
                                 0,                 0,                 0,                 1};
            std::memcpy(m, r, 64);
            break;
        }
        case GRTransformOp::RotationX: {
            const float t = angleOf(a[0]);
            m[5] = std::cos(t);
            m[6] = -std::sin(t);
            m[9] = std::sin(t);
            m[10] = std::cos(t);
            break;
        }
        case GRTransformOp::RotationY: {
            const float t = angleOf(a[0]);
            m[0] = std::cos(t);
            m[2] = std::sin(t);
            m[8] = -std::sin(t);
            m[10] = std::cos(t);
            break;
        }
        case GRTransformOp::RotationZ: {
            const float t = angleOf(a[0]);
            m[0] = std::cos(t);
            m[1] = -std::sin(t);
            m[4] = std::sin(t);
            m[5] = std::cos(t);
            break;
        }
        case GRTransformOp::Scaling:
            m[0] = a[0];
            m[5] = a[1];
            m[10] = a[2];
            break;
        case GRTransformOp::Translation:
            m[12] = a[0];
            m[13] = a[1];
            m[14] = a[2];
            break;
    }
    if (add) {
        float world[16];
        GR_D3D_GetMatrix(MATRIX_WORLD, world);
        Matrix_Multiply(world, m, m);
    }
    SetWorld(m);
}

void GR_3D_TransformSetIdentity() {
    float m[16];
    Matrix_SetIdentity(m);
    SetWorld(m);
}

bool GR_3D_TransformStackPush() {
    if (g_stackTop >= 50) return false;
    ++g_stackTop;
    GR_D3D_GetMatrix(MATRIX_WORLD, g_stack[g_stackTop]);
    return true;
}

bool GR_3D_TransformStackPop() {
    if (g_stackTop < 0) return false;
    SetWorld(g_stack[g_stackTop]);
    --g_stackTop;
    return true;
}

bool GR_3D_TransformStackTop() {
    if (g_stackTop < 0) return false;
    GR_Batch_Flush();
    GR_D3D_SetMatrix(MATRIX_WORLD, g_stack[g_stackTop]);
    return true;
}

bool GR_3D_TransformStackDiscard() {
    if (g_stackTop < 0) return false;
    --g_stackTop;
    return true;
}

bool GR_3D_TransformStackEmpty() { return g_stackTop < 0; }
void GR_3D_TransformStackClear() { g_stackTop = -1; }
