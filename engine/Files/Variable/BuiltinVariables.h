// The built-in variable table: names such as x, room or argument0 that scripts use like
// variables while their values live in engine state. Each name is served by a getter and,
// when it can be assigned, a setter; its position in the table is its variable id.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

// self is the instance the access is made on, null when it is made on an object that is no
// instance (the global object, a struct). arrayIndex is the packed index of the access or
// ARRAY_INDEX_NONE. The caller presets result to unset, so a getter that writes nothing
// leaves it unset. Both answer whether the access was taken.
using BuiltinVarGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* result);
using BuiltinVarSetter = bool (*)(CInstance* self, int32_t arrayIndex, const ScriptValue* value);

struct BuiltinVarEntry {
    char* name;               // the table's own copy
    BuiltinVarGetter getter;  // never null for a registered entry
    BuiltinVarSetter setter;  // null: read-only
    bool canSet;              // setter != null
};

constexpr int32_t BUILTIN_VAR_CAPACITY = 500;

extern BuiltinVarEntry g_BuiltinVars[BUILTIN_VAR_CAPACITY];
extern int32_t g_BuiltinVarCount;

// Creates an empty name map, clears every entry and registers every built-in: the instance
// set, then the global set. Expects the count to be 0 (start-up, or after BuiltinVar_Shutdown).
void BuiltinVar_Init();
// The instance set, ids 0 .. 86 (the physics variables and a few global readers among them).
void BuiltinVar_RegisterInstance();
// The global set from id 87, ending with the platform names.
void BuiltinVar_RegisterGlobals();
// Appends an entry; a 501st is refused with the "INTERNAL ERROR: Adding too many variables"
// message box.
void BuiltinVar_Add(const char* name, BuiltinVarGetter getter, BuiltinVarSetter setter);
// The id of a registered name, -1 when none. Names are compared as texts.
int32_t BuiltinVar_Find(const char* name);
// The entry of a registered id; null outside 0 .. count - 1.
const BuiltinVarEntry* BuiltinVar_Get(int32_t id);
// "<unknown built-in variable>" outside 0 .. count - 1.
const char* BuiltinVar_GetName(int32_t id);
// Frees every name, empties the table, frees the global variable flags and unsets the
// working directory.
void BuiltinVar_Shutdown();

// Whether a name belongs to the global object rather than to every instance. The list is
// fixed: it also names transition_color, which is never registered.
bool BuiltinVar_IsGlobalScope(const char* name);

// Makes result a string of path ending in a separator: a backslash is appended when the last
// character is neither a slash nor a backslash (an empty path gives a lone backslash).
void BuiltinVar_SetDirectory(ScriptValue* result, const char* path);
// Sets the working directory once, while it is unset: the data file path up to and including
// its last slash, else its last backslash; the empty text when it has neither.
void BuiltinVar_InitWorkingDirectory(const char* dataFilePath);
// Null until BuiltinVar_InitWorkingDirectory ran; BuiltinVar_Shutdown unsets it.
const char* BuiltinVar_GetWorkingDirectory();

// The object name of what a target names, for error messages: the first live instance of
// the room (all), an object index, or a live instance id; "<unknown_object>" otherwise. All
// without a live instance also sets the instance-not-found flag.
const char* Target_GetObjectName(int32_t target);
