#include "engine/Files/Code/CallStack.h"

CallstackRecord* g_CallstackHead = nullptr;
