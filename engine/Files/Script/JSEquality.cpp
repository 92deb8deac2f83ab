#include "engine/Files/Script/JSEquality.h"

#include <cstdint>
#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Script/JSConvert.h"
#include "engine/Files/Script/JSNumberText.h"

namespace {

using Conversion = int (*)(ScriptValue* result, ScriptValue* value);

const char* Text(const ScriptValue* v) { return v->str && v->str->text ? v->str->text : ""; }

int ToPrimitiveNoHint(ScriptValue* result, ScriptValue* value) {
    return F_JS_ToPrimitive(result, value, JS_HINT_NONE);
}

bool EqualsSameKind(const ScriptValue* x, const ScriptValue* y) {
    switch (x->Kind()) {
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_REAL:
        case VALUE_BOOL:
            return x->real == y->real;  // NaN equals nothing; +0 equals -0
        case VALUE_STRING:
            return std::strcmp(Text(x), Text(y)) == 0;
        case VALUE_OBJECT:
            return x->obj == y->obj;
        default:
            return false;  // the engine's own kinds, even two copies of one value
    }
}

// Compares again with one side converted; attempts > 1 retries a failed conversion, which runs
// a script valueOf or toString again.
int EqualsConverted(ScriptValue* result, ScriptValue* x, ScriptValue* y, bool convertLeft,
                    Conversion convert, const char* failure, int attempts = 1) {
    ScriptValue converted;
    ScriptValue_InitUnset(&converted);
    int status = convert(&converted, convertLeft ? x : y);
    for (int tried = 1; status == JS_CONVERT_FAILED && tried < attempts; ++tried) {
        ScriptValue_Free(&converted);
        ScriptValue_InitUnset(&converted);
        status = convert(&converted, convertLeft ? x : y);
    }
    if (status == JS_CONVERT_DONE) {
        status = convertLeft ? JS_Equals(result, &converted, y) : JS_Equals(result, x, &converted);
    } else if (status == JS_CONVERT_FAILED) {
        JS_ThrowTypeError(failure);
    }
    ScriptValue_Free(&converted);
    return status;
}

// Code-point order of two texts that differ and of which neither starts the other.
bool TextLess(const char* x, const char* y) {
    const size_t xLength = std::strlen(x), yLength = std::strlen(y);
    if (std::strncmp(x, y, yLength) == 0) return false;  // y starts x, equal texts included
    if (std::strncmp(x, y, xLength) == 0) return true;
    for (;;) {
        uint32_t a, b;
        const int aLength = JS_DecodeUtf8(x, &a), bLength = JS_DecodeUtf8(y, &b);
        if (aLength == 0 || bLength == 0) break;
        if (a != b) return a < b;
        x += aLength < 0 ? 1 : aLength;
        y += bLength < 0 ? 1 : bLength;
    }
    Error_Raise("I don't think we should get here...");
    return true;
}

}  // namespace

int JS_Equals(ScriptValue* result, ScriptValue* x, ScriptValue* y) {
    const uint32_t kx = x->Kind(), ky = y->Kind();
    bool equal = false;
    if (kx == ky) {
        equal = EqualsSameKind(x, y);
    } else if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) {
        equal = true;
    } else if (kx == VALUE_REAL && ky == VALUE_STRING) {
        return EqualsConverted(result, x, y, false, F_JS_ToNumber,
                               "Failed to convert right-hand-side of == to a number.");
    } else if ((kx == VALUE_STRING && ky == VALUE_REAL) || kx == VALUE_BOOL) {
        return EqualsConverted(result, x, y, true, F_JS_ToNumber,
                               "Failed to convert left-hand-side of == to a number.");
    } else if (ky == VALUE_BOOL) {
        return EqualsConverted(result, x, y, false, F_JS_ToNumber,
                               "Failed to convert right-hand-side of == to a number.");
    } else if ((kx == VALUE_STRING || kx == VALUE_REAL) && ky == VALUE_OBJECT) {
        return EqualsConverted(result, x, y, false, ToPrimitiveNoHint,
                               "Failed to convert right-hand-side of == to a primitive.");
    } else if (kx == VALUE_OBJECT && (ky == VALUE_STRING || ky == VALUE_REAL)) {
        return EqualsConverted(result, x, y, true, ToPrimitiveNoHint,
                               "Failed to convert left-hand-side of == to a primitive.", 2);
    }
    result->real = equal ? 1.0 : 0.0;
    return JS_CONVERT_DONE;
}

bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y) {
    if (JS_SameType(x->Kind(), y->Kind()) != 0) return false;
    switch (x->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return x->real == ScriptValue_AsReal(y);  // an int32, int64 or bool y converts
        case VALUE_STRING:
            return std::strcmp(Text(x), Text(y)) == 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_OBJECT:
            return x->obj == y->obj;
        default:
            return false;  // int32 and int64 included
    }
}

int JS_Compare(ScriptValue* result, ScriptValue* x, ScriptValue* y, bool leftFirst) {
    ScriptValue px, py;
    ScriptValue_InitUnset(&px);
    ScriptValue_InitUnset(&py);
    ScriptValue* first = leftFirst ? x : y;
    ScriptValue* second = leftFirst ? y : x;
    int status = F_JS_ToPrimitive(leftFirst ? &px : &py, first, JS_HINT_NUMBER);
    if (status == JS_CONVERT_DONE) status = F_JS_ToPrimitive(leftFirst ? &py : &px, second, JS_HINT_NUMBER);

    if (status == JS_CONVERT_FAILED) {
        JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
    } else if (status == JS_CONVERT_DONE) {
        if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
            ScriptValue_SetReal(result, TextLess(Text(&px), Text(&py)) ? 1.0 : 0.0);
        } else {
            ScriptValue nx, ny;
            ScriptValue_SetReal(&nx, 0.0);
            ScriptValue_SetReal(&ny, 0.0);
            F_JS_ToNumber(&nx, &px);
            F_JS_ToNumber(&ny, &py);
            // x < y also holds the edge rules: equal values (+0 and -0 too) are not less,
            // +Infinity is less than nothing and -Infinity than everything else.
            if (nx.real != nx.real || ny.real != ny.real) {
                ScriptValue_SetUndefined(result);
            } else {
                ScriptValue_SetReal(result, nx.real < ny.real ? 1.0 : 0.0);
            }
        }
    }
    ScriptValue_Free(&px);
    ScriptValue_Free(&py);
    return status;
}
