// What is running: set by the event dispatcher (and by room creation code, time lines and
// shader compilation) before code runs; error reports and the event built-in variables read it.
#pragma once

#include <cstdint>

// Event types of the context that are not object events.
enum : int32_t {
    EVENT_ROOM_CREATION_CODE = -2,
    EVENT_SHADER_COMPILATION = -1,
    EVENT_TIMELINE = 100000,
};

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
