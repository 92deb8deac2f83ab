#include "engine/Files/Room/Room.h"

#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Physics/Physics.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Platform/MemoryManager.h"

CRoom* CurrentRoom = nullptr;

RoomInstanceList* Room_CurrentInstances(bool deactivated) {
    if (!CurrentRoom) return nullptr;
    return deactivated ? &CurrentRoom->deactivated : &CurrentRoom->active;
}

int32_t g_DestroyedCount = 0;

CRoom::~CRoom() { Clear(); }

namespace {

constexpr uint32_t kRecordSize = 48;

int32_t RecordI32(const uint8_t* r, uint32_t at) {
    int32_t v;
    std::memcpy(&v, r + at, 4);
    return v;
}

float RecordF32(const uint8_t* r, uint32_t at) {
    float v;
    std::memcpy(&v, r + at, 4);
    return v;
}

CCode* RecordCode(const uint8_t* r, uint32_t at) {
    return DataFile_CodeAvailable() ? Code_Get(RecordI32(r, at)) : nullptr;
}

// Out of every list and map of the room, then deleted.
void Forget(CRoom* room, CInstance* instance) {
    Layer_RemoveInstance(room, instance);
    // Its own entry: a room copied from the same resource may have put another under the id.
    g_InstanceIdMap.DeleteEntry(instance->id, instance);
    room->UnlinkInstance(instance);
    delete instance;
}

// Makes one placed instance from its record; null for a record without an object.
CInstance* BuildFromRecord(const uint8_t* r) {
    const int32_t objectIndex = RecordI32(r, 8);
    if (objectIndex < 0) return nullptr;
    auto* instance = new CInstance(static_cast<float>(RecordI32(r, 0)), static_cast<float>(RecordI32(r, 4)),
                                   RecordI32(r, 12), objectIndex, true);
    instance->creationCode = RecordCode(r, 16);
    instance->preCreationCode = RecordCode(r, 44);
    instance->SetImageXScale(RecordF32(r, 20));
    instance->SetImageYScale(RecordF32(r, 24));
    instance->image_speed = RecordF32(r, 28);
    instance->image_index = static_cast<float>(RecordI32(r, 32));
    uint32_t colour;
    std::memcpy(&colour, r + 36, 4);
    instance->image_blend = colour & 0xFFFFFFu;
    instance->image_alpha = static_cast<float>(colour >> 24) / 255.0f;
    instance->SetImageAngle(RecordF32(r, 40));
    const bool plain = instance->image_xscale == 1.0f && instance->image_yscale == 1.0f &&
                       instance->image_angle == 0.0f && instance->image_blend == 0xFFFFFF &&
                       instance->image_alpha == 1.0f;
    if (plain)
        instance->instanceFlags |= INSTANCE_FLAG_UNTRANSFORMED;
    else
        instance->instanceFlags &= ~INSTANCE_FLAG_UNTRANSFORMED;
    g_EventContext.objectIndex = objectIndex;
    return instance;
}

// An object whose ancestor takes part in collision events needs the tree too.
void InheritTreeFlag(CInstance* instance) {
    CObjectResource* object = instance->objectResource;
    if (!object || (object->flags & (OBJECT_RESOURCE_COLLISION_EVENTS | OBJECT_RESOURCE_TREE_NEEDED))) return;
    int32_t guard = 0;
    for (CObjectResource* a = object->parent; a && guard < 100000; a = a->parent, ++guard) {
        if (a->flags & (OBJECT_RESOURCE_COLLISION_EVENTS | OBJECT_RESOURCE_TREE_NEEDED)) {
            object->flags |= OBJECT_RESOURCE_TREE_NEEDED;
            return;
        }
    }
}

}  // namespace

void CRoom::Assign(const CRoom* source, bool resetFirst, bool buildFromRecords) {
    if (resetFirst) Reset();
    if (!source) return;
    Room_SetCaption(this, source->caption);
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    backgroundColour = source->backgroundColour;
    showBackgroundColour = source->showBackgroundColour;
    creationCodeId = source->creationCodeId;
    physicsEnabled = source->physicsEnabled;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    for (int32_t i = 0; i < ROOM_BACKGROUND_COUNT; ++i) backgrounds[i] = source->backgrounds[i];
    viewsEnabled = source->viewsEnabled;
    clearWindowWithViews = source->clearWindowWithViews;
    clearDisplayBuffer = source->clearDisplayBuffer;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        const int32_t surface = views[i].surfaceId, camera = views[i].cameraId;
        views[i] = source->views[i];
        views[i].surfaceId = surface;
        views[i].cameraId = camera;
        // In the layer runtime each copy's views move copies of the resource's cameras.
        if (g_LayerRuntime) {
            const CCamera* clone = g_CameraManager.CloneCamera(source->views[i].cameraId);
            views[i].cameraId = clone ? clone->GetID() : -1;
        }
    }
    layoutGeneration = source->layoutGeneration;
    record = source->record;
    dataBase = source->dataBase;
    Room_CopyLayers(this, source);
    g_InstanceIdMap.Reserve(g_InstanceIdMap.Count() + source->instanceRecords.count + source->active.count +
                            source->deactivated.count);

    if (buildFromRecords && source->instanceRecords.count > 0) {
        MemoryManager_Free(createdIds);
        createdIds = static_cast<int32_t*>(
            MEM_ALLOC(sizeof(int32_t) * static_cast<size_t>(source->instanceRecords.count)));
        createdCount = 0;
        const EventContext saved = g_EventContext;
        auto** built = static_cast<CInstance**>(
            MEM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(source->instanceRecords.count)));
        int32_t builtCount = 0;
        for (int32_t i = 0; i < source->instanceRecords.count; ++i) {
            const uint8_t* r = source->instanceRecords.items[i];
            if (!r) continue;
            CInstance* instance = BuildFromRecord(r);
            if (!instance) continue;
            if (built) {
                built[builtCount++] = instance;
            } else {
                InstanceList_InsertByDepth(&active, instance);
            }
            g_InstanceIdMap.Insert(instance->id, instance);
            if (createdIds) createdIds[createdCount++] = instance->id;
        }
        // All at once: one by one, each would walk back over every deeper instance.
        InstanceList_InsertManyByDepth(&active, built, builtCount);
        MemoryManager_Free(built);
        g_EventContext = saved;
    }

    // Live instances of the source travel as copies with their ids.
    for (CInstance* from = source->active.first; from; from = from->roomNext) {
        auto* copy = new CInstance(0.0f, 0.0f, 0, 0, false);
        copy->CopyFrom(from, true);
        InstanceList_InsertByDepth(&active, copy);
        g_InstanceIdMap.Insert(copy->id, copy);
    }
    for (CInstance* from = source->deactivated.first; from; from = from->roomNext) {
        auto* copy = new CInstance(0.0f, 0.0f, 0, 0, false);
        copy->CopyFrom(from, false);
        InstanceList_Append(&deactivated, copy);
        g_InstanceIdMap.Insert(copy->id, copy);
    }
}

