#include "engine/Files/Run/RoomChange.h"

#include <vector>

#include "engine/Files/Code/Collector.h"
#include "engine/Files/Code/Instance.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Graphics/FrameStep.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Particle/ParticleStep.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/InstanceChangeLists.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sound/SoundTick.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_CurrentRoomIndex = -1;
const char* g_GameLoadFile = nullptr;

namespace {

std::vector<CRoom*> g_roomTable;
// Persistent instances on their way to the next room. They move as they are (state, id and
// object links kept); only the id map forgets them until the next room takes them in.
std::vector<CInstance*> g_carried;
constexpr size_t kCarriedCapacity = 10;

void RemoveDestroyed() { Room_RemoveDestroyedInstances(CurrentRoom); }

void DeleteRuntimeRoom(CRoom* room) {
    Room_Clear(room);
    delete room;
}

// Relinks the instances of a persistent room that is resumed.
void ResumeRoom(CRoom* room) {
    for (CInstance* inst = room->active.first; inst; inst = inst->roomNext) {
        if (inst->objectResource) Object_AddInstance(inst->objectResource, inst);
        g_InstanceIdMap.Insert(inst->id, inst);
        inst->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
    }
}

// Takes the carried instances into the current room; one whose id already lives there (a
// persistent room) replaces that instance.
void PlaceCarriedInstances() {
    for (CInstance* carried : g_carried) {
        for (CInstance* inst = CurrentRoom->active.first; inst; inst = inst->roomNext) {
            if (inst->id != carried->id) continue;
            InstanceList_Remove(&CurrentRoom->active, inst);
            if (inst->objectResource) Object_RemoveInstance(inst->objectResource, inst);
            if (g_InstanceIdMap.Find(inst->id) == inst) g_InstanceIdMap.Delete(inst->id);
            delete inst;
            break;
        }
        carried->instanceFlags |= INSTANCE_FLAG_CREATED;
        InstanceList_InsertByDepth(&CurrentRoom->active, carried);
        g_InstanceIdMap.Insert(carried->id, carried);
    }
    g_carried.clear();
}

void CarryPersistentInstances() {
    g_carried.clear();
    g_carried.reserve(kCarriedCapacity);
    for (CInstance* inst = CurrentRoom->active.first; inst;) {
        CInstance* next = inst->roomNext;
        const uint32_t flags = inst->instanceFlags;
        if ((flags & INSTANCE_FLAG_PERSISTENT) &&
            !(flags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED))) {
            InstanceList_Remove(&CurrentRoom->active, inst);
            if (g_InstanceIdMap.Find(inst->id) == inst) g_InstanceIdMap.Delete(inst->id);
            g_carried.push_back(inst);
        }
        inst = next;
    }
}

int32_t RequestedRoom() { return g_NewRoomRequest; }

void AnnounceSwitch(int32_t from, int32_t to) {
    if (g_GameHeader.version2 && !g_GameHeader.debuggerDisabled) {
        Debug_AddMessage(DEBUG_MESSAGE_GAME, "Room switch from %s to %s", Room_GetName(from), Room_GetName(to));
    }
    MemoryManager_EventLog("SwitchRoom to %s", Room_GetName(to));
}

}  // namespace

bool Room_IsValidIndex(int32_t index) { return index >= 0 && index < Room_Count(); }

CRoom* RoomTable_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_roomTable.size()) return nullptr;
    return g_roomTable[static_cast<size_t>(index)];
}

int32_t RoomTable_Size() { return static_cast<int32_t>(g_roomTable.size()); }

int32_t CarriedInstances_Count() { return static_cast<int32_t>(g_carried.size()); }

void ReleaseCarriedInstances() {
    for (CInstance* inst : g_carried) {
        if (inst->objectResource) Object_RemoveInstance(inst->objectResource, inst);
        delete inst;
    }
    g_carried.clear();
    g_carried.shrink_to_fit();
}

void StartGame() {
    if (g_GameHeader.version2) CFrameTimer::SetFPS(g_GameHeader.gameFrameRate);
    Object_BuildEventLists();
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    g_StepCounter = 0;

    for (CRoom* room : g_roomTable) {
        if (room) DeleteRuntimeRoom(room);
    }
    g_roomTable.assign(static_cast<size_t>(Room_Count()), nullptr);
    CurrentRoom = nullptr;
    g_CurrentRoomIndex = -1;
    ReleaseCarriedInstances();

    // A play order that names no room leaves the game without a room rather than indexing
    // past the room table.
    const int32_t first = Room_First();
    if (Room_IsValidIndex(first)) {
        StartRoom(first, true);
        if (RequestedRoom() >= 0 && Room_IsValidIndex(RequestedRoom())) {
            const int32_t next = RequestedRoom();
            AnnounceSwitch(first, next);
            EndRoom(false);
            StartRoom(next, false);
        }
    }
    MemoryManager_ReportTotal();
}

