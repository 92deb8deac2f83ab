// The data-structure built-ins (registered at the "DS.." step), the switch between the checked
// and unchecked grid accessors, the direct entries compiled game code calls instead of the
// registry, and the entries other subsystems use to run a built-in on their own values.
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsValue.h"

class IBuffer;

// Registers the 130 ds_* built-ins in their fixed order (DataStructureBuiltins.def).
void InitDataStructureFunctions();
// Registers tsl_release_mode, which belongs to the platform family: its own step until that
// family's table exists.
void InitReleaseModeFunctions();

// Sets the runtime-checks flag (g_DsRuntimeChecks) and rebinds ds_grid_get and ds_grid_set to
// their checked (true) or unchecked implementations. The unchecked pair still never reads or
// writes outside the grid table or a grid's cells: a bad index or cell is ignored silently.
void DsGrid_SelectAccessors(bool checked);

// What the built-ins need from areas above them, installed at start-up; null members answer as
// an engine without them (shuffles leave the order alone, secure files are neither read nor
// written, maps give no JSON text, no buffer exists).
struct DsHooks {
    DsRandomBelow randomBelow;              // the engine's generator
    char* (*encodeMap)(int32_t map);        // a map's JSON text (memory manager); null: no text
    int32_t (*decodeToMap)(const char* json);  // a new map from JSON text; -1 when it is not JSON
    IBuffer* (*findBuffer)(int32_t index);  // null when the index names no buffer
};
void DsBuiltins_SetHooks(const DsHooks& hooks);

// ---- Direct entries for compiled code -------------------------------------------------------
// Cell (x, y) copied into result (released first); with checks on a bad index is reported and
// a cell outside the grid printed on the debug console, the result then undefined.
ScriptValue* F_DsGridGet_Direct(ScriptValue* result, int32_t grid, int32_t x, int32_t y);
void F_DsGridSet_Direct(int32_t grid, int32_t x, int32_t y, const ScriptValue* value);
// Under the "DsMutex"; a bad index raises the fatal "Data structure with index %d, does not
// exist". Whether the pair was added.
bool F_DsMapAdd_Direct(int32_t map, const ScriptValue* key, const ScriptValue* value);
// The popped slot (copy from it at once), a shared undefined value for an empty stack, null
// after the report of a bad index.
ScriptValue* F_DsStackPop_Direct(int32_t stack);
// values[0] is the stack index; values 1..count-1 are pushed in order.
void F_DsStackPush_Direct(int32_t count, ScriptValue** values);

// ---- Entries for other subsystems: the built-in run on these arguments ----------------------
bool DsMapBuiltin_AddReal(int32_t map, const char* key, double value);
bool DsMapBuiltin_AddInt(int32_t map, const char* key, int32_t value);  // stored as a number
bool DsMapBuiltin_AddInt64(int32_t map, const char* key, int64_t value);
bool DsMapBuiltin_AddString(int32_t map, const char* key, const char* value);
bool DsMapBuiltin_AddList(int32_t map, const char* key, int32_t list);
void DsMapBuiltin_Clear(int32_t map);
// ds_queue_dequeue into result; nothing for a negative index.
void DsQueue_Dequeue(int32_t queue, ScriptValue* result);
// ds_queue_size; 0 for a negative index.
int32_t DsQueue_Size(int32_t queue);
