#include "engine/Files/Graphics/Room/RoomDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Room/RoomDrawLinks.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Graphics/View/ViewBounds.h"
#include "engine/Files/IO/GuiLayer.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Platform/NumberConvert.h"

int32_t g_RoomDrawFrame = 0;

namespace {

constexpr int32_t kCameraCacheSize = 16;

struct CameraCacheEntry {
    CCamera camera;
    int32_t stamp = -1;
};
CameraCacheEntry g_cameraCache[kCameraCacheSize];

bool CameraMode() { return g_LayerRuntime; }

int32_t BackBufferWidth() {
    int32_t w = 0, h = 0;
    Window_GetBackBufferSize(&w, &h);
    return w;
}
int32_t BackBufferHeight() {
    int32_t w = 0, h = 0;
    Window_GetBackBufferSize(&w, &h);
    return h;
}

void SetVisibleRect(const GRRect& r) {
    g_View.visibleLeft = r.left;
    g_View.visibleTop = r.top;
    g_View.visibleRight = r.right;
    g_View.visibleBottom = r.bottom;
    GR_View_InvalidateBounds();
}

GRRect VisibleRect() { return {g_View.visibleLeft, g_View.visibleTop, g_View.visibleRight, g_View.visibleBottom}; }

// Colour words are 0xAABBGGRR.
void ClearTarget(uint32_t flags, uint32_t colour) {
    if (!g_GPU) return;
    GR_Batch_Flush();
    const float rgba[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((colour >> 24) & 0xFF) / 255.0f};
    g_GPU->Clear(flags, rgba, 1.0f, 0);
}

void ClearToWindowColour() { ClearTarget(1, Window_GetColour() | 0xFF000000u); }

bool HasHandler(const CInstance* instance, int32_t type, int32_t number) {
    return instance->objectResource && instance->objectResource->HasEvent(type, number);
}

// Instances in drawing order: the room's active list runs from the smallest depth, drawing
// from the greatest.
template <typename Fn>
void ForEachInstanceInDrawOrder(CRoom* room, Fn&& fn) {
    for (CInstance* instance = room->active.last; instance;) {
        CInstance* previous = instance->roomPrev;
        fn(instance);
        instance = previous;
    }
}

bool NearlyEqual(float a, float b) { return std::fabs(a - b) <= 1e-05f; }

// A port's right or bottom edge; ports come from the data file and scripts, so the sum
// saturates.
int32_t PortEnd(int32_t position, int32_t size) { return Number_SaturateToInt32(static_cast<double>(position) + size); }

}  // namespace

bool GR_Instance_Drawable(const CInstance* instance) {
    constexpr uint32_t kGone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED;
    return (instance->instanceFlags & INSTANCE_FLAG_VISIBLE) && !(instance->instanceFlags & kGone);
}

// ---- Cameras ------------------------------------------------------------------------------------

void GR_CameraCache_Reset() {
    for (CameraCacheEntry& entry : g_cameraCache) entry.stamp = -1;
}

CCamera* GR_CameraCache_Find(float x, float y, float w, float h, float angle) {
    for (CameraCacheEntry& entry : g_cameraCache) {
        if (entry.stamp == -1) continue;
        const CCamera& c = entry.camera;
        if (NearlyEqual(c.GetHeight(), h) && NearlyEqual(c.GetWidth(), w) && NearlyEqual(c.GetX(), x) &&
            NearlyEqual(c.GetY(), y) && NearlyEqual(c.GetAngle(), angle)) {
            entry.stamp = g_RoomDrawFrame;
            return &entry.camera;
        }
    }
    return nullptr;
}

void GR_CameraCache_Store(const CCamera* camera) {
    CameraCacheEntry* target = nullptr;
    for (CameraCacheEntry& entry : g_cameraCache) {
        if (entry.stamp == -1) {
            target = &entry;
            break;
        }
    }
    if (!target) {
        target = &g_cameraCache[0];
        for (CameraCacheEntry& entry : g_cameraCache) {
            if (entry.stamp < target->stamp) target = &entry;
        }
    }
    target->stamp = g_RoomDrawFrame;
    target->camera.CopyFrom(*camera);
}

