// The graphics calls the frame makes. The display layer fills these in; until then a frame
// draws and presents nothing.
#pragma once

class CRoom;

// Set by the display layer when the swap interval it asked for was accepted; only then may
// frame pacing leave the wait to vertical sync.
extern bool g_SwapIntervalAccepted;
// Vertical blanks to wait when presenting.
extern int g_VsyncInterval;

void GPUState_ApplyDirty();
void Start_Frame();
void End_Frame(bool present);
void DrawRoom(CRoom* room);
void GR_Window_SizeToRoom();
// One frame of the display-reset countdown, and the reset when it reaches its end.
void GR_Display_ResetCountdownStep();
void GR_Display_Reset();
