#include "engine/Files/Graphics/View/ViewBounds.h"

namespace {

bool g_stale = true;

}  // namespace

void GR_View_InvalidateBounds() { g_stale = true; }
bool GR_View_BoundsStale() { return g_stale; }
void GR_View_BoundsRecomputed() { g_stale = false; }

int32_t g_ViewCurrent = 0;
