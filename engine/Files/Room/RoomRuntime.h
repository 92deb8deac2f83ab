// The runtime side of rooms that the frame and room changes drive: which room runs, the rooms'
// runtime copies, making a runtime room from its resource, its settings, and folding instances
// in and out of it.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct InstanceChangeList;

// Room slots in the data file (the ROOM chunk's count); 0 when the file has none.
int32_t Room_Count();
// The first room of the play order; -1 when the order is empty.
int32_t Room_First();
// Whether index names a room of the game.
bool Room_IsValidIndex(int32_t index);
// The index of the running room; -1 when no room runs.
extern int32_t g_CurrentRoomIndex;

// The rooms' runtime copies by index (a persistent room keeps its copy between visits).
// Null when the room has none.
CRoom* RoomTable_Get(int32_t index);
int32_t RoomTable_Size();
// Makes room the copy of index, the table growing to hold it; null empties the slot.
void RoomTable_Set(int32_t index, CRoom* room);
// Clears and deletes every copy; the table then has count empty slots.
void RoomTable_DeleteAll(int32_t count);

// A new runtime room with the settings of room resource index (defaults when the file has no
// record for it).
CRoom* Room_InstantiateFromResource(int32_t index);

// Steps per second; a new room without a record runs at 30.
int32_t Room_GetSpeed(const CRoom* room);
void Room_SetSpeed(CRoom* room, int32_t speed);
bool Room_IsPersistent(const CRoom* room);
void Room_SetPersistent(CRoom* room, bool persistent);

// Links the listed instances into the room's active list by depth and empties the list.
void Room_AddNewInstances(CRoom* room, InstanceChangeList* added);
// Unlinks and deletes every instance marked destroyed.
void Room_RemoveDestroyedInstances(CRoom* room);
// Deletes the room's instances and forgets its settings; the room itself is the caller's.
void Room_Clear(CRoom* room);

void Room_StepBackgrounds(CRoom* room);
void Room_ScrollViews(CRoom* room);
void Room_SetUpLayers(CRoom* room);
void Room_DetachLayers(CRoom* room);
void Room_EndForGame(CRoom* room);

// Unlinks the instance from the change lists, its object's lists and the id map, then deletes
// it.
void Room_DeleteInstance(CInstance* instance);

// Loads the saved game named by game_load; the save system fills this in.
void Game_Load(const char* file);
