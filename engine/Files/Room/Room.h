// Rooms of the game, and the room that is running.
#pragma once

#include <cstdint>

class CInstance;

// A room's instances in depth order (front: smallest depth), linked through each instance's
// roomNext / roomPrev.
struct RoomInstanceList {
    CInstance* first;
    CInstance* last;
    int32_t count;
};

class CRoom {
public:
    RoomInstanceList active = {nullptr, nullptr, 0};
    int32_t speed = 30;  // steps per second
    bool persistent = false;
};

// The running room; null before the first room.
extern CRoom* CurrentRoom;

// Links the instance in behind the instances of equal or smaller depth and remembers the
// depth it was sorted under.
void InstanceList_InsertByDepth(RoomInstanceList* list, CInstance* instance);
// Unlinks the instance and clears its links; true.
bool InstanceList_Remove(RoomInstanceList* list, CInstance* instance);

// The room's name, "<undefined>" when there is none.
const char* Room_GetName(int32_t index);