void GR_Camera_ApplyArea(float x, float y, float w, float h, float angle, CCamera* camera) {
    if (!camera) return;
    if (camera->IsOrthographic()) {
        if (CCamera* cached = GR_CameraCache_Find(x, y, w, h, angle)) {
            camera->CopyFrom(*cached);
            camera->Apply();
            return;
        }
        camera->SetX(x);
        camera->SetY(y);
        camera->SetWidth(w);
        camera->SetHeight(h);
        camera->SetAngle(angle);
        camera->LookAtCentre(x + w / 2, y + h / 2);
        camera->Apply();
        GR_CameraCache_Store(camera);
        return;
    }
    const double r = -angle * 0.017453292;
    const float eye[3] = {x + w / 2, y + h / 2, -w}, at[3] = {x + w / 2, y + h / 2, 0};
    const float up[3] = {static_cast<float>(std::sin(r)), static_cast<float>(std::cos(r)), 0};
    float view[16], projection[16];
    Matrix_LookAt(view, eye, at, up);
    Matrix_Perspective(projection, 1, -h / w, 1, 32000);
    camera->SetViewMatrix(view);
    camera->SetProjMatrix(projection);
    camera->Apply();
    GR_View_KeepArea(x, y, w, h, angle);
}

CCamera* GR_Camera_ApplyDefaultArea(float x, float y, float w, float h, float angle) {
    GR_Camera_ApplyArea(x, y, w, h, angle, g_CameraManager.GetCamera(g_DefaultCameraId));
    return g_CameraManager.SetActiveCamera(g_DefaultCameraId);
}

namespace {

bool CameraMatrix(int32_t cameraId, bool inverse, float* out) {
    CCamera* camera = g_CameraManager.GetCamera(cameraId);
    if (!camera) return false;
    if (inverse) {
        std::memcpy(out, camera->GetInvViewProjMatrix(), 64);
    } else {
        Matrix_Multiply(camera->GetViewMatrix(), camera->GetProjMatrix(), out);
    }
    return true;
}

}  // namespace

void GR_Camera_CreateDefault() {
    CCamera* camera = g_CameraManager.CreateCamera();
    g_DefaultCameraId = camera->GetID();
    g_ViewCameraMatrix = &CameraMatrix;
}

// ---- Views ----------------------------------------------------------------------------------------

namespace {

float FollowAxis(float view, float size, int32_t border, float t) {
    if (size <= 2.0f * static_cast<float>(border)) return t - size / 2;
    if (view > t - static_cast<float>(border)) return t - static_cast<float>(border);
    if (t + static_cast<float>(border) > view + size) return t + static_cast<float>(border) - size;
    return view;
}

float ClampAxis(float n, float size, int32_t roomSize) {
    n = std::max(n, 0.0f);
    if (n + size > static_cast<float>(roomSize)) n = static_cast<float>(roomSize) - size;
    return n;
}

float LimitAxis(float n, float view, int32_t speed) {
    if (speed < 0) return n;
    const float s = static_cast<float>(speed);
    if (n < view && view - n > s) return view - s;
    if (n > view && n - view > s) return view + s;
    return n;
}

}  // namespace

