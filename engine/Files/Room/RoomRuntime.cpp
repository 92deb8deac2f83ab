#include "engine/Files/Room/RoomRuntime.h"

#include <vector>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"

int32_t g_CurrentRoomIndex = -1;

namespace {

std::vector<CRoom*> g_roomTable;

}  // namespace

bool Room_IsValidIndex(int32_t index) { return index >= 0 && index < Room_Count(); }

CRoom* RoomTable_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_roomTable.size()) return nullptr;
    return g_roomTable[static_cast<size_t>(index)];
}

int32_t RoomTable_Size() { return static_cast<int32_t>(g_roomTable.size()); }

void RoomTable_Set(int32_t index, CRoom* room) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= g_roomTable.size()) g_roomTable.resize(static_cast<size_t>(index) + 1, nullptr);
    g_roomTable[static_cast<size_t>(index)] = room;
}

void RoomTable_DeleteAll(int32_t count) {
    for (CRoom* room : g_roomTable) {
        if (!room) continue;
        room->Clear();
        delete room;
    }
    g_roomTable.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
}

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
