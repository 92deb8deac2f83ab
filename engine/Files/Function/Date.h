// The calendar date and time the date functions and variables read.
#pragma once

#include <cstdint>
#include <ctime>

// Local time unless the game switched the date functions to UTC.
extern bool g_DateUseLocalTime;
// Now (the engine's wall clock, Timing_GetWallClockMicros), in whole seconds since 1970 UTC.
int64_t Date_CurrentSeconds();
// Now, broken down.
void Date_CurrentTm(std::tm* out);