void GR_Views_Update(CRoom* room) {
    if (!room) return;
    if (!room->viewsEnabled) {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) ViewMapping_Clear(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        RoomView& view = room->views[i];
        if (!view.visible) continue;
        if (CameraMode()) {
            g_ViewCurrent = i;
            if (view.cameraId != -1) {
                if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->Update();
            }
            g_ViewCurrent = 0;
            continue;
        }
        CInstance* target = view.object >= 0 ? Camera_FindTarget(view.object) : nullptr;
        if (!target) continue;
        if (target->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) target->ComputeBoundingBox();
        const float tx = std::floor(target->x), ty = std::floor(target->y);
        float nx = FollowAxis(view.xview, view.wview, view.hborder, tx);
        float ny = FollowAxis(view.yview, view.hview, view.vborder, ty);
        nx = ClampAxis(nx, view.wview, room->width);
        ny = ClampAxis(ny, view.hview, room->height);
        view.xview = LimitAxis(nx, view.xview, view.hspeed);
        view.yview = LimitAxis(ny, view.yview, view.vspeed);
    }
    int32_t minLeft = 999999, minTop = 999999, maxRight = -999999, maxBottom = -999999;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        ViewMapping_Clear(i);
        const RoomView& v = room->views[i];
        if (!v.visible) continue;
        ViewMapping_Set(i, static_cast<float>(v.xport), static_cast<float>(v.yport), static_cast<float>(v.wport),
                        static_cast<float>(v.hport), v.xview, v.yview, v.wview, v.hview, v.angle, v.surfaceId,
                        v.cameraId);
        minLeft = std::min(minLeft, v.xport);
        minTop = std::min(minTop, v.yport);
        maxRight = std::max(maxRight, PortEnd(v.xport, v.wport));
        maxBottom = std::max(maxBottom, PortEnd(v.yport, v.hport));
    }
    // No visible view, or ports of no extent: the scales stay as they were.
    if (maxRight > minLeft && maxBottom > minTop) {
        g_WindowState.portScaleX = static_cast<float>(g_ApplicationSurfaceState.width) /
                                   static_cast<float>(static_cast<double>(maxRight) - minLeft);
        g_WindowState.portScaleY = static_cast<float>(g_ApplicationSurfaceState.height) /
                                   static_cast<float>(static_cast<double>(maxBottom) - minTop);
    }
}

// ---- GUI ----------------------------------------------------------------------------------------

void GR_GUI_ComputeMatrices(float* view, float* inverse, float* xscale, float* yscale, float* xoffset,
                            float* yoffset) {
    const int32_t W = BackBufferWidth(), H = BackBufferHeight();
    int32_t guiW = g_GuiLayer.width, guiH = g_GuiLayer.height;
    const bool surface = g_ApplicationSurface != APPLICATION_SURFACE_NONE && g_ApplicationSurfaceState.width > 0;
    if (guiW < 0) guiW = surface ? g_ApplicationSurfaceState.width : W;
    if (guiH < 0) guiH = surface ? g_ApplicationSurfaceState.height : H;
    if (guiW <= 0) guiW = 1;
    if (guiH <= 0) guiH = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetDisplayRect(&left, &top, &right, &bottom);
    if (g_GuiLayer.maximise) {
        *xscale = g_GuiLayer.xScale;
        *yscale = g_GuiLayer.yScale;
        *xoffset = -std::floor(static_cast<float>(W) * 0.5f);
        if (g_GuiLayer.xOffset != GUI_NO_OFFSET) *xoffset += g_GuiLayer.xOffset;
        *yoffset = -std::floor(static_cast<float>(H) * 0.5f);
        if (g_GuiLayer.yOffset != GUI_NO_OFFSET) *yoffset += g_GuiLayer.yOffset;
    } else {
        *xscale = static_cast<float>(right - left) / static_cast<float>(guiW);
        *yscale = static_cast<float>(bottom - top) / static_cast<float>(guiH);
        *xoffset = -std::floor(static_cast<float>(right - left) * 0.5f);
        *yoffset = -std::floor(static_cast<float>(bottom - top) * 0.5f);
    }
    // A zero scale would make the inverse meaningless; keep it invertible.
    if (*xscale == 0.0f) *xscale = 1.0f;
    if (*yscale == 0.0f) *yscale = 1.0f;
    Matrix_SetIdentity(view);
    view[0] = *xscale;
    view[5] = *yscale;
    view[12] = *xoffset;
    view[13] = *yoffset;
    view[14] = 16000.0f;
    Matrix_SetIdentity(inverse);
    inverse[0] = 1.0f / *xscale;
    inverse[5] = 1.0f / *yscale;
    inverse[12] = -(static_cast<float>(W) * 0.5f + *xoffset) / *xscale;
    inverse[13] = -(static_cast<float>(H) * 0.5f + *yoffset) / *yscale;
    inverse[14] = -1.0f;
}

