// The event passes the step runs. The world runtime's dispatcher fills these in; until then
// no object has event handlers, so each pass runs nothing.
#pragma once

#include <cstdint>

class CInstance;

enum : int32_t {
    EVENT_OTHER = 7,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_ANIMATION_END = 7,
};

// kind: 1 begin step, 0 step, 2 end step.
void HandleStep(int32_t kind);
void HandleAlarm();
void HandleOther();
void HandleCollision();
void AsyncStep_DispatchRequests();
void Object_BuildEventLists();
void PerformEvent_All(int32_t type, int32_t number);
void PerformEvent_Instance(CInstance* self, CInstance* other, int32_t type, int32_t number);
