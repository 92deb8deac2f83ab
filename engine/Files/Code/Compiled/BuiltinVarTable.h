// The built-in variable table: names such as x, room or argument0 that scripts use like
// variables while their values live in engine state. Each name is served by a getter and,
// when it can be assigned, a setter; its position in the table is its variable id. The
// variables themselves are registered by engine/Files/Variable (BuiltinVar_Init).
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

// A fresh name map and every entry cleared, before the variables are registered. Expects the
// count to be 0 (start-up, or after BuiltinVar_Shutdown).
void BuiltinVar_ResetTable();
// Appends an entry; a 501st is refused with the "INTERNAL ERROR: Adding too many variables"
// message box.
void BuiltinVar_Add(const char* name, BuiltinVarGetter getter, BuiltinVarSetter setter);
// The id of a registered name, -1 when none. Names are compared as texts.
int32_t BuiltinVar_Find(const char* name);
// The entry of a registered id; null outside 0 .. count - 1. Inline: game code reaches every
// built-in variable access through it.
inline const BuiltinVarEntry* BuiltinVar_Get(int32_t id) {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(g_BuiltinVarCount) ? &g_BuiltinVars[id] : nullptr;
}
// "<unknown built-in variable>" outside 0 .. count - 1.
const char* BuiltinVar_GetName(int32_t id);
// Frees every name, empties the table, frees the global variable flags and unsets the
// working directory.
void BuiltinVar_Shutdown();

// Sets the working directory (what working_directory reads) once, while it is unset: the data
// file path up to and including its last slash, else its last backslash; the empty text when
// it has neither.
void BuiltinVar_InitWorkingDirectory(const char* dataFilePath);
// Null until BuiltinVar_InitWorkingDirectory ran; BuiltinVar_Shutdown unsets it.
const char* BuiltinVar_GetWorkingDirectory();