void GR_GUI_ApplyTransform() {
    float view[16], xs = 1, ys = 1, xo = 0, yo = 0;
    GR_GUI_ComputeMatrices(view, g_GuiTransform, &xs, &ys, &xo, &yo);
    GR_Batch_Flush();
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    const float W = static_cast<float>(BackBufferWidth()), H = static_cast<float>(BackBufferHeight());
    const GRRect rect = {Number_SaturateToInt32(std::floor((-W / 2 - xo) / xs)),
                         Number_SaturateToInt32(std::floor((-H / 2 - yo) / ys)),
                         Number_SaturateToInt32(std::ceil((W / 2 - xo) / xs)),
                         Number_SaturateToInt32(std::ceil((H / 2 - yo) / ys))};
    SetVisibleRect(rect);
}

void GR_GUI_Begin() {
    const int32_t W = BackBufferWidth(), H = BackBufferHeight();
    GR_View_SetPort(0, 0, W, H);
    float projection[16];
    Matrix_Orthographic(projection, static_cast<float>(W), -static_cast<float>(H), 1, 32000);
    GR_Batch_Flush();
    GR_D3D_SetMatrix(MATRIX_PROJECTION, projection);
    GR_GUI_ApplyTransform();
}

// ---- Draw events ----------------------------------------------------------------------------------

namespace {

// One pass of a draw-type event; with clear, the target is cleared before the first handler.
struct DrawEventPass {
    int32_t type, number;
    bool clear, cleared;
};

void VisitForEvent(CInstance* instance, void* context) {
    auto* pass = static_cast<DrawEventPass*>(context);
    if (!GR_Instance_Drawable(instance) || !HasHandler(instance, pass->type, pass->number)) return;
    if (pass->clear && !pass->cleared) {
        ClearToWindowColour();
        pass->cleared = true;
    }
    PerformEvent_Instance(instance, instance, pass->type, pass->number);
}

bool RunDrawEvent(CRoom* room, const GRRect& rect, int32_t type, int32_t number, bool preDraw, bool clear) {
    SetVisibleRect(rect);
    if (!room) return false;
    DrawEventPass pass = {type, number, clear, false};
    if (RoomDraw_HasLayers(room)) {
        RoomDraw_PerformLayeredEvent(room, type, number, !preDraw, &VisitForEvent, &pass);
    } else {
        ForEachInstanceInDrawOrder(room, [&pass](CInstance* instance) { VisitForEvent(instance, &pass); });
    }
    return pass.cleared;
}

}  // namespace

void GR_Room_PerformDrawEvent(CRoom* room, const GRRect& rect, int32_t type, int32_t number) {
    RunDrawEvent(room, rect, type, number, false, false);
}

bool GR_Room_PerformPreDraw(CRoom* room, const GRRect& rect, int32_t type, int32_t number, bool clear) {
    return RunDrawEvent(room, rect, type, number, true, clear);
}

bool GR_Layer_DrawInstance(CInstance* instance) {
    if (!instance) return false;
    if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) return true;
    if (!GR_Instance_Drawable(instance)) return false;
    if (HasHandler(instance, EVENT_DRAW, EVENT_DRAW_NORMAL)) {
        PerformEvent_Instance(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
    } else {
        RoomDraw_DrawInstanceSprite(instance);
    }
    return false;
}

void GR_Room_DrawLegacyInstances(CRoom* room, const GRRect&) {
    ForEachInstanceInDrawOrder(room, [](CInstance* instance) {
        if (!GR_Instance_Drawable(instance)) return;
        if (g_View.mode3D) GR_SetDepth(std::min(instance->depth, 11000.0f));
        GR_Layer_DrawInstance(instance);
    });
    GR_Batch_Flush();
}

