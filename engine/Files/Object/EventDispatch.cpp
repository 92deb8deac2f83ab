#include "engine/Files/Object/EventDispatch.h"

#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Object/Event.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"

int32_t g_PerformDepth = 0;
bool g_UseCollisionTree = false;

namespace {

constexpr int32_t kEventTypes = 15;
constexpr int32_t kEventAlarm = 2;
constexpr int32_t kEventStep = 3;
constexpr int32_t kNumbersPerType = 256;
constexpr uint32_t kHeaderFlagPhysicsPairs = 0x2000000;

std::vector<int32_t> g_eventLists[kEventTypes][kNumbersPerType];
std::vector<CollisionPair> g_collisionPairs;

// The highest number each type keeps a list for; -1: no lists (collision, type 11, 12).
int32_t LastListedNumber(int32_t type) {
    switch (type) {
        case 0: case 1: case 14: return 0;
        case 2: return 12;
        case 3: return 16;
        case 8: return 77;
        case 5: case 6: case 7: case 9: case 10: case 13: return 128;
        default: return -1;
    }
}

bool AnyObjectUsesPhysics() {
    for (int32_t i = 0; i < g_ObjectCount; ++i) {
        const CObjectResource* object = Object_GetByIndex(i);
        if (object && object->physicsEnabled) return true;
    }
    return false;
}

bool RoomChangePending() { return g_NewRoomRequest != ROOM_REQUEST_NONE; }

// While a room change is pending only creation, destruction, alarm and other events run, and
// only for persistent instances or in a persistent room.
bool AllowedDuringRoomChange(const CInstance* self, int32_t type) {
    const bool persistent = (self && (self->instanceFlags & INSTANCE_FLAG_PERSISTENT)) || (CurrentRoom && CurrentRoom->persistent);
    return persistent && (type == 0 || type == 1 || type == 2 || type == EVENT_OTHER || type == 14);
}

}  // namespace

void HandleStep(int32_t kind) {
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_STEP);
    const uint64_t snapshot = EventPhase_Begin();
    ForEachEligibleInstance(kEventStep, kind, snapshot, [kind](CInstance* instance) {
        PerformEvent_Instance(instance, instance, kEventStep, kind);
    });
    if (g_ProfilerOn) Profiler::End();
}

void HandleAlarm() {
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_ALARM);
    const uint64_t snapshot = EventPhase_Begin();
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) {
        ForEachEligibleInstance(kEventAlarm, a, snapshot, [a](CInstance* instance) {
            if (instance->alarm[a] < 0) return;
            if (--instance->alarm[a] == 0) PerformEvent_Instance(instance, instance, kEventAlarm, a);
        });
    }
    if (g_ProfilerOn) Profiler::End();
}
void HandleCollision() {}

void Object_BuildEventLists() {
    for (int32_t type = 0; type < kEventTypes; ++type) {
        for (std::vector<int32_t>& list : g_eventLists[type]) list.clear();
        for (int32_t number = 0; number <= LastListedNumber(type); ++number) {
            for (int32_t i = 0; i < g_ObjectCount; ++i) {
                const CObjectResource* object = Object_GetByIndex(i);
                if (object && object->HasEvent(type, number)) g_eventLists[type][number].push_back(i);
            }
        }
    }

    g_collisionPairs.clear();
    const bool keepPairs = (g_GameHeader.flags & kHeaderFlagPhysicsPairs) || AnyObjectUsesPhysics() || !g_UseCollisionTree;
    for (int32_t i = 0; i < g_ObjectCount; ++i) {
        CObjectResource* a = Object_GetByIndex(i);
        if (!a) continue;
        for (int32_t j = 0; j < g_ObjectCount; ++j) {
            if (!a->HasEvent(EVENT_COLLISION, j)) continue;
            CObjectResource* b = Object_GetByIndex(j);
            const int32_t low = i < j ? i : j;
            const int32_t high = i < j ? j : i;
            bool stored = false;
            for (const CollisionPair& pair : g_collisionPairs) stored = stored || (pair.first == low && pair.second == high);
            if (stored) continue;
            a->flags |= OBJECT_RESOURCE_COLLISION_EVENTS;
            if (b) b->flags |= OBJECT_RESOURCE_COLLISION_EVENTS;
            if (keepPairs) g_collisionPairs.push_back(CollisionPair{i, j, a, b, 1});
        }
    }
}

void Object_FreeEventLists() {
    for (auto& lists : g_eventLists) {
        for (std::vector<int32_t>& list : lists) std::vector<int32_t>().swap(list);
    }
    std::vector<CollisionPair>().swap(g_collisionPairs);
}

const int32_t* Object_GetEventList(int32_t type, int32_t number, int32_t* count) {
    *count = 0;
    if (type < 0 || type >= kEventTypes || number < 0 || number > LastListedNumber(type)) return nullptr;
    const std::vector<int32_t>& list = g_eventLists[type][number];
    *count = static_cast<int32_t>(list.size());
    return list.data();
}

const CollisionPair* Object_GetCollisionPairs(int32_t* count) {
    *count = static_cast<int32_t>(g_collisionPairs.size());
    return g_collisionPairs.data();
}

const char* EventName(int32_t type, int32_t number) { return Event_GetDescription(type, number); }

int32_t PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number) {
    const CObjectResource* object = Object_GetByIndex(objectIndex);
    CEvent* event = object ? object->GetEvent(type, number) : nullptr;
    if (!event) return 0;
    if (++g_PerformDepth > kPerformEventMaxDepth) {
        Error_Raise("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        --g_PerformDepth;
        return 0;
    }
    const EventContext saved = g_EventContext;
    g_EventContext.objectIndex = event->ownerIndex;
    g_EventContext.eventType = type;
    g_EventContext.eventSubtype = number;
    const int32_t result = event->Execute(self, other) ? 1 : 0;
    --g_PerformDepth;
    g_EventContext = saved;
    return result;
}

int32_t PerformEvent_Object(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number) {
    if (type == EVENT_CLEAN_UP && g_ErrorSuppressed) return 0;
    if (type != EVENT_CLEAN_UP && RoomChangePending() && !AllowedDuringRoomChange(self, type)) return 0;
    return PerformEvent(self, other, objectIndex, type, number);
}

int32_t PerformEvent_Instance(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    if (!self) return 0;
    return PerformEvent_Object(self, other, self->object_index, type, number);
}

void PerformEvent_All(int32_t type, int32_t number) {
    if (RoomChangePending() || !CurrentRoom) return;
    bool changePending = false;
    for (CInstance* instance = CurrentRoom->active.first; instance;) {
        CInstance* next = instance->roomNext;  // the handler may move or remove this one
        if (!(instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) &&
            !(type == EVENT_CLEAN_UP && g_ErrorSuppressed) &&
            (!changePending || AllowedDuringRoomChange(instance, type))) {
            PerformEvent(instance, instance, instance->object_index, type, number);
            changePending = RoomChangePending();
        }
        instance = next;
    }
}
