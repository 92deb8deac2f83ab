#include "engine/Files/Room/Room.h"

#include <cstdio>

#include "engine/Files/Code/Error.h"
#include "engine/Files/Code/Instance.h"
#include "engine/Files/Code/ScriptValue.h"
#include "engine/Files/Physics/Physics.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Platform/MemoryManager.h"

CRoom* CurrentRoom = nullptr;

CRoom::~CRoom() {
    MemoryManager_Free(caption);
    MemoryManager_Free(instanceRecords.items);
    MemoryManager_Free(tileRecords.items);
    MemoryManager_Free(layerRecords.items);
    delete physicsWorld;
}

void Room_SetCaption(CRoom* room, const char* text) {
    if (!room) return;
    char* copy = text ? String_Duplicate(text) : nullptr;
    MemoryManager_Free(room->caption);
    room->caption = copy;
}

int32_t g_TransitionKind = 0;

void Room_Goto(int32_t index) {
    g_NewRoomRequest = index;
    g_TransitionKind = 0;
    if (!Room_IsValidIndex(index)) {
        char message[64];
        std::snprintf(message, sizeof message, "Unexisting room number: %d", index);
        Error_Report(message, true);
        // Also keeps a negative index from reading as one of the request codes.
        g_NewRoomRequest = ROOM_REQUEST_LAUNCH_GAME;
    }
}

int32_t Room_Last() { return GameHeader_RoomOrder(g_GameHeader.roomOrderCount - 1); }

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
