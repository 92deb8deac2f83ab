#include "engine/Files/Graphics/View/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Platform/MemoryManager.h"

CCameraManager g_CameraManager;
int32_t g_DefaultCameraId = -1;

void InitCameraFunctions() {}

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

bool AllZero(const float* p, const float* v) {
    // Any non-zero entry, NaN included, breaks flatness.
    const float entries[9] = {p[11], p[4], p[8], p[1], p[9], p[2], p[6], v[2], v[6]};
    for (float e : entries) {
        if (!(e == 0.0f)) return false;
    }
    return true;
}

}  // namespace

CCamera::CCamera() {
    Matrix_SetIdentity(m_proj);
    Matrix_SetIdentity(m_view);
    Matrix_SetIdentity(m_viewProj);
    Matrix_SetIdentity(m_invProj);
    Matrix_SetIdentity(m_invView);
    Matrix_SetIdentity(m_invViewProj);
    m_x = m_y = m_width = m_height = m_hspeed = m_vspeed = m_hborder = m_vborder = m_angle = 0;
    m_target = m_id = m_beginScript = m_endScript = m_updateScript = -1;
    m_flat = 1;
    m_dirty = m_temporary = m_keep = 0;
}

void CCamera::RecomputeDerived() {
    Matrix_Multiply(m_view, m_proj, m_viewProj);
    std::memcpy(m_invViewProj, m_viewProj, sizeof m_invViewProj);
    Matrix_Invert(m_invViewProj);
    m_flat = AllZero(m_proj, m_view) ? 1 : 0;
}

void CCamera::SetViewMatrix(const float* m) {
    std::memcpy(m_view, m, sizeof m_view);
    std::memcpy(m_invView, m, sizeof m_invView);
    Matrix_Invert(m_invView);
    RecomputeDerived();
}

void CCamera::SetProjMatrix(const float* m) {
    std::memcpy(m_proj, m, sizeof m_proj);
    std::memcpy(m_invProj, m, sizeof m_invProj);
    Matrix_Invert(m_invProj);
    RecomputeDerived();
}

void CCamera::BuildOrtho(float cx, float cy) {
    const double r = -m_angle * kDegToRad;
    const float eye[3] = {cx, cy, -16000.0f}, at[3] = {cx, cy, 0.0f};
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0.0f};
    float view[16], proj[16];
    Matrix_LookAt(view, eye, at, up);
    Matrix_Orthographic(proj, m_width, m_height, 0.0f, 32000.0f);
    SetViewMatrix(view);
    SetProjMatrix(proj);
    m_dirty = 0;
}

void CCamera::BuildPerspective(float cx, float cy) {
    const double r = -m_angle * kDegToRad;
    const float eye[3] = {cx, cy, -m_width}, at[3] = {cx, cy, 0.0f};
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0.0f};
    float view[16], proj[16];
    Matrix_LookAt(view, eye, at, up);
    Matrix_Perspective(proj, 1.0f, -(m_height / m_width), 1.0f, 32000.0f);
    SetViewMatrix(view);
    SetProjMatrix(proj);
    m_dirty = 0;
}

void CCamera::Rebuild() {
    const float cx = m_x + m_width / 2, cy = m_y + m_height / 2;
    if (IsOrthographic()) {
        BuildOrtho(cx, cy);
    } else {
        BuildPerspective(cx, cy);
    }
}

void CCamera::CopyFrom(const CCamera& other) {
    std::memcpy(m_proj, other.m_proj, sizeof m_proj);
    std::memcpy(m_view, other.m_view, sizeof m_view);
    std::memcpy(m_viewProj, other.m_viewProj, sizeof m_viewProj);
    std::memcpy(m_invProj, other.m_invProj, sizeof m_invProj);
    std::memcpy(m_invView, other.m_invView, sizeof m_invView);
    std::memcpy(m_invViewProj, other.m_invViewProj, sizeof m_invViewProj);
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_angle = other.m_angle;
    m_flat = other.m_flat;
    m_dirty = 0;
}

// ---- Manager ----------------------------------------------------------------------------------

// Cameras live until DeleteAll; the process end reclaims the rest.
CCameraManager::~CCameraManager() = default;

