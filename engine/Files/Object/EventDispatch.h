// Running object events: the per-event lists of objects with a handler, the collision pairs,
// and PerformEvent with its entry points. The step's passes (HandleStep and the rest) walk
// these lists once the step phases are built; until then each pass runs nothing.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"

enum : int32_t {
    EVENT_OTHER = 7,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_ANIMATION_END = 7,
    EVENT_OTHER_END_OF_PATH = 8,
    EVENT_OTHER_USER0 = 10,
    EVENT_CLEAN_UP = 12,
};

// Nested performs beyond this report an error instead of running.
constexpr int32_t kPerformEventMaxDepth = 32;
extern int32_t g_PerformDepth;

// Collisions and queries go through the instance tree.
extern bool g_UseCollisionTree;

struct CollisionPair {
    int32_t first;
    int32_t second;
    CObjectResource* firstObject;
    CObjectResource* secondObject;
    uint8_t active;
};

// kind: 1 begin step, 0 step, 2 end step.
void HandleStep(int32_t kind);
void HandleAlarm();
// Boundary events: outside room, intersect boundary, outside view and boundary view.
void HandleOther();
void HandleCollision();
// Finished background requests become asynchronous events.
void HandleAsync();
// Other-event number for every eligible instance of the objects that handle it; only the
// asynchronous event numbers are accepted.
void FireAsyncEvent(int32_t number);

// Rebuilds every event list and the collision pairs from the objects' event maps.
void Object_BuildEventLists();
void Object_FreeEventLists();
// Object indexes (ascending) whose map holds (type, number); null with count 0 for a
// (type, number) that has no list.
const int32_t* Object_GetEventList(int32_t type, int32_t number, int32_t* count);
const CollisionPair* Object_GetCollisionPairs(int32_t* count);

// The event's display name (shared buffer, overwritten by the next call).
const char* EventName(int32_t type, int32_t number);

// Runs the object's handler for (type, number) on self with other, with the event context
// set meanwhile; 0 when there is none.
int32_t PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
// PerformEvent unless a pending room change or runtime error holds the event back.
int32_t PerformEvent_Object(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t number);
// PerformEvent_Object with the instance's own object; nothing for a null instance.
int32_t PerformEvent_Instance(CInstance* self, CInstance* other, int32_t type, int32_t number);
// Runs the event for every active instance of the current room.
void PerformEvent_All(int32_t type, int32_t number);

// Advances g_CreationSerial and returns the value it had: a phase handles only instances whose
// creationSerial is at most that value, so instances made while it runs wait for the next one.
inline uint64_t EventPhase_Begin() { return g_CreationSerial++; }

// Calls fn(instance) for every instance a phase reaches for the event (type, number): each
// object of the event list in turn, its own instances in list order, skipping destroyed and
// deactivated ones and those newer than snapshot. The successor is taken before fn runs;
// destroyed, changed or deactivated instances stay linked until the phase has ended.
template <typename Fn>
void ForEachEligibleInstance(int32_t type, int32_t number, uint64_t snapshot, Fn&& fn) {
    int32_t count = 0;
    const int32_t* objects = Object_GetEventList(type, number, &count);
    for (int32_t i = 0; i < count; ++i) {
        CObjectResource* object = Object_GetByIndex(objects[i]);
        if (!object) continue;
        for (ObjectInstanceNode* node = object->instances.head; node;) {
            ObjectInstanceNode* next = node->next;
            // The nodes are small and close together: the instance two ahead is fetched while
            // this one runs, and the variables of the next, whose base has arrived by now.
            if (next && next->instance) Instance_PrefetchSlots(next->instance);
            if (next && next->next && next->next->instance) Instance_PrefetchForCode(next->next->instance);
            CInstance* instance = node->instance;
            if (instance && !(instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) &&
                instance->creationSerial <= snapshot) {
                fn(instance);
            }
            node = next;
        }
    }
}
