#include "engine/Files/Function/BuiltinResults.h"

#include <cstdarg>

#include "engine/Files/Code/Value/ScriptValue.h"

namespace {

// The result as a fresh array owned by it; null when memory ran out.
ScriptArray* NewArrayResult(ScriptValue* result) {
    ScriptValue_Free(result);
    result->flags = 0;
    result->i64 = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    return result->arr;
}

}  // namespace

void ScriptArray_FromReals(ScriptValue* result, int32_t count, ...) {
    if (!NewArrayResult(result)) return;
    va_list list;
    va_start(list, count);
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue element;
        ScriptValue_SetReal(&element, va_arg(list, double));
        ScriptArray_SetValue(result, &element, i);
    }
    va_end(list);
}

void ScriptArray_FromItems(ScriptValue* result, int32_t count, const ScriptArrayItem* items) {
    if (!NewArrayResult(result)) return;
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue element;
        if (items[i].text) {
            ScriptValue_MakeString(&element, items[i].text);
        } else {
            ScriptValue_SetReal(&element, items[i].value);
        }
        element.flags = 0;
        ScriptArray_SetValue(result, &element, i);
        ScriptValue_Free(&element);
    }
}

void Builtin_CopyResult(ScriptValue* result, const ScriptValue* value) {
    if (result == value) return;
    ScriptArray* array = value->Kind() == VALUE_ARRAY ? value->arr : nullptr;
    ScriptValue* owner = array ? array->owner : nullptr;
    ScriptValue copy;
    ScriptValue_Copy(&copy, value);  // taken before the release: value may live under result
    ScriptValue_Free(result);
    *result = copy;
    if (array && !owner) array->owner = nullptr;
}

void Builtin_SetBool(ScriptValue* result, bool value) { ScriptValue_SetReal(result, value ? 1.0 : 0.0); }

void Builtin_SetReal(ScriptValue* result, double value) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, value);
}
