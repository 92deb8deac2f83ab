// Variable access by id. Ids 0 .. 9,999 are built-in variables, served by the built-in
// variable table; id 100,000 + n is slot n of an object (an instance, the global object, a
// locals object). Reads and writes on one object, on a target (all instances, an instance
// id, an object index), on the global object and along the scope chain; the global
// variable flags and the saving of globals with a game save.
#pragma once

#include <cstdint>

class ZQObjectBase;
struct ScriptString;
struct ScriptValue;

constexpr int32_t VARIABLE_BUILTIN_LAST = 9999;
constexpr int32_t VARIABLE_SLOT_BASE = 100000;

// Targets of variable access and with-loops; 100,000 and up is an instance id, 0 .. 99,999 an
// object index.
enum : int32_t {
    TARGET_SELF = -1,
    TARGET_OTHER = -2,
    TARGET_ALL = -3,
    TARGET_NOONE = -4,
    TARGET_GLOBAL = -5,
    TARGET_BUILTIN = -6,
    TARGET_LOCAL = -7,
    TARGET_INSTANCE_ID_BASE = 100000,
};

// Reads into result (preset unset). False when the object has no such variable, the getter
// refused, or an index lay outside the array (ArrayBoundsError is then pending).
bool Variable_Read(ZQObjectBase* object, int32_t id, int32_t arrayIndex, ScriptValue* result);
// Game variables are always taken (true); a built-in answers what its setter answers, false
// when it has none.
bool Variable_Write(ZQObjectBase* object, int32_t id, int32_t arrayIndex, const ScriptValue* value);

// Set by Variable_ReadTarget when the target names no usable instance.
extern bool g_VariableInstanceNotFound;
// Reads variable id of the first instance the target names.
bool Variable_ReadTarget(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* result);
// Writes every instance the target names; raises "Unable to find any instance for object
// index ..." when there is none.
bool Variable_WriteTarget(int32_t target, int32_t id, int32_t arrayIndex, const ScriptValue* value);
// Slot n of the first instance the target names; false, without an error, when none.
bool Variable_ReadSlotTarget(int32_t target, int32_t slot, int32_t arrayIndex, ScriptValue* result);
// Slot n of every instance the target names; false only for a target that names no
// instances at all (a negative one other than all).
bool Variable_WriteSlotTarget(int32_t target, int32_t slot, int32_t arrayIndex, const ScriptValue* value);

// Global variable id. An unset global named like a built-in function reads as a method that
// calls that built-in.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, ScriptValue* result);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const ScriptValue* value);

// The scope chain: the current scope object and its owners. The struct runtime and the
// interpreter, which would move the scope, do not exist here, so it is the global object.
void Variable_ScopeRead(int32_t id, int32_t arrayIndex, ScriptValue* result);
void Variable_ScopeWrite(int32_t id, int32_t arrayIndex, const ScriptValue* value);
bool Variable_ScopeDelete(int32_t id, int32_t arrayIndex);

// A byte per global slot: entry n belongs to id 100,000 + n.
struct GlobalVarFlagsTable {
    uint8_t* bytes;
    int32_t length;
};
extern GlobalVarFlagsTable GlobalVarFlags;
void GlobalVarFlags_Init();  // 10,000 zero bytes
uint8_t GlobalVarFlags_Get(int32_t id);  // 0 outside the table
void GlobalVarFlags_Free();

// The number of globals a save holds: the game's global variable count (0 without a global
// object). Names added at run time do not change it, so saves of one program agree
// (Globals_SaveState, engine/Files/Buffer/ValueState.h).
int32_t Globals_Count();

// Makes result a string value sharing the stored string (one more reference).
void Value_SetFromStoredString(ScriptValue* result, ScriptString* stored);

void CodeVariable_Finalise();
