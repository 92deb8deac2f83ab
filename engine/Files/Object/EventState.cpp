#include "engine/Files/Object/EventState.h"

bool g_EventRelative = false;
int32_t g_AsyncLoadMap = -1;
int32_t g_EventDataMap = -1;
int32_t g_IapDataMap = -1;
