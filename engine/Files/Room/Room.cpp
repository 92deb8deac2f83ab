#include "engine/Files/Room/Room.h"

// No rooms are loaded yet, so no index names a room.
const char* Room_GetName(int32_t) { return "<undefined>"; }
