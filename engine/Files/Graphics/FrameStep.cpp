#include "engine/Files/Graphics/FrameStep.h"

bool g_SwapIntervalAccepted = false;
int g_VsyncInterval = 0;

void GPUState_ApplyDirty() {}
void Start_Frame() {}
void End_Frame(bool) {}
void DrawRoom(CRoom*) {}
void GR_Window_SizeToRoom() {}
void GR_Display_ResetCountdownStep() {}
void GR_Display_Reset() {}
