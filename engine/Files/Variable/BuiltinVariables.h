// The built-in variables: every name the engine enters into the built-in variable table
// (engine/Files/Code/Compiled/BuiltinVarTable.h), in its fixed order, with its getter and
// setter (the families of this folder).
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinVarTable.h"

struct ScriptValue;

// Resets the table and registers every built-in: the instance set, then the global set.
// Expects the count to be 0 (start-up, or after BuiltinVar_Shutdown).
void BuiltinVar_Init();
// The instance set, ids 0 .. 86 (the physics variables and a few global readers among them).
void BuiltinVar_RegisterInstance();
// The global set from id 87, ending with the platform names.
void BuiltinVar_RegisterGlobals();

// Whether a name belongs to the global object rather than to every instance. The list is
// fixed: it also names transition_color, which is never registered.
bool BuiltinVar_IsGlobalScope(const char* name);

// Makes result a string of path ending in a separator: a backslash is appended when the last
// character is neither a slash nor a backslash (an empty path gives a lone backslash).
void BuiltinVar_SetDirectory(ScriptValue* result, const char* path);

// The object name of what a target names, for error messages: the first live instance of
// the room (all), an object index, or a live instance id; "<unknown_object>" otherwise. All
// without a live instance also sets the instance-not-found flag.
const char* Target_GetObjectName(int32_t target);
