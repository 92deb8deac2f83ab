#include "engine/Files/Room/RoomRuntime.h"

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"

CRoom* Room_InstantiateFromResource(int32_t index) {
    auto* room = new CRoom();
    room->Assign(Room_Get(index), false, true);
    return room;
}

int32_t Room_GetSpeed(const CRoom* room) { return room ? room->speed : 30; }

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
    room->RemoveDestroyedInstances();
    // Instances made and destroyed within one phase never reached the active list.
    for (int32_t i = AddedInstances.count - 1; i >= 0; --i) {
        CInstance* inst = AddedInstances.items[i];
        if (inst->instanceFlags & INSTANCE_FLAG_DESTROYED) Room_DeleteInstance(inst);
    }
}

void Room_Clear(CRoom* room) {
    if (room) room->Clear();
}

void Room_DeleteInstance(CInstance* instance) {
    Layer_RemoveInstance(CurrentRoom, instance);
    g_InstanceIdMap.DeleteEntry(instance->id, instance);
    if (CurrentRoom) CurrentRoom->UnlinkInstance(instance);
    delete instance;
}

void Game_Load(const char*) {}

void Room_StepBackgrounds(CRoom* room) { Room_UpdateLayers(room); }
void Room_ScrollViews(CRoom*) {}
void Room_SetUpLayers(CRoom* room) { Room_PrepareLayers(room); }
void Room_DetachLayers(CRoom* room) { Room_UnprepareLayers(room); }
void Room_EndForGame(CRoom*) {}
