#include "engine/Files/Extension/Extension.h"

// No extension package is loaded yet, so no name is an extension function.
int32_t Extension_FindFunction(const char*) { return -1; }

// Nothing loaded, nothing to prepare.
bool Extension_Prepare() { return true; }
