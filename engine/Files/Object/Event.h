// Object events: the names error reports give them (what is running is EventContext.h).
#pragma once

#include <cstdint>

#include "engine/Files/Run/State/EventContext.h"

// The event's name in reports ("Create Event", "Alarm Event for alarm 3", ...). The text
// lives in a shared buffer that the next call overwrites.
const char* Event_GetDescription(int32_t type, int32_t subtype);
