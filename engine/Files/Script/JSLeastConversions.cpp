// The least ToString and ToBoolean the object runtime needs until the conversions are built
// in full beside F_JS_ToNumber; they go when those arrive.
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSFunction.h"
#include "engine/Files/Script/JSObject.h"

namespace {

void NumberText(ScriptValue* result, double d) {
    if (std::isnan(d)) return ScriptValue_SetString(result, "NaN");
    if (std::isinf(d)) return ScriptValue_SetString(result, d > 0 ? "Infinity" : "-Infinity");
    if (d == 0) return ScriptValue_SetString(result, "0");
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text - 1, d);
    *r.ptr = '\0';
    ScriptValue_SetString(result, text);
}

}  // namespace

int F_JS_ToString(ScriptValue* result, ScriptValue* value) {
    ScriptValue_InitUnset(result);
    switch (value->Kind()) {
        case VALUE_REAL: NumberText(result, value->real); return 0;
        case VALUE_INT32: NumberText(result, value->i32); return 0;
        case VALUE_INT64: NumberText(result, static_cast<double>(value->i64)); return 0;
        case VALUE_STRING: ScriptValue_Copy(result, value); return 0;
        case VALUE_UNDEFINED: ScriptValue_SetString(result, "undefined"); return 0;
        case VALUE_NULL: ScriptValue_SetString(result, "null"); return 0;
        case VALUE_BOOL: ScriptValue_SetString(result, value->real != 0 ? "true" : "false"); return 0;
        case VALUE_OBJECT: {
            for (const char* name : {"toString", "valueOf"}) {
                ScriptValue method, primitive;
                ScriptValue_InitUnset(&primitive);
                if (JS_GetWithAccessor(value->obj, &method, name) == 2) return 2;
                const bool callable = JS_IsCallable(&method);
                const int32_t status = callable ? JS_Call(value->obj, &primitive, method.obj, 0, nullptr) : 1;
                ScriptValue_Free(&method);
                if (status == 2) {
                    ScriptValue_Free(&primitive);
                    return 2;
                }
                const uint32_t k = primitive.Kind();
                if (status == 0 && k != VALUE_OBJECT && k != VALUE_UNSET && k != VALUE_ARRAY) {
                    const int converted = F_JS_ToString(result, &primitive);
                    ScriptValue_Free(&primitive);
                    return converted;
                }
                ScriptValue_Free(&primitive);
            }
            return 1;
        }
        default: ScriptValue_SetString(result, "[[unknown]]"); return 0;
    }
}

bool JS_ToBoolean(ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return value->real != 0 && !std::isnan(value->real);
        case VALUE_INT32: return value->i32 != 0;
        case VALUE_INT64: return value->i64 != 0;
        case VALUE_STRING: return ScriptValue_GetText(value) && *ScriptValue_GetText(value);
        case VALUE_OBJECT: return true;
        default: return false;
    }
}
