// The entry points compiled scripts and events call: built-ins, scripts and extension
// functions by index, call-stack clean-up, target reads that report their failure, and the
// call-stack built-in. Arguments come as an array of pointers to values.
#pragma once

#include <cstdint>

class CInstance;
struct CallstackRecord;
struct ScriptValue;

// Calls registry entry `index` with copies of the arguments. The result's old content is
// released first; the built-in being called is the running built-in for the call. An index
// that names no entry raises "Calling built-in function with unknown index %d" instead.
ScriptValue* Builtin_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                 int32_t index, ScriptValue** args);
// Calls script `scriptIndex` (the script table's index, not the call id); result starts as the
// number 0. An index outside the table raises "Calling script with unknown index %d".
ScriptValue* Script_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                int32_t scriptIndex, ScriptValue** args);
// Extension function id - 500,000. No extension kind can be called here yet, so the result
// is left as it is.
ScriptValue* Extension_CallByIndex(CInstance* self, CInstance* other, ScriptValue* result, int32_t argumentCount,
                                   int32_t id, ScriptValue** args);

// Unlinks record from the call stack (exception clean-up).
void CallstackRecord_Pop(CallstackRecord* record);

// Reads through Variable_ReadTarget; a failed read raises the error that explains it.
void Variable_GetOrReport(int32_t target, int32_t variable, int32_t arrayIndex, ScriptValue* result);

// debug_get_callstack: an array of the call stack, innermost first ("name:line" with the
// 1-based line, or the bare name of a record without a line), ended by the number 0.
void F_DebugGetCallstack(ScriptValue* result, CInstance* self, CInstance* other, int32_t argumentCount,
                         ScriptValue* args);
// Registers debug_get_callstack until the family that owns its position registers it.
void InitCallstackFunctions();

// The call-stack text of new error objects: always empty.
const char* VM_CallstackText();
