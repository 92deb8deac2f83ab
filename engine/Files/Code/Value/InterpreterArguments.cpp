#include "engine/Files/Code/Value/InterpreterArguments.h"

int32_t g_InterpreterArgCount = 0;
ScriptValue* g_InterpreterArgs = nullptr;
