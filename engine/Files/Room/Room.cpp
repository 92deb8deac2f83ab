#include "engine/Files/Room/Room.h"

#include "engine/Files/Code/Instance.h"

CRoom* CurrentRoom = nullptr;

void InstanceList_InsertByDepth(RoomInstanceList* list, CInstance* instance) {
    ++list->count;
    CInstance* before = list->last;
    while (before && instance->depth < before->listDepth) before = before->roomPrev;
    instance->roomPrev = before;
    instance->roomNext = before ? before->roomNext : list->first;
    (instance->roomNext ? instance->roomNext->roomPrev : list->last) = instance;
    (before ? before->roomNext : list->first) = instance;
    instance->listDepth = instance->depth;
}

bool InstanceList_Remove(RoomInstanceList* list, CInstance* instance) {
    (instance->roomPrev ? instance->roomPrev->roomNext : list->first) = instance->roomNext;
    (instance->roomNext ? instance->roomNext->roomPrev : list->last) = instance->roomPrev;
    instance->roomNext = instance->roomPrev = nullptr;
    --list->count;
    return true;
}

// No rooms are loaded yet, so no index names a room.
const char* Room_GetName(int32_t) { return "<undefined>"; }
