// Built-in functions: the registry record and the built-in being called.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

// A built-in writes its result into result; args holds argumentCount values.
using BuiltinFunction = void (*)(ScriptValue* result, CInstance* self, CInstance* other,
                                 int32_t argumentCount, ScriptValue* args);

struct BuiltinFunctionEntry {
    char name[64];          // script-visible name, NUL-terminated
    BuiltinFunction function;
    int32_t argumentCount;  // -1: any number
    int32_t reserved;       // -1 at registration
};

// The entry being called, set and restored around every built-in call; null outside one.
extern BuiltinFunctionEntry* g_RunningBuiltin;

// Name of the running built-in for messages; the empty text when none is running.
const char* Builtin_RunningName();
