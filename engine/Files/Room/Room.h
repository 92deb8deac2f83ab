// Rooms of the game.
#pragma once

#include <cstdint>

// The room's name, "<undefined>" when there is none.
const char* Room_GetName(int32_t index);
