#include "engine/Files/Run/RoomChange.h"

#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Function/Random.h"
#include "engine/Files/Graphics/Room/RoomDraw.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/IO/IO.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Particle/ParticleStep.h"
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sound/SoundTick.h"
#include "engine/Platform/MemoryManager.h"

const char* g_GameLoadFile = nullptr;

namespace {

// Persistent instances on their way to the next room. They move as they are (state, id and
// object links kept); only the id map forgets them until the next room takes them in.
std::vector<CInstance*> g_carried;
// The name of each carried instance's layer; empty for none or a dynamic layer.
std::vector<std::string> g_carriedLayerNames;
constexpr size_t kCarriedCapacity = 10;

enum : int32_t { EVENT_CREATE = 0, EVENT_PRE_CREATE = 14 };

void RemoveDestroyed() {
    if (CurrentRoom) CurrentRoom->RemoveDestroyedInstances();
}

// A persistent room visited again: its instances rejoin their objects and the id map.
void ResumeRoom(CRoom* room) {
    for (CInstance* inst = room->active.first; inst; inst = inst->roomNext) {
        if (inst->objectResource) Object_AddInstance(inst->objectResource, inst);
        g_InstanceIdMap.Insert(inst->id, inst);
        inst->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
        Instance_NoteMotion(inst);
    }
    for (CInstance* inst = room->deactivated.first; inst; inst = inst->roomNext) {
        inst->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
    }
}

// The carried persistent instances join the current room: one whose id a placed instance
// already has takes that instance's place (its creation events are then skipped).
void PlaceCarriedInstances() {
    for (size_t i = 0; i < g_carried.size(); ++i) {
        CInstance* carried = g_carried[i];
        // The layer of the same name, made at the instance's depth when the room has none.
        CLayer* layer = nullptr;
        if (i < g_carriedLayerNames.size() && !g_carriedLayerNames[i].empty()) {
            const char* name = g_carriedLayerNames[i].c_str();
            layer = Layer_FindByName(CurrentRoom, name);
            if (!layer) layer = Layer_Create(CurrentRoom, static_cast<int32_t>(carried->depth), name);
        }
        CInstance* target = nullptr;
        for (CInstance* inst = CurrentRoom->active.first; inst && !target; inst = inst->roomNext) {
            if (inst->id == carried->id) target = inst;
        }
        if (target) {
            Layer_RemoveInstance(CurrentRoom, target);
            target->CopyFrom(carried, true);
            target->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            target->layer = layer ? layer->id : -1;
            Layer_AddInstance(CurrentRoom, target);
            // The carried depth may differ from the placed one.
            InstanceList_Remove(&CurrentRoom->active, target);
            InstanceList_InsertByDepth(&CurrentRoom->active, target);
        } else {
            target = new CInstance(carried->x, carried->y, carried->id, carried->object_index, false);
            target->CopyFrom(carried, true);
            target->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            target->layer = layer ? layer->id : -1;
            CurrentRoom->AddExistingInstance(target);
        }
        target->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
        target->instanceFlags |= INSTANCE_FLAG_CARRIED;
        delete carried;
    }
    g_carried.clear();
    g_carriedLayerNames.clear();
}

// Persistent instances leave as copies; the instances copied are destroyed with the room.
void CarryPersistentInstances() {
    for (CInstance* carried : g_carried) delete carried;
    g_carried.clear();
    g_carriedLayerNames.clear();
    g_carried.reserve(kCarriedCapacity);
    for (CInstance* inst = CurrentRoom->active.first; inst; inst = inst->roomNext) {
        const uint32_t kinds = inst->instanceFlags &
                               (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT);
        if (kinds != INSTANCE_FLAG_PERSISTENT) continue;
        auto* copy = new CInstance(inst->x, inst->y, inst->id, inst->object_index, false);
        copy->CopyFrom(inst, false);
        g_carried.push_back(copy);
        const CLayer* layer = (inst->instanceFlags & INSTANCE_FLAG_ON_LAYER) ? Layer_FindById(CurrentRoom, inst->layer) : nullptr;
        g_carriedLayerNames.emplace_back(layer && !layer->dynamic && layer->name ? layer->name : "");
        inst->instanceFlags |= INSTANCE_FLAG_DESTROYED;
        ++g_DestroyedCount;
    }
}

// Pre-Create, pre-create code, Create and creation code of the placed instances, in the
// order of their records.
void RunCreationEvents(CRoom* room) {
    for (int32_t i = 0; i < room->createdCount; ++i) {
        CInstance* inst = Instance_FindById(room->createdIds[i]);
        if (!inst) continue;
        if (inst->instanceFlags & INSTANCE_FLAG_CARRIED) {
            inst->instanceFlags &= ~INSTANCE_FLAG_CARRIED;
            continue;
        }
        if (inst->instanceFlags & INSTANCE_FLAG_DESTROYED) continue;
        ScriptValue result{};
        PerformEvent_Object(inst, inst, inst->object_index, EVENT_PRE_CREATE, 0);
        if (inst->preCreationCode) Code_Run(inst, inst, inst->preCreationCode, &result, 0);
        ScriptValue_Free(&result);
        PerformEvent_Object(inst, inst, inst->object_index, EVENT_CREATE, 0);
        if (inst->creationCode) Code_Run(inst, inst, inst->creationCode, &result, 0);
        ScriptValue_Free(&result);
        inst->instanceFlags |= INSTANCE_FLAG_CREATED;
    }
    MemoryManager_Free(room->createdIds);
    room->createdIds = nullptr;
    room->createdCount = 0;
}

// The room's creation code runs outside any event; self is a scratch instance. False when the
// room has none.
bool RunRoomCreationCode(const CRoom* room) {
    if (room->creationCodeId < 0 || !DataFile_CodeAvailable()) return false;
    const EventContext saved = g_EventContext;
    g_EventContext.objectIndex = -1;
    g_EventContext.eventType = -2;
    g_EventContext.eventSubtype = -1;
    CCode code(room->creationCodeId, 0);
    auto* scratch = new CInstance(0.0f, 0.0f, 0, -1, false);
    ScriptValue result{};
    Code_Run(scratch, scratch, &code, &result, 0);
    ScriptValue_Free(&result);
    delete scratch;
    g_EventContext = saved;
    return true;
}

int32_t RequestedRoom() { return g_NewRoomRequest; }

void AnnounceSwitch(int32_t from, int32_t to) {
    if (g_GameHeader.version2 && !g_GameHeader.debuggerDisabled) {
        Debug_AddMessage(DEBUG_MESSAGE_GAME, "Room switch from %s to %s", Room_GetName(from), Room_GetName(to));
    }
    MemoryManager_EventLog("SwitchRoom to %s", Room_GetName(to));
}

}  // namespace

