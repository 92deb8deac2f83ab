// Step timing that scripts read.
#pragma once

#include <cstdint>

// Microseconds between the starts of the last two steps.
extern int64_t g_DeltaTimeMicros;
