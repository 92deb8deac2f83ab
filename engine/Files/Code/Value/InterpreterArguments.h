// The arguments of the call the bytecode interpreter is running: the interpreter points these
// at its frame's argument array while the call runs. Compiled scripts take theirs as
// parameters and never set them.
#pragma once

#include <cstdint>

struct ScriptValue;

constexpr int32_t INTERPRETER_MAX_ARGUMENTS = 16;

extern int32_t g_InterpreterArgCount;  // 0 outside an interpreted call
extern ScriptValue* g_InterpreterArgs;  // g_InterpreterArgCount values, or null
