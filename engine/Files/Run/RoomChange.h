// Starting and ending the game and its rooms, and carrying out the room change a frame asked
// for.
#pragma once

#include <cstdint>

// The saved game game_load names for the -300 request; null when none.
extern const char* g_GameLoadFile;

void StartGame();
void StartRoom(int32_t index, bool first);
void EndRoom(bool gameEnding);
void SwitchRoom(int32_t index);
void EndGame();
// Deletes every carried instance and frees the carried list.
void ReleaseCarriedInstances();

// Instances carried into the next room.
int32_t CarriedInstances_Count();

// Carries out the new-room request at the end of a frame. False when the game ends (the run
// state is then 0).
bool RoomChange_Process();
