#include "engine/Files/Run/State/EventContext.h"

EventContext g_EventContext = {};
