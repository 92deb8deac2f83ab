// The conversions of the math family: a value as a real, bool, string, int64 or pointer.
#pragma once

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_Real);
WL_BUILTIN(F_Bool);
WL_BUILTIN(F_String);
WL_BUILTIN(F_Int64);
WL_BUILTIN(F_Ptr);
