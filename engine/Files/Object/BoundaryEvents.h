// The view tests of the boundary events (HandleOther is declared in EventDispatch.h).
#pragma once

#include <cstdint>

class CInstance;
struct RoomView;

// A view's rectangle in the room for the outside-view and boundary-view events.
struct ViewBounds {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // Angled and camera views: the corners P0..P3 and the sign that makes the edge measure
    // positive on the view's inner side.
    bool rotated = false;
    double px[4] = {}, py[4] = {};
    double winding = 0.0;
};

void View_ComputeBounds(const RoomView& view, ViewBounds* out);
// A rotated view from its corners P0..P3 (either way round): the integer bounds, the winding.
void View_SetCorners(ViewBounds* out, const double* px, const double* py);
// Outside the view: the box (shape) or the position misses the bounds, or in a rotated view
// lies wholly beyond one edge. The box must be up to date.
bool View_InstanceOutside(const CInstance* instance, bool shape, const ViewBounds& view);
// The box meets the view and touches or crosses one of its edges.
bool View_InstanceOnBoundary(const CInstance* instance, const ViewBounds& view);
