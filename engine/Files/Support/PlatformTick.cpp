#include "engine/Files/Support/PlatformTick.h"

void Platform_StepTick() {}
