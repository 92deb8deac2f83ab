#include "engine/Files/Room/RoomRuntime.h"

#include "engine/Files/Code/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/InstanceChangeLists.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

constexpr int32_t kDefaultSpeed = 30;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

const KeptChunk* RoomChunk() {
    const KeptChunk* chunk = DataFile_FindKeptChunk("ROOM");
    return chunk && chunk->payload && chunk->length >= 4 ? chunk : nullptr;
}

// The record of room index inside the image, checked to hold the fields read here; null when
// the slot is empty or the offset leads outside the file.
const uint8_t* RoomRecord(int32_t index) {
    constexpr uint32_t kFieldsRead = 24;  // name, caption, width, height, speed, persistent
    const KeptChunk* chunk = RoomChunk();
    if (!chunk || index < 0) return nullptr;
    const uint32_t count = ReadU32(chunk->payload);
    if (static_cast<uint32_t>(index) >= count || count > (chunk->length - 4) / 4) return nullptr;
    const uint32_t offset = ReadU32(chunk->payload + 4 + 4 * static_cast<uint32_t>(index));
    const uint8_t* base = g_LoadedFile.imageBase;
    const size_t size = g_LoadedFile.imageBaseSize;
    if (offset == 0 || !base || size < kFieldsRead || offset > size - kFieldsRead) return nullptr;
    return base + offset;
}

void DeleteInstance(CInstance* inst) {
    ChangeList_Remove(&AddedInstances, inst);
    ChangeList_Remove(&ObjectChangedInstances, inst);
    ChangeList_Remove(&DepthChangedInstances, inst);
    if (inst->objectResource) Object_RemoveInstance(inst->objectResource, inst);
    if (g_InstanceIdMap.Find(inst->id) == inst) g_InstanceIdMap.Delete(inst->id);
    delete inst;
}

}  // namespace

int32_t Room_Count() {
    const KeptChunk* chunk = RoomChunk();
    if (!chunk) return 0;
    const uint32_t count = ReadU32(chunk->payload);
    return count <= (chunk->length - 4) / 4 ? static_cast<int32_t>(count) : 0;
}

int32_t Room_First() { return GameHeader_RoomOrder(0); }

CRoom* Room_InstantiateFromResource(int32_t index) {
    auto* room = new CRoom();
    if (const uint8_t* record = RoomRecord(index)) {
        room->speed = static_cast<int32_t>(ReadU32(record + 16));
        room->persistent = ReadU32(record + 20) != 0;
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
