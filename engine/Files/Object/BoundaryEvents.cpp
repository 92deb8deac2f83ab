// The boundary events of the "other" phase: outside room, intersect boundary, outside view k
// and boundary view k.
#include "engine/Files/Object/BoundaryEvents.h"

#include <algorithm>
#include <cmath>

#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/NumberConvert.h"

namespace {

enum : int32_t {
    EVENT_OTHER_OUTSIDE_ROOM = 0,
    EVENT_OTHER_INTERSECT_BOUNDARY = 1,
    EVENT_OTHER_OUTSIDE_VIEW0 = 40,
    EVENT_OTHER_BOUNDARY_VIEW0 = 50,
};

// The room corners a view's camera shows, for the clip corners (-1, 1), (1, 1), (1, -1),
// (-1, -1) through the camera's inverse view-projection, the camera brought up to date first
// when dirty. Cameras are not built yet, so no view has one.
bool CameraViewCorners(const RoomView&, double*, double*) { return false; }

bool HasShape(const CInstance* instance) {
    SpriteCollisionInfo info;
    return Sprite_GetCollisionInfo(instance->sprite_index, &info) || Sprite_GetCollisionInfo(instance->mask_index, &info);
}

bool PrepareInstance(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) instance->ComputeBoundingBox();
    return HasShape(instance);
}

// Signed distance-like measure of q against edge i, positive on the view's inner side. The
// corner order runs one way round for angled views and the other way for camera views, so
// the sign is taken from the view's own winding rather than fixed.
double EdgeMeasure(const ViewBounds& view, int32_t i, double qx, double qy) {
    const int32_t j = (i + 1) & 3;
    const double ex = view.px[j] - view.px[i], ey = view.py[j] - view.py[i];
    return view.winding * (ex * (qy - view.py[i]) - ey * (qx - view.px[i]));
}

void BoxCorners(const CInstance* instance, double* qx, double* qy) {
    qx[0] = qx[3] = instance->bbox_left;
    qx[1] = qx[2] = instance->bbox_right;
    qy[0] = qy[1] = instance->bbox_top;
    qy[2] = qy[3] = instance->bbox_bottom;
}

bool BoxMissesBounds(const CInstance* instance, const ViewBounds& view) {
    return instance->bbox_right < view.left || instance->bbox_left > view.right || instance->bbox_bottom < view.top ||
           instance->bbox_top > view.bottom;
}

bool InsideRoom(const CInstance* instance, bool shape, const CRoom& room) {
    if (shape) {
        return instance->bbox_right >= 0 && instance->bbox_left <= room.width && instance->bbox_bottom >= 0 &&
               instance->bbox_top <= room.height;
    }
    return instance->x >= 0.0f && instance->x <= static_cast<float>(room.width) && instance->y >= 0.0f &&
           instance->y <= static_cast<float>(room.height);
}

bool CrossesRoomEdge(const CInstance* instance, bool shape, const CRoom& room) {
    if (shape) {
        return instance->bbox_left < 0 || instance->bbox_right > room.width || instance->bbox_top < 0 ||
               instance->bbox_bottom > room.height;
    }
    return instance->x < 0.0f || instance->x > static_cast<float>(room.width) || instance->y < 0.0f ||
           instance->y > static_cast<float>(room.height);
}

}  // namespace

void View_ComputeBounds(const RoomView& view, ViewBounds* out) {
    *out = ViewBounds{};
    if (g_LayerRuntime) {
        double px[4], py[4];
        if (CameraViewCorners(view, px, py)) View_SetCorners(out, px, py);
        // No camera: 0, 0, 0, 0.
    } else if (std::fabs(view.angle) <= 0.0001f) {
        out->left = Number_RoundToInt32(view.xview);
        out->top = Number_RoundToInt32(view.yview);
        out->right = Number_RoundToInt32(view.xview + view.wview);
        out->bottom = Number_RoundToInt32(view.yview + view.hview);
        return;
    } else {
        const float a = -view.angle * 3.14159265358979f / 180.0f;
        const float cs = static_cast<float>(std::cos(static_cast<double>(a)));
        const float sn = static_cast<float>(std::sin(static_cast<double>(a)));
        const float hw = view.wview * 0.5f, hh = view.hview * 0.5f;
        const float cx = view.xview + hw, cy = view.yview + hh;
        const float px[4] = {cx + (-hw * cs + hh * sn), cx + (hw * cs + hh * sn), cx + (hw * cs - hh * sn),
                             cx + (-hw * cs - hh * sn)};
        const float py[4] = {cy + (hw * sn + hh * cs), cy + (-hw * sn + hh * cs), cy + (-hw * sn - hh * cs),
                             cy + (hw * sn - hh * cs)};
        const double corners[2][4] = {{px[0], px[1], px[2], px[3]}, {py[0], py[1], py[2], py[3]}};
        View_SetCorners(out, corners[0], corners[1]);
    }
}

