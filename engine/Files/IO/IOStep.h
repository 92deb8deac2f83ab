// The input work of each frame and step, as the main loop and the step driver call it.
#pragma once

// Copies the pointer table to its previous-frame copy (start of each main-loop pass).
void IO_StartFrame();
// Moves the pending input record into the current input state (first in every step).
void IO_Update();
void IO_DispatchKeyEvents();
void IO_DispatchJoystickEvents();
void HandleMouse();
void IO_DrawVirtualKeys();
void IO_ClearVirtualKeys();
// A "gamepad discovered" system event for every connected pad (after a restart).
void Gamepad_PostDiscoveredEvents();
// Drains the window's events into the pending input record: the message pump's work.
void Window_ProcessMessages();
