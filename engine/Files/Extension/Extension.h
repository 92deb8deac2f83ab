// Extension packages: functions of external libraries and extension scripts that the game
// calls by name.
#pragma once

#include <cstdint>

// The index of the extension function with this name in the first package, in package
// order, that knows it; -1 when none does.
int32_t Extension_FindFunction(const char* name);
// The packages' prepare step at start-up; true (it has no failing path).
bool Extension_Prepare();