void CRoom::Reset() {
    DeleteActiveInstances();
    DeleteDeactivatedInstances();
    MemoryManager_Free(createdIds);
    createdIds = nullptr;
    createdCount = 0;
    Room_FreeLayers(this);
}

void CRoom::Clear() {
    CRoom* const previous = CurrentRoom;
    CurrentRoom = this;
    if (g_LayerRuntime) {
        for (CInstance* instance = active.first; instance;) {
            CInstance* next = instance->roomNext;
            if (!(instance->instanceFlags &
                  (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT))) {
                PerformEvent_Instance(instance, instance, EVENT_CLEAN_UP, 0);
            }
            instance = next;
        }
    }
    Reset();
    MemoryManager_Free(caption);
    caption = nullptr;
    MemoryManager_Free(name);
    name = nullptr;
    MemoryManager_Free(instanceRecords.items);
    instanceRecords = RoomRecordList{};
    MemoryManager_Free(tileRecords.items);
    tileRecords = RoomRecordList{};
    MemoryManager_Free(layerRecords.items);
    layerRecords = RoomRecordList{};
    delete physicsWorld;
    physicsWorld = nullptr;
    CurrentRoom = previous;
}

CInstance* CRoom::AddInstanceAt(float x, float y, int32_t objectIndex) {
    const CObjectResource* object = Object_GetByIndex(objectIndex);
    if (!object) return nullptr;
    return AddInstanceAtDepth(x, y, static_cast<float>(object->depth), objectIndex);
}

CInstance* CRoom::AddInstanceAtDepth(float x, float y, float depth, int32_t objectIndex) {
    if (!Object_GetByIndex(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    instance->depth = depth;
    AddExistingInstance(instance);
    return instance;
}

void CRoom::AddExistingInstance(CInstance* instance) {
    InstanceList_InsertByDepth(&active, instance);
    g_InstanceIdMap.Insert(instance->id, instance);
    Layer_AddInstance(this, instance);
    InheritTreeFlag(instance);
}

void CRoom::DeleteInstance(CInstance* instance) {
    if (!instance) return;
    Forget(this, instance);
}

void CRoom::UnlinkInstance(CInstance* instance) {
    if (instance->roomList == &active || instance->roomList == &deactivated) {
        InstanceList_Remove(instance->roomList, instance);
    }
}

void CRoom::DeleteActiveInstances() {
    while (CInstance* instance = active.first) Forget(this, instance);
}

void CRoom::DeleteDeactivatedInstances() {
    while (CInstance* instance = deactivated.first) Forget(this, instance);
}

void CRoom::RemoveDestroyedInstances() {
    if (g_DestroyedCount > 0) {
        for (CInstance* instance = active.first; instance;) {
            CInstance* next = instance->roomNext;
            if (instance->instanceFlags & INSTANCE_FLAG_DESTROYED) Forget(this, instance);
            instance = next;
        }
    }
    g_DestroyedCount = 0;
}

void CRoom::ApplyDeactivation() {
    for (CInstance* instance = deactivated.first; instance;) {
        CInstance* next = instance->roomNext;
        if (!(instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED)) {
            InstanceList_Remove(&deactivated, instance);
            InstanceList_InsertByDepth(&active, instance);
            if (instance->objectResource) Object_AddInstance(instance->objectResource, instance);
            Layer_InstanceActivationChanged(this, instance);
        }
        instance = next;
    }
    for (CInstance* instance = active.first; instance;) {
        CInstance* next = instance->roomNext;
        if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) {
            InstanceList_Remove(&active, instance);
            InstanceList_Append(&deactivated, instance);
            if (instance->listedObject) Object_RemoveInstance(instance->listedObject, instance);
            Layer_InstanceActivationChanged(this, instance);
        }
        instance = next;
    }
}

void CRoom::CleanUpPersistentInstances() {
    for (CInstance* instance = active.first; instance;) {
        CInstance* next = instance->roomNext;
        if (instance->instanceFlags & INSTANCE_FLAG_PERSISTENT) {
            PerformEvent_Instance(instance, instance, EVENT_CLEAN_UP, 0);
        }
        instance = next;
    }
}

void CRoom::ScrollBackgrounds() {
    for (RoomBackground& b : backgrounds) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void CRoom::SetName(const char* text) {
    char* copy = text ? String_Duplicate(text) : nullptr;
    MemoryManager_Free(name);
    name = copy;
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

