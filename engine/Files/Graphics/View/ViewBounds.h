// The visible world rectangle that culling works from, and the view being drawn. Changing a
// view makes the rectangle stale; the drawing code recomputes it from the current view and
// projection before its next use.
#pragma once

#include <cstdint>

void GR_View_InvalidateBounds();
bool GR_View_BoundsStale();
// The drawing code calls this once it has recomputed the rectangle.
void GR_View_BoundsRecomputed();

// The view being drawn; 0 outside the room drawing.
extern int32_t g_ViewCurrent;