CCamera* CCameraManager::CreateCamera() {
    auto* camera = new CCamera();
    int32_t slot = -1;
    for (int32_t i = std::max(0, m_searchStart); i < m_capacity; ++i) {
        if (!m_table[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        const int32_t old = m_capacity;
        const int32_t grown = m_capacity > 0 ? m_capacity * 2 : 1;
        auto** table = static_cast<CCamera**>(MemoryManager_Alloc(sizeof(CCamera*) * grown, __FILE__, __LINE__, true));
        if (m_table) std::memcpy(table, m_table, sizeof(CCamera*) * old);
        MemoryManager_Free(m_table);
        m_table = table;
        m_capacity = grown;
        slot = std::max(old, m_searchStart);
        if (slot >= m_capacity) slot = old;
    }
    m_table[slot] = camera;
    camera->m_id = slot;
    m_lastHit = slot;
    m_lastCreated = slot;
    return camera;
}

CCamera* CCameraManager::CreateFromRoomView(const RoomView& view) {
    CCamera* camera = CreateCamera();
    camera->m_x = view.xview;
    camera->m_y = view.yview;
    camera->m_width = view.wview;
    camera->m_height = view.hview;
    camera->m_hspeed = static_cast<float>(view.hspeed);
    camera->m_vspeed = static_cast<float>(view.vspeed);
    camera->m_hborder = static_cast<float>(view.hborder);
    camera->m_vborder = static_cast<float>(view.vborder);
    camera->m_target = view.object;
    camera->BuildOrtho(view.xview + view.wview / 2, view.yview + view.hview / 2);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    CCamera* camera = CreateCamera();
    camera->CopyFrom(*source);  // the area and every matrix
    camera->m_hspeed = source->m_hspeed;
    camera->m_vspeed = source->m_vspeed;
    camera->m_hborder = source->m_hborder;
    camera->m_vborder = source->m_vborder;
    camera->m_target = source->m_target;
    camera->SetScripts(source->m_beginScript, source->m_endScript, source->m_updateScript);
    camera->m_temporary = 1;
    camera->m_keep = source->m_keep;
    return camera;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    if (m_lastHit >= 0 && m_lastHit < m_capacity && m_table[m_lastHit] && m_table[m_lastHit]->m_id == id) {
        return m_table[m_lastHit];
    }
    for (CCamera* camera : m_viewSlots) {
        if (camera && camera->m_id == id) return camera;
    }
    if (id == -1) return nullptr;
    for (int32_t i = 0; i < m_capacity; ++i) {
        if (m_table[i] && m_table[i]->m_id == id) {
            m_lastHit = i;
            return m_table[i];
        }
    }
    return nullptr;
}

void CCameraManager::Destroy(int32_t id) {
    for (int32_t i = 0; i < m_capacity; ++i) {
        CCamera* camera = m_table[i];
        if (!camera || camera->m_id != id) continue;
        if (m_active == camera) m_active = nullptr;
        for (CCamera*& slot : m_viewSlots) {
            if (slot == camera) slot = nullptr;
        }
        delete camera;
        m_table[i] = nullptr;
        if (m_lastHit == i) m_lastHit = -1;
        return;
    }
}

void CCameraManager::DeleteAll() {
    for (int32_t i = 0; i < m_capacity; ++i) {
        delete m_table[i];
        m_table[i] = nullptr;
    }
    MemoryManager_Free(m_table);
    m_table = nullptr;
    m_capacity = 0;
    m_searchStart = 0;
    m_active = nullptr;
    for (CCamera*& slot : m_viewSlots) slot = nullptr;
    delete m_scriptInstance;
    m_scriptInstance = nullptr;
    m_lastHit = -1;
    m_lastCreated = 0;
    // The default camera went with the rest.
    g_DefaultCameraId = -1;
}

CCamera* CCameraManager::SetActiveCamera(int32_t id) {
    m_active = GetCamera(id);
    return m_active;
}

void CCameraManager::RoomEnd() {
    delete m_scriptInstance;
    m_scriptInstance = nullptr;
    for (int32_t i = std::max(0, m_searchStart); i < m_capacity; ++i) {
        CCamera* camera = m_table[i];
        if (camera && camera->m_temporary && !camera->m_keep) Destroy(camera->m_id);
    }
    for (CCamera*& slot : m_viewSlots) slot = nullptr;
}
