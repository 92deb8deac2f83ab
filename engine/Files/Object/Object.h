// Object resources of the game.
#pragma once

#include <cstdint>

// The object's name, "<undefined>" when the object does not exist.
const char* Object_GetName(int32_t index);
