#include "engine/Files/Graphics/Device/FrameStep.h"

void GR_Display_ResetCountdownStep() {}
void Surface_FreeAll() {}
