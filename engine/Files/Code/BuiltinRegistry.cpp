#include "engine/Files/Code/BuiltinRegistry.h"

BuiltinFunctionEntry* g_RunningBuiltin = nullptr;

const char* Builtin_RunningName() { return g_RunningBuiltin ? g_RunningBuiltin->name : ""; }