int32_t CarriedInstances_Count() { return static_cast<int32_t>(g_carried.size()); }

void ReleaseCarriedInstances() {
    for (CInstance* inst : g_carried) {
        if (inst->listedObject) Object_RemoveInstance(inst->listedObject, inst);
        delete inst;
    }
    g_carried.clear();
    g_carried.shrink_to_fit();
    g_carriedLayerNames.clear();
    g_carriedLayerNames.shrink_to_fit();
}

void StartGame() {
    if (g_GameHeader.version2) CFrameTimer::SetFPS(g_GameHeader.gameFrameRate);
    Random_SetSeed(0);  // every start and restart replays the same sequence
    Object_BuildEventLists();
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    g_StepCounter = 0;

    RoomTable_DeleteAll(Room_Count());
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

    g_CurrentRoomIndex = index;
    CRoom* room = RoomTable_Get(index);
    const bool isNew = room == nullptr;
    if (isNew) {
        room = new CRoom();
        RoomTable_Set(index, room);
        CurrentRoom = room;
        room->Assign(Room_Get(index), false, true);
    } else {
        ResumeRoom(room);
    }
    CurrentRoom = room;

    if (g_LayerRuntime) g_CameraManager.RoomStart();
    Room_SetUpLayers(CurrentRoom);
    Particles_ResetForRoom();
    GR_Window_SizeToRoom();

    PlaceCarriedInstances();
    if (isNew) RunCreationEvents(CurrentRoom);

    RemoveDestroyed();
    if (first) {
        PerformEvent_All(EVENT_OTHER, EVENT_OTHER_GAME_START);
        RemoveDestroyed();
    }
    if (isNew && RunRoomCreationCode(CurrentRoom) && g_HeadlessExit) {
        // A -headless run goes as far as a room's creation code.
        FatalExit_Exit(g_ExitCode);
        return;  // a test's exit function came back
    }
    PerformEvent_All(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    RemoveDestroyed();
}

void EndRoom(bool gameEnding) {
    if (!CurrentRoom) return;

    for (const RoomView& view : CurrentRoom->views) {
        if (CCamera* camera = view.cameraId != -1 ? g_CameraManager.GetCamera(view.cameraId) : nullptr) {
            camera->SetKeep(CurrentRoom->persistent);
        }
    }
    if (g_LayerRuntime) g_CameraManager.RoomEnd();

    RemoveDestroyed();
    const int32_t held = g_NewRoomRequest;
    g_NewRoomRequest = ROOM_REQUEST_NONE;
    PerformEvent_All(EVENT_OTHER, EVENT_OTHER_ROOM_END);
    RemoveDestroyed();
    if (gameEnding) {
        CurrentRoom->CleanUpPersistentInstances();
        PerformEvent_All(EVENT_OTHER, EVENT_OTHER_GAME_END);
        RemoveDestroyed();
    }
    g_NewRoomRequest = held;

    ParticleSystems_LeaveRoom();
    IO_ClearVirtualKeys();

    // Changes made by the room's last events are folded in first, so that nothing made then
    // is lost or left half-listed.
    UpdateActiveLists();
    CarryPersistentInstances();
    RemoveDestroyed();
    g_ActiveInstancesChanged = true;
    g_DeactivatedInstancesChanged = true;

    if (CurrentRoom->persistent) {
        // Layers let go of the instances while the id map still vouches for them.
        Room_DetachLayers(CurrentRoom);
        for (CInstance* inst = CurrentRoom->active.first; inst; inst = inst->roomNext) {
            if (inst->listedObject) Object_RemoveInstance(inst->listedObject, inst);
            g_InstanceIdMap.DeleteEntry(inst->id, inst);
        }
    } else {
        Room_DetachLayers(CurrentRoom);
        CRoom* room = CurrentRoom;
        if (RoomTable_Get(g_CurrentRoomIndex) == room) RoomTable_Set(g_CurrentRoomIndex, nullptr);
        room->Clear();
        delete room;
        CurrentRoom = nullptr;
    }
    ChangeList_Clear(&ActivationChangedInstances);
    ChangeList_Clear(&AddedInstances);
}

void SwitchRoom(int32_t index) {
    AnnounceSwitch(g_CurrentRoomIndex, index);
    EndRoom(false);
    StartRoom(index, false);
}

void EndGame() {
    EndRoom(true);
    RoomTable_DeleteAll(0);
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
