#include "engine/Files/Timeline/TimelineStep.h"

void Timelines_Step() {}
