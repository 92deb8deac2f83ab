// Time lines of the game.
#pragma once

#include <cstdint>

// The time line's name, "<undefined>" when there is none.
const char* TimeLine_GetName(int32_t index);
// The time lines' prepare step at start-up; true.
bool TimeLine_Prepare();