void GR_Room_DrawLayers(CRoom* room, const GRRect& rect) {
    RoomDraw_DrawLayers(room, rect);
    GR_Batch_Flush();
}

// ---- The frame ----------------------------------------------------------------------------------

void DrawTheRoom(CRoom* room, const GRRect& rect) {
    SetVisibleRect(rect);
    uint32_t flags = (g_View.mode3D || CameraMode()) ? 2u : 0u;
    uint32_t colour = 0;
    if (room->showBackgroundColour) {
        flags |= 1;
        colour = static_cast<uint32_t>(room->backgroundColour) | 0xFF000000u;
    }
    if (flags != 0) ClearTarget(flags | 6, colour);
    GR_Room_PerformDrawEvent(room, rect, EVENT_DRAW, EVENT_DRAW_BEGIN);
    if (RoomDraw_HasLayers(room)) {
        GR_Room_DrawLayers(room, rect);
    } else {
        GR_SetDepth(12000);
        // Legacy backgrounds, tiles and particle systems come with their own areas; without
        // them the content is the instances.
        GR_Room_DrawLegacyInstances(room, rect);
        GR_SetDepth(-12000);
        GR_SetDepth(-13000);
    }
    GR_Room_PerformDrawEvent(room, rect, EVENT_DRAW, EVENT_DRAW_END);
}

namespace {

void ApplyArea(float x, float y, float w, float h, float angle) {
    if (CameraMode()) {
        GR_Camera_ApplyDefaultArea(x, y, w, h, angle);
    } else {
        GR_View_SetArea(x, y, w, h, angle);
    }
}

int32_t Scaled(int32_t v, float scale) {
    return Number_SaturateToInt32(std::trunc(static_cast<double>(static_cast<float>(v) * scale)));
}

}  // namespace

void DrawRoom(CRoom* room) { GR_Room_DrawFrame(room); }

void GR_Window_SizeToRoom() { GR_Room_SizeWindow(CurrentRoom); }