void View_SetCorners(ViewBounds* out, const double* cornersX, const double* cornersY) {
    for (int32_t i = 0; i < 4; ++i) {
        out->px[i] = cornersX[i];
        out->py[i] = cornersY[i];
    }
    out->rotated = true;
    const double* px = out->px;
    const double* py = out->py;
    out->left = Number_TruncToInt32(std::min(std::min(px[0], px[1]), std::min(px[2], px[3])));
    out->right = Number_TruncToInt32(std::max(std::max(px[0], px[1]), std::max(px[2], px[3])));
    out->top = Number_TruncToInt32(std::min(std::min(py[0], py[1]), std::min(py[2], py[3])));
    out->bottom = Number_TruncToInt32(std::max(std::max(py[0], py[1]), std::max(py[2], py[3])));
    const double turn = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    // A view without area has no inner side: only its bounds count.
    out->winding = turn > 0.0 ? 1.0 : turn < 0.0 ? -1.0 : 0.0;
    if (out->winding == 0.0) out->rotated = false;
}

bool View_InstanceOutside(const CInstance* instance, bool shape, const ViewBounds& view) {
    if (shape) {
        if (BoxMissesBounds(instance, view)) return true;
    } else if (instance->x < static_cast<float>(view.left) || instance->x > static_cast<float>(view.right) ||
               instance->y < static_cast<float>(view.top) || instance->y > static_cast<float>(view.bottom)) {
        return true;
    }
    if (!view.rotated) return false;
    double qx[4], qy[4];
    int32_t points = 4;
    if (shape) {
        BoxCorners(instance, qx, qy);
    } else {
        qx[0] = instance->x;
        qy[0] = instance->y;
        points = 1;
    }
    for (int32_t edge = 0; edge < 4; ++edge) {
        bool allBeyond = true;
        for (int32_t p = 0; p < points && allBeyond; ++p) allBeyond = EdgeMeasure(view, edge, qx[p], qy[p]) < 0.0;
        if (allBeyond) return true;
    }
    return false;
}

bool View_InstanceOnBoundary(const CInstance* instance, const ViewBounds& view) {
    if (BoxMissesBounds(instance, view)) return false;
    if (!view.rotated) {
        return instance->bbox_right >= view.right || instance->bbox_left <= view.left ||
               instance->bbox_bottom >= view.bottom || instance->bbox_top <= view.top;
    }
    double qx[4], qy[4];
    BoxCorners(instance, qx, qy);
    bool straddles = false;
    for (int32_t edge = 0; edge < 4; ++edge) {
        double low = EdgeMeasure(view, edge, qx[0], qy[0]), high = low;
        for (int32_t p = 1; p < 4; ++p) {
            const double m = EdgeMeasure(view, edge, qx[p], qy[p]);
            low = std::min(low, m);
            high = std::max(high, m);
        }
        if (high < 0.0) return false;  // wholly beyond this edge: the box misses the view
        if (low <= 0.0) straddles = true;
    }
    return straddles;
}

void HandleOther() {
    if (!CurrentRoom) return;
    const CRoom& room = *CurrentRoom;

    ForEachEligibleInstance(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, EventPhase_Begin(), [&room](CInstance* instance) {
        const bool shape = PrepareInstance(instance);
        if (InsideRoom(instance, shape, room)) {
            instance->instanceFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
            return;
        }
        // Once per exit: the flag stays set until the instance is back inside.
        if (instance->instanceFlags & INSTANCE_FLAG_OUTSIDE_ROOM) return;
        PerformEvent_Instance(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM);
        instance->instanceFlags |= INSTANCE_FLAG_OUTSIDE_ROOM;
    });

    ForEachEligibleInstance(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, EventPhase_Begin(), [&room](CInstance* instance) {
        const bool shape = PrepareInstance(instance);
        if (CrossesRoomEdge(instance, shape, room))
            PerformEvent_Instance(instance, instance, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY);
    });

    if (!room.viewsEnabled) return;
    ViewBounds views[ROOM_VIEW_COUNT];
    bool shown[ROOM_VIEW_COUNT];
    for (int32_t k = 0; k < ROOM_VIEW_COUNT; ++k) {
        shown[k] = room.views[k].visible;
        if (shown[k]) View_ComputeBounds(room.views[k], &views[k]);
    }
    for (int32_t k = 0; k < ROOM_VIEW_COUNT; ++k) {
        if (!shown[k]) continue;
        const ViewBounds& view = views[k];
        ForEachEligibleInstance(EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0 + k, EventPhase_Begin(), [&view, k](CInstance* instance) {
            const bool shape = PrepareInstance(instance);
            if (View_InstanceOutside(instance, shape, view))
                PerformEvent_Instance(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE_VIEW0 + k);
        });
    }
    for (int32_t k = 0; k < ROOM_VIEW_COUNT; ++k) {
        if (!shown[k]) continue;
        const ViewBounds& view = views[k];
        ForEachEligibleInstance(EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0 + k, EventPhase_Begin(), [&view, k](CInstance* instance) {
            if (PrepareInstance(instance) && View_InstanceOnBoundary(instance, view))
                PerformEvent_Instance(instance, instance, EVENT_OTHER, EVENT_OTHER_BOUNDARY_VIEW0 + k);
        });
    }
}
