#include "engine/Files/Graphics/View/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

}  // namespace

// A followed target: an active instance by id, else the first active instance of exactly the
// object; self, other and all follow nothing.
CInstance* Camera_FindTarget(int32_t target) {
    if (target < 0) return nullptr;
    return Target_First<TARGET_OBJECT_ONLY>(target);
}

void CCamera::Update() {
    if (m_updateScript != -1) {
        RunScript(m_updateScript);
    } else if (CInstance* target = Camera_FindTarget(m_target)) {
        if (target->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) target->ComputeBoundingBox();
        const float ix = std::floor(target->x), iy = std::floor(target->y);
        const float w = m_width, h = m_height;
        float nx, ny;
        if (2 * m_hborder >= w) {
            nx = ix - w / 2;
        } else if (m_x > ix - m_hborder) {
            nx = ix - m_hborder;
        } else if (ix + m_hborder > m_x + w) {
            nx = ix + m_hborder - w;
        } else {
            nx = m_x;
        }
        if (2 * m_vborder >= h) {
            ny = iy - h / 2;
        } else if (m_y > iy - m_vborder) {
            ny = iy - m_vborder;
        } else if (iy + m_vborder > m_y + h) {
            ny = iy + m_vborder - h;
        } else {
            ny = m_y;
        }
        if (CurrentRoom) {
            nx = std::max(0.0f, nx);
            if (nx + w > static_cast<float>(CurrentRoom->width)) nx = static_cast<float>(CurrentRoom->width) - w;
            ny = std::max(0.0f, ny);
            if (ny + h > static_cast<float>(CurrentRoom->height)) ny = static_cast<float>(CurrentRoom->height) - h;
        }
        if (m_hspeed >= 0) {
            if (m_x > nx && m_x - nx > m_hspeed) nx = m_x - m_hspeed;
            if (nx > m_x && nx - m_x > m_hspeed) nx = m_x + m_hspeed;
        }
        if (m_vspeed >= 0) {
            if (m_y > ny && m_y - ny > m_vspeed) ny = m_y - m_vspeed;
            if (ny > m_y && ny - m_y > m_vspeed) ny = m_y + m_vspeed;
        }
        m_x = nx;
        m_y = ny;
        Rebuild();
    }
    if (m_dirty) Rebuild();
}

void CCamera::Apply() {
    if (m_dirty) Rebuild();
    float x, y, w, h, angle;
    if (!IsOrthographic()) {
        x = y = angle = 0;
        w = CurrentRoom ? static_cast<float>(CurrentRoom->width) : 1.0f;
        h = CurrentRoom ? static_cast<float>(CurrentRoom->height) : 1.0f;
    } else {
        const float cx = m_invView[12], cy = m_invView[13];
        // Clip-space axis ends back in the world give the area's size and turn.
        auto image = [this](float px, float py, float* out) {
            const float* m = m_invViewProj;
            const float wv = px * m[3] + py * m[7] + m[15];
            out[0] = px * m[0] + py * m[4] + m[12];
            out[1] = px * m[1] + py * m[5] + m[13];
            if (wv != 0 && wv != 1) {
                out[0] /= wv;
                out[1] /= wv;
            }
        };
        float a[2], b[2], c[2], d[2];
        image(1, 0, a);
        image(-1, 0, b);
        image(0, 1, c);
        image(0, -1, d);
        w = std::hypot(a[0] - b[0], a[1] - b[1]);
        h = std::hypot(c[0] - d[0], c[1] - d[1]);
        const float vx = c[0] - d[0], vy = c[1] - d[1];
        double cosine = h != 0 ? vy / h : 1.0;
        cosine = std::clamp(cosine, -1.0, 1.0);
        double degrees = std::acos(cosine) / kDegToRad;
        if (vx < 0) degrees = 360.0 - degrees;
        angle = static_cast<float>(degrees);
        if (angle >= 360.0f) angle = 0.0f;
        x = cx - w / 2;
        y = cy - h / 2;
    }
    GR_View_KeepArea(x, y, w, h, angle);
    float flipped[16];
    std::memcpy(flipped, m_proj, sizeof flipped);
    for (int32_t row = 0; row < 4; ++row) flipped[row * 4 + 1] = -flipped[row * 4 + 1];
    g_View.projectionOrthographic = IsOrthographic();
    GR_Batch_Flush();
    GR_D3D_SetViewProjection(m_view, flipped);
}

void CCamera::RunScript(int32_t script) {
    if (script == -1) return;
    CInstance* self = (g_GameHeader.flags & HEADER_FLAG_OBJECT_RUNTIME) ? static_cast<CInstance*>(g_GlobalObject)
                                                                          : g_CameraManager.ScriptInstance();
    if (!self) return;
    const int32_t savedObject = g_EventContext.objectIndex;
    g_EventContext.objectIndex = m_id;
    ScriptValue result = {};
    Script_CallByIndex(self, self, &result, 0, script, nullptr);
    ScriptValue_Free(&result);
    g_EventContext.objectIndex = savedObject;
}

void CCamera::Begin() { RunScript(m_beginScript); }
void CCamera::End() { RunScript(m_endScript); }

void CCameraManager::RoomStart() {
    if (!m_scriptInstance) m_scriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    m_viewSlots[0] = GetCamera(g_DefaultCameraId);
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        const int32_t id = CurrentRoom ? CurrentRoom->views[i].cameraId : -1;
        m_viewSlots[i + 1] = id == -1 ? nullptr : GetCamera(id);
    }
}
