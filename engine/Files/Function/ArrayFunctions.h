// The array built-ins of the math family: lengths, checked reads and writes by packed index
// (row * 32000 + column), comparison, creation and copying.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_ArrayLength1d);
WL_BUILTIN(F_ArrayLength2d);
WL_BUILTIN(F_ArrayHeight2d);
WL_BUILTIN(F_ArrayGet);
WL_BUILTIN(F_ArraySet);
WL_BUILTIN(F_ArraySetPre);
WL_BUILTIN(F_ArraySetPost);
WL_BUILTIN(F_ArrayGet2D);
WL_BUILTIN(F_ArraySet2D);
WL_BUILTIN(F_ArraySet2DPre);
WL_BUILTIN(F_ArraySet2DPost);
WL_BUILTIN(F_ArrayEquals);
WL_BUILTIN(F_ArrayCreate);
WL_BUILTIN(F_ArrayCopy);

// ---- Direct entries for compiled code -------------------------------------------------------
ScriptValue* F_ArrayGet_Direct(ScriptValue* result, ScriptValue* array, int32_t packedIndex);
void F_ArraySet_Direct(ScriptValue* array, int32_t packedIndex, const ScriptValue* value);
