// The graphics calls the frame makes.
#pragma once

// Set by the display when the swap interval it asked for was accepted; only then may frame
// pacing leave the wait to vertical sync.
extern bool g_SwapIntervalAccepted;
// Vertical blanks to wait when presenting.
extern int g_VsyncInterval;

// Flushes pending GPU state (the step's GPU phase).
void GPUState_ApplyDirty();
// Open and close a frame; false when there is no device. A closed frame is presented when
// present is true.
bool Start_Frame();
bool End_Frame(bool present);
// One frame of the display-reset countdown, and the reset when it reaches its end.
void GR_Display_ResetCountdownStep();
bool GR_Display_Reset();
// Frees every surface (surfaces come with the drawing of rooms and scripts).
void Surface_FreeAll();
