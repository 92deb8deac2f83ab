// The room resources read from the data file's ROOM chunk, their names, and walking the play
// order. Room_Count and Room_First are in RoomRuntime.h, Room_Last and Room_GetName in Room.h.
#pragma once

#include <cstddef>
#include <cstdint>

class CChunkReader;
class CRoom;

// Empties the room table and the names.
void Room_InitTables();
// Reads the ROOM chunk. Every record, text and list is checked against the file before
// anything in it changes; false (the table left empty) when one lies outside it.
bool Room_LoadChunk(CChunkReader& reader);
// Deletes every room resource and its name (the running rooms are the room changer's).
void Room_FreeAll();
// The rooms' prepare step at start-up: nothing to do; true.
bool Room_Prepare();

// The room resource, null outside the table or for an empty slot.
CRoom* Room_Get(int32_t index);
bool Room_Exists(int32_t index);
// The lowest index of a room named exactly name (case-sensitive); -1 when none.
int32_t Room_Find(const char* name);
// The room after / before room in the play order, -1 with fewer than two entries. A room not
// in the order gives the second entry / the second-to-last entry.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
