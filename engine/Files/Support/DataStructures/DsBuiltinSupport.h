// Shared by the data-structure built-in sources, and only them: the checked index look-up,
// the result setters and the hooks.
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Support/DataStructures/DsTables.h"

extern DsHooks g_DsHooks;

// The structure at the index, or null after the report "Data structure with index does not
// exist.".
void* DsBuiltin_Find(DsKind kind, int32_t index);

// Result setters: each releases what the result held first.
void DsResult_SetReal(ScriptValue* result, double value);
void DsResult_SetUndefined(ScriptValue* result);
// A copy of the slot (whole kind word); undefined for a null slot.
void DsResult_CopySlot(ScriptValue* result, const ScriptValue* slot);
// A new string of the text (from the memory manager), which is freed.
void DsResult_TakeText(ScriptValue* result, char* text);

// The legacy flag of a read built-in: argument 2, only when the call passes exactly three.
bool DsArg_LegacyFlag(int32_t argc, ScriptValue* args);

// The accessor forms the facade shares with the built-ins: ds_list_find_value, ds_list_set,
// ds_map_find_value and ds_map_set on converted arguments.
void DsList_FindValueChecked(ScriptValue* result, int32_t list, int32_t position);
void DsList_SetChecked(int32_t list, int32_t position, const ScriptValue* value);
void DsMap_FindValueChecked(ScriptValue* result, int32_t map, const ScriptValue* key);
void DsMap_SetChecked(int32_t map, const ScriptValue* key, const ScriptValue* value);
