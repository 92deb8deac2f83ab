#include "engine/Files/Script/Script.h"

// The compiled game's scripts are bound when the game links; the global-script initialisers
// wait for the struct runtime.
bool Script_Prepare() { return true; }
