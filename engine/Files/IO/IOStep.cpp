#include "engine/Files/IO/IOStep.h"

void IO_StartFrame() {}
void IO_Update() {}
void IO_DispatchKeyEvents() {}
void IO_DispatchJoystickEvents() {}
void HandleMouse() {}
void IO_DrawVirtualKeys() {}
void IO_ClearVirtualKeys() {}
void Gamepad_PostDiscoveredEvents() {}
