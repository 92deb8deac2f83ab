// The type tests of the math family: is_* on a value's whole kind word, NaN and infinity
// tests that raise nothing, and typeof.
#pragma once

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_IsBool);
WL_BUILTIN(F_IsReal);
WL_BUILTIN(F_IsString);
WL_BUILTIN(F_IsArray);
WL_BUILTIN(F_IsUndefined);
WL_BUILTIN(F_IsInt32);
WL_BUILTIN(F_IsInt64);
WL_BUILTIN(F_IsPtr);
WL_BUILTIN(F_IsVec3);
WL_BUILTIN(F_IsVec4);
WL_BUILTIN(F_IsMatrix);
WL_BUILTIN(F_IsNan);
WL_BUILTIN(F_IsInfinity);
WL_BUILTIN(F_Typeof);
