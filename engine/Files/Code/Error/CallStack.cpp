#include "engine/Files/Code/Error/CallStack.h"

CallstackRecord* g_CallstackHead = nullptr;
