// Running object events: the per-event lists of objects with a handler, the collision pairs,
// and PerformEvent with its entry points. The step's passes (HandleStep and the rest) walk
// these lists once the step phases are built; until then each pass runs nothing.
#pragma once

#include <cstdint>

class CInstance;
class CObjectResource;

enum : int32_t {
    EVENT_OTHER = 7,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_ANIMATION_END = 7,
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
void HandleOther();
void HandleCollision();
void AsyncStep_DispatchRequests();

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
