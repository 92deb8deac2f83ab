#include "engine/Files/Graphics/Device/FrameStep.h"

#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/Room/Room.h"

void DrawRoom(CRoom* room) { GR_Room_DrawFrame(room); }
void GR_Window_SizeToRoom() { GR_Room_SizeWindow(CurrentRoom); }
void GR_Display_ResetCountdownStep() {}
void Surface_FreeAll() {}
