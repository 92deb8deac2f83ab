// The buffer built-ins (BufferBuiltins.def), registered at the "Buffers.." step.
#pragma once

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

void InitBufferFunctions();

WL_BUILTIN(F_BUFFER_Save_Async);
WL_BUILTIN(F_BUFFER_Load_Async);
WL_BUILTIN(F_BUFFER_Async_Group_Begin);
WL_BUILTIN(F_BUFFER_Async_Group_End);
WL_BUILTIN(F_BUFFER_Async_Group_Option);