void StartRoom(int32_t index, bool first) {
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    if (first) IO_Clear();
    Particles_ClearEffects();

    if (static_cast<size_t>(index) >= g_roomTable.size()) {
        g_roomTable.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    g_CurrentRoomIndex = index;
    CRoom*& slot = g_roomTable[static_cast<size_t>(index)];
    const bool isNew = slot == nullptr;
    if (isNew) {
        slot = Room_InstantiateFromResource(index);
    } else {
        ResumeRoom(slot);
    }
    CurrentRoom = slot;

    Room_SetUpLayers(CurrentRoom);
    Particles_ResetForRoom();
    GR_Window_SizeToRoom();

    PlaceCarriedInstances();

    if (isNew) {
        for (CInstance* inst = CurrentRoom->active.first; inst; inst = inst->roomNext) {
            inst->instanceFlags &= ~INSTANCE_FLAG_CREATED;
        }
    }

    RemoveDestroyed();
    if (first) {
        PerformEvent_All(EVENT_OTHER, EVENT_OTHER_GAME_START);
        RemoveDestroyed();
    }
    PerformEvent_All(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    RemoveDestroyed();
}

void EndRoom(bool gameEnding) {
    if (!CurrentRoom) return;

    RemoveDestroyed();
    const int32_t held = g_NewRoomRequest;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    PerformEvent_All(EVENT_OTHER, EVENT_OTHER_ROOM_END);
    g_NewRoomRequest = held;
    RemoveDestroyed();
    if (gameEnding) {
        Room_EndForGame(CurrentRoom);
        PerformEvent_All(EVENT_OTHER, EVENT_OTHER_GAME_END);
        RemoveDestroyed();
    }

    ParticleSystems_LeaveRoom();
    IO_ClearVirtualKeys();

    // Instances made during the room's last events were never folded in; fold them now so
    // that they are carried or freed with the room instead of being lost.
    UpdateActiveLists();
    CarryPersistentInstances();
    RemoveDestroyed();

    if (Room_IsPersistent(CurrentRoom)) {
        for (CInstance* inst = CurrentRoom->active.first; inst; inst = inst->roomNext) {
            if (inst->objectResource) Object_RemoveInstance(inst->objectResource, inst);
            if (g_InstanceIdMap.Find(inst->id) == inst) g_InstanceIdMap.Delete(inst->id);
        }
        Room_DetachLayers(CurrentRoom);
    } else {
        Room_DetachLayers(CurrentRoom);
        DeleteRuntimeRoom(CurrentRoom);
        if (CRoom** slot = g_CurrentRoomIndex >= 0 &&
                                   static_cast<size_t>(g_CurrentRoomIndex) < g_roomTable.size()
                               ? &g_roomTable[static_cast<size_t>(g_CurrentRoomIndex)]
                               : nullptr) {
            *slot = nullptr;
        }
        CurrentRoom = nullptr;
    }
    ChangeList_Clear(&AddedInstances);
}

void SwitchRoom(int32_t index) {
    AnnounceSwitch(g_CurrentRoomIndex, index);
    EndRoom(false);
    StartRoom(index, false);
}

void EndGame() {
    EndRoom(true);
    for (CRoom* room : g_roomTable) {
        if (room) DeleteRuntimeRoom(room);
    }
    g_roomTable.clear();
    CurrentRoom = nullptr;
    g_CurrentRoomIndex = -1;
    Audio_StopAll();
    GC_FullCollect(nullptr);
}

bool RoomChange_Process() {
    const int32_t request = g_NewRoomRequest;
    switch (request) {
    case ROOM_REQUEST_NONE:
        return true;
    case ROOM_REQUEST_END_GAME:
    case ROOM_REQUEST_LAUNCH_GAME:
        g_RunState = 0;
        return false;
    case ROOM_REQUEST_RESTART:
        EndGame();
        Gamepad_PostDiscoveredEvents();
        StartGame();
        return true;
    case ROOM_REQUEST_LOAD_GAME:
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        IO_Clear();
        Game_Load(g_GameLoadFile);
        return true;
    default:
        break;
    }
    // A request that names no room ends the game, as going to an unknown room does.
    if (!Room_IsValidIndex(request)) {
        g_RunState = 0;
        return false;
    }
    SwitchRoom(request);
    return true;
}
