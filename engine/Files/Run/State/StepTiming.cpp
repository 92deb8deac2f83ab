#include "engine/Files/Run/State/StepTiming.h"

int64_t g_DeltaTimeMicros = 0;
int32_t g_FrameRateInUse = 60;
int32_t g_MeasuredFps = 0;
