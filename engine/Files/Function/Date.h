// The calendar date and time the date functions and variables read.
#pragma once

#include <ctime>

// Local time unless the game switched the date functions to UTC.
extern bool g_DateUseLocalTime;
// Now, broken down.
void Date_CurrentTm(std::tm* out);
