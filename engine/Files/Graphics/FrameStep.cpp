#include "engine/Files/Graphics/FrameStep.h"

void DrawRoom(CRoom*) {}
void GR_Window_SizeToRoom() {}
void GR_Display_ResetCountdownStep() {}
void Surface_FreeAll() {}
