#include "engine/Files/Timeline/Timeline.h"

// No time lines are loaded yet, so no index names one.
const char* TimeLine_GetName(int32_t) { return "<undefined>"; }

// No moments to visit.
bool TimeLine_Prepare() { return true; }
