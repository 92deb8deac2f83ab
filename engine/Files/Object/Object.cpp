#include "engine/Files/Object/Object.h"

// No objects are loaded yet, so no index names one.
const char* Object_GetName(int32_t) { return "<undefined>"; }
