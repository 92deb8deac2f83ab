// Object events: the event the dispatcher is running and the names error reports give them.
#pragma once

#include <cstdint>

// Event types of the context that are not object events.
enum : int32_t {
    EVENT_ROOM_CREATION_CODE = -2,
    EVENT_SHADER_COMPILATION = -1,
    EVENT_TIMELINE = 100000,
};

// What is running, set by the event dispatcher before it runs code; error reports read it.
struct EventContext {
    int32_t eventType;     // an object event type, or one of the codes above
    int32_t eventSubtype;  // alarm number, key, time step, ...
    int32_t objectIndex;   // object, or time line for EVENT_TIMELINE
    int32_t actionIndex;
    int32_t roomIndex;
    const char* shaderName;  // for EVENT_SHADER_COMPILATION
    bool fragmentShader;     // else the vertex shader
};
extern EventContext g_EventContext;

// The event's name in reports ("Create Event", "Alarm Event for alarm 3", ...). The text
// lives in a shared buffer that the next call overwrites.
const char* Event_GetDescription(int32_t type, int32_t subtype);
