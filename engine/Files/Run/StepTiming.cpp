#include "engine/Files/Run/StepTiming.h"

int64_t g_DeltaTimeMicros = 0;