void GR_Room_DrawFrame(CRoom* room) {
    if (!room || !g_GPU) return;
    ++g_RoomDrawFrame;
    g_GuiApplyTransform = &GR_GUI_ApplyTransform;
    if (CameraMode() && !g_CameraManager.GetCamera(g_DefaultCameraId)) GR_Camera_CreateDefault();
    const int32_t bbW = BackBufferWidth(), bbH = BackBufferHeight();

    // No surfaces are made here: the room is drawn straight into the frame's target, which is
    // what a disabled application surface does.
    g_ApplicationSurfaceState.width = bbW;
    g_ApplicationSurfaceState.height = bbH;
    g_ApplicationSurfaceState.inUse = false;
    const bool inUse = false;

    bool saved3D = g_View.mode3D;
    if (CameraMode()) g_View.mode3D = false;
    const GRRect screen = {0, 0, bbW, bbH};
    SetVisibleRect(screen);
    GR_View_SetPort(0, 0, bbW, bbH);
    ApplyArea(0, 0, static_cast<float>(bbW), static_cast<float>(bbH), 0);

    g_WindowState.portScaleX = g_WindowState.portScaleY = 1.0f;
    const bool clearFirst = room->clearDisplayBuffer && inUse;
    const bool cleared = GR_Room_PerformPreDraw(room, screen, EVENT_DRAW, EVENT_DRAW_PRE, clearFirst);
    const bool clearPending = clearFirst && !cleared;
    if (CameraMode()) g_View.mode3D = saved3D;

    GR_Views_Update(room);

    if (room->viewsEnabled) {
        if (room->clearWindowWithViews) ClearToWindowColour();
        const float sx = g_WindowState.portScaleX, sy = g_WindowState.portScaleY;
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
            const RoomView& v = room->views[i];
            if (!v.visible) continue;
            g_ViewCurrent = i;
            // No surface table exists yet, so no view's surface id names a surface: every view
            // draws through its scaled port.
            GR_View_SetPort(Scaled(v.xport, sx), Scaled(v.yport, sy), Scaled(v.wport, sx), Scaled(v.hport, sy));
            CCamera* active = CameraMode() ? g_CameraManager.SetActiveCamera(v.cameraId) : nullptr;
            if (active) {
                active->Begin();
                active->Apply();
            } else {
                GR_View_SetArea(v.xview, v.yview, v.wview, v.hview, v.angle);
            }
            DrawTheRoom(room, VisibleRect());
            g_WindowState.portScaleX = sx;
            g_WindowState.portScaleY = sy;
            if (CameraMode()) {
                if (CCamera* camera = g_CameraManager.GetActiveCamera()) camera->End();
                g_CameraManager.SetActiveCamera(-1);
            }
        }
        GR_Batch_Flush();
    } else {
        g_ViewCurrent = 0;
        GR_Batch_Flush();
        GR_View_SetPort(0, 0, g_ApplicationSurfaceState.width, g_ApplicationSurfaceState.height);
        ApplyArea(0, 0, static_cast<float>(room->width), static_cast<float>(room->height), 0);
        DrawTheRoom(room, VisibleRect());
    }

    saved3D = g_View.mode3D;
    g_View.mode3D = false;
    SetVisibleRect(screen);
    GR_View_SetPort(0, 0, bbW, bbH);
    GR_View_SetArea(0, 0, static_cast<float>(bbW), static_cast<float>(bbH), 0);
    const float savedSX = g_WindowState.portScaleX, savedSY = g_WindowState.portScaleY;
    g_WindowState.portScaleX = g_WindowState.portScaleY = 1.0f;
    if (clearPending) ClearToWindowColour();
    GR_Room_PerformDrawEvent(room, screen, EVENT_DRAW, EVENT_DRAW_POST);

    // Post-Draw runs on the frame's own target; anything a script left pushed is its fault.
    if (GR_Surface_StackLevel() > 0) {
        Error_Display("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        // The rest of the frame is skipped, but the 3D switch and view index are not lost.
        g_View.mode3D = saved3D;
        g_ViewCurrent = 0;
        return;
    }
    g_WindowState.portScaleX = savedSX;
    g_WindowState.portScaleY = savedSY;
    if (CameraMode()) GR_SetDepth(0);

    const bool savedPerspective = g_View.perspective;
    g_View.mode3D = saved3D;
    GR_3D_SetMode(false);
    if (!CameraMode()) GR_SetDepth(0);

    g_GuiDrawing = true;
    GR_GUI_Begin();
    const GRRect gui = VisibleRect();
    GR_Room_PerformDrawEvent(room, gui, EVENT_DRAW, EVENT_DRAW_GUI_BEGIN);
    GR_Room_PerformDrawEvent(room, VisibleRect(), EVENT_DRAW, EVENT_DRAW_GUI);
    GR_Room_PerformDrawEvent(room, VisibleRect(), EVENT_DRAW, EVENT_DRAW_GUI_END);
    g_GuiDrawing = false;
    GR_Batch_Flush();

    RoomDraw_DrawCursor(bbW, bbH);

    GR_3D_SetMode(saved3D);
    g_ViewCurrent = 0;
    g_View.perspective = savedPerspective;
}

void GR_Room_SizeWindow(CRoom* room) {
    if (!room) return;
    int32_t w, h;
    if (room->viewsEnabled) {
        w = 8;
        h = 8;
        for (const RoomView& v : room->views) {
            if (!v.visible) continue;
            w = std::max(w, PortEnd(v.xport, v.wport));
            h = std::max(h, PortEnd(v.yport, v.hport));
        }
    } else {
        w = room->width;
        h = room->height;
    }
    w = std::min(w, GR_Window_GetWidth());
    h = std::min(h, GR_Window_GetHeight());
    if (w != Window_GetRequestedWidth() || h != Window_GetRequestedHeight()) GR_Window_Resized(w, h);
}
