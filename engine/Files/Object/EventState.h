// More of what the event being run carries, beside EventContext: the relative flag of its
// action and the maps of asynchronous, data and purchase events.
#pragma once

#include <cstdint>

extern bool g_EventRelative;
extern int32_t g_AsyncLoadMap;  // -1 outside an asynchronous event
extern int32_t g_EventDataMap;
extern int32_t g_IapDataMap;
