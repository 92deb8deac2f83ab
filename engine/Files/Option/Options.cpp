#include "engine/Files/Option/Options.h"

EngineOptions g_EngineOptions = {true, false};

void EngineOptions_SetDefaults() { g_EngineOptions = {true, false}; }
