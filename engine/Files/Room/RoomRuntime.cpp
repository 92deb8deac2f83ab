#include "engine/Files/Room/RoomRuntime.h"

#include "engine/Files/Code/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/InstanceChangeLists.h"

namespace {

constexpr int32_t kDefaultSpeed = 30;

void DeleteInstance(CInstance* inst) {
    ChangeList_Remove(&AddedInstances, inst);
    ChangeList_Remove(&ObjectChangedInstances, inst);
    ChangeList_Remove(&DepthChangedInstances, inst);
    if (inst->objectResource) Object_RemoveInstance(inst->objectResource, inst);
    if (g_InstanceIdMap.Find(inst->id) == inst) g_InstanceIdMap.Delete(inst->id);
    delete inst;
}

}  // namespace

CRoom* Room_InstantiateFromResource(int32_t index) {
    auto* room = new CRoom();
    if (const CRoom* source = Room_Get(index)) {
        room->speed = source->speed;
        room->persistent = source->persistent;
        room->width = source->width;
        room->height = source->height;
        Room_SetCaption(room, source->caption);
        room->backgroundColour = source->backgroundColour;
        room->showBackgroundColour = source->showBackgroundColour;
        room->viewsEnabled = source->viewsEnabled;
        for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) room->backgrounds[i] = source->backgrounds[i];
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) room->views[i] = source->views[i];
    }
    return room;
}

int32_t Room_GetSpeed(const CRoom* room) { return room ? room->speed : kDefaultSpeed; }

void Room_SetSpeed(CRoom* room, int32_t speed) {
    if (room) room->speed = speed;
}

bool Room_IsPersistent(const CRoom* room) { return room && room->persistent; }

void Room_SetPersistent(CRoom* room, bool persistent) {
    if (room) room->persistent = persistent;
}

void Room_AddNewInstances(CRoom* room, InstanceChangeList* added) {
    if (room) {
        for (int32_t i = 0; i < added->count; ++i) {
            InstanceList_InsertByDepth(&room->active, added->items[i]);
        }
    }
    ChangeList_Clear(added);
}

void Room_RemoveDestroyedInstances(CRoom* room) {
    if (!room) return;
    for (CInstance* inst = room->active.first; inst;) {
        CInstance* next = inst->roomNext;
        if (inst->instanceFlags & INSTANCE_FLAG_DESTROYED) {
            InstanceList_Remove(&room->active, inst);
            DeleteInstance(inst);
        }
        inst = next;
    }
    // Instances made and destroyed within one phase never reached the active list.
    for (int32_t i = AddedInstances.count - 1; i >= 0; --i) {
        CInstance* inst = AddedInstances.items[i];
        if (inst->instanceFlags & INSTANCE_FLAG_DESTROYED) DeleteInstance(inst);
    }
}

void Room_Clear(CRoom* room) {
    if (!room) return;
    while (CInstance* inst = room->active.first) {
        InstanceList_Remove(&room->active, inst);
        DeleteInstance(inst);
    }
}

void Room_DeleteInstance(CInstance* instance) { DeleteInstance(instance); }

void Game_Load(const char*) {}

void Room_StepBackgrounds(CRoom*) {}
void Room_ScrollViews(CRoom*) {}
void Room_SetUpLayers(CRoom*) {}
void Room_DetachLayers(CRoom*) {}
void Room_EndForGame(CRoom*) {}
