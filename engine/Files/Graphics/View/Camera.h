// Cameras: the view and projection of a part of the room, kept consistent with their inverses,
// and the manager that owns them by id. Main thread only. What works on the running room (a
// camera following its target, handing its matrices to the device, its scripts, the room's
// view cameras at its start) is defined with the room drawing, which alone calls it
// (engine/Files/Graphics/Room/CameraRoom.cpp).
#pragma once

#include <cstdint>

class CInstance;
struct RoomView;

class CCamera {
public:
    CCamera();

    void SetViewMatrix(const float* m);
    void SetProjMatrix(const float* m);
    // Orthographic (or perspective) view of width x height centred on (cx, cy); clears dirty.
    void BuildOrtho(float cx, float cy);
    void BuildPerspective(float cx, float cy);
    // Rebuilds from x, y, width, height and angle; perspective when the projection says so.
    void Rebuild();
    // Orthographic view of the camera's area centred on (cx, cy).
    void LookAtCentre(float cx, float cy) { BuildOrtho(cx, cy); }
    // Follows the target or runs the update script; once per step.
    void Update();
    // Hands the matrices to the device and recomputes the view area and visible rectangle.
    void Apply();
    void Begin();
    void End();
    void CopyFrom(const CCamera& other);

    bool IsOrthographic() const { return m_proj[11] == 0.0f; }
    bool IsDirty() const { return m_dirty != 0; }
    bool IsFlat() const { return m_flat != 0; }
    int32_t GetID() const { return m_id; }
    const float* GetViewMatrix() const { return m_view; }
    const float* GetProjMatrix() const { return m_proj; }
    const float* GetInvViewProjMatrix() const { return m_invViewProj; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetAngle() const { return m_angle; }
    void SetX(float v) { m_x = v; }
    void SetY(float v) { m_y = v; }
    void SetWidth(float v) { m_width = v; }
    void SetHeight(float v) { m_height = v; }
    void SetAngle(float v) { m_angle = v; }
    void SetSpeed(float h, float v) { m_hspeed = h, m_vspeed = v; }
    void SetBorder(float h, float v) { m_hborder = h, m_vborder = v; }
    void SetTarget(int32_t target) { m_target = target; }
    void SetScripts(int32_t begin, int32_t end, int32_t update) {
        m_beginScript = begin, m_endScript = end, m_updateScript = update;
    }
    void MarkDirty() { m_dirty = 1; }
    // A kept camera outlives the end of its room (the room's own persistence).
    void SetKeep(bool keep) { m_keep = keep ? 1 : 0; }

private:
    friend class CCameraManager;
    void RecomputeDerived();
    void RunScript(int32_t script);

    float m_proj[16], m_view[16], m_viewProj[16], m_invProj[16], m_invView[16], m_invViewProj[16];
    float m_x, m_y, m_width, m_height, m_hspeed, m_vspeed, m_hborder, m_vborder, m_angle;
    int32_t m_target, m_id, m_beginScript, m_endScript, m_updateScript;
    uint8_t m_flat, m_dirty, m_temporary, m_keep;
};

class CCameraManager {
public:
    CCameraManager() = default;
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    CCamera* CreateCamera();
    // A camera showing a room view as the ROOM chunk gave it, following its object; its 2D
    // matrices are built at once.
    CCamera* CreateFromRoomView(const RoomView& view);
    // A temporary copy of camera id for a live room's view; null when there is no such camera.
    CCamera* CloneCamera(int32_t id);
    // Cameras made from here on (at run time) come after the last one made so far, which
    // the room resources' cameras keep.
    void StartSearchAtLastCreated() { m_searchStart = m_lastCreated; }
    CCamera* GetCamera(int32_t id);
    void Destroy(int32_t id);
    void DeleteAll();
    CCamera* GetActiveCamera() const { return m_active; }
    CCamera* SetActiveCamera(int32_t id);
    // The instance camera scripts run with; null until a room has started.
    CInstance* ScriptInstance() const { return m_scriptInstance; }
    // Creates the script instance when missing and refreshes the view slots from the room.
    void RoomStart();
    // Destroys the temporary cameras the room did not keep.
    void RoomEnd();

private:
    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr;
    CCamera** m_table = nullptr;
    CCamera* m_viewSlots[9] = {};
    int32_t m_capacity = 0;
    int32_t m_searchStart = 0;
    int32_t m_lastHit = -1;
    int32_t m_lastCreated = 0;  // slot of the last camera made
};

extern CCameraManager g_CameraManager;

// The first live, active instance a followed target names: an instance id from 100000, else
// the first of an object's instances; null when none.
CInstance* Camera_FindTarget(int32_t target);
// The camera drawn with when no view names one; -1 none.
extern int32_t g_DefaultCameraId;

// The camera built-ins, registered first of all at start-up (none exists yet).
void InitCameraFunctions();
