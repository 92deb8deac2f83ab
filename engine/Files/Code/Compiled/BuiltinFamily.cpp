#include "engine/Files/Code/Compiled/BuiltinFamily.h"

#include "engine/Files/Code/Value/ScriptValue.h"

void Builtin_RegisterRows(const BuiltinRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) Builtin_Register(rows[i].name, rows[i].function, rows[i].argumentCount);
}

void Builtin_CallPadded(BuiltinFunction function, int32_t reads, ScriptValue* result, CInstance* self,
                        CInstance* other, int32_t argc, ScriptValue* args) {
    // Shallow copies: the cells stay the caller's, as the arguments themselves are.
    ScriptValue local[BUILTIN_MAX_READS];
    for (int32_t i = 0; i < reads; ++i) {
        if (i < argc) {
            local[i] = args[i];
        } else {
            ScriptValue_SetUndefined(&local[i]);
        }
    }
    function(result, self, other, argc, local);
}
