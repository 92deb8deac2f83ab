#include "engine/Files/Steam/SteamStep.h"

void Steam_RunCallbacks() {}
