#include "engine/Files/Function/ConversionFunctions.h"

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/Utf8Text.h"

WL_BUILTIN(F_Real) {
    Builtin_SetReal(result, args[0].Kind() == VALUE_REAL ? args[0].real : ScriptValue_AsReal(&args[0]));
}

WL_BUILTIN(F_Bool) {
    const bool b = ScriptValue_AsBool(&args[0]);
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, b);
}

WL_BUILTIN(F_String) {
    char* text = ScriptValue_DupText(&args[0]);
    ScriptValue_SetString(result, text ? text : "");
    Code_Free(text);
}

WL_BUILTIN(F_Int64) {
    const int64_t i = ScriptValue_AsInt64(&args[0]);
    ScriptValue_Free(result);
    ScriptValue_SetInt64(result, i);
}

WL_BUILTIN(F_Ptr) {
    const intptr_t p = ScriptValue_AsPtr(&args[0]);
    ScriptValue_Free(result);
    result->ptr = reinterpret_cast<void*>(p);
    result->flags = 0;
    result->kind = VALUE_PTR;
}
