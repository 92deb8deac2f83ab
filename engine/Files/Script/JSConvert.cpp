#include "engine/Files/Script/JSConvert.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSNumberText.h"

namespace {

// The quiet NaN with every bit set but the sign bit.
double TextNaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The result is fresh, so it is written field by field with nothing to release.
void StoreNumber(ScriptValue* result, double d) {
    result->real = d;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

void StoreText(ScriptValue* result, const char* text) {
    result->str = ScriptString_Create(text);
    result->flags = 0;
    result->kind = VALUE_STRING;
}

const char* SkipWhiteSpace(const char* p) {
    uint32_t c;
    for (int n; (n = JS_DecodeUtf8(p, &c)) > 0 && JS_IsWhiteSpace(c);) p += n;
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// End of the decimal number at p (sign, digits, fraction, exponent), or p when there is none.
// Only this form reaches strtod, which would also take hexadecimal, "inf" and "nan".
const char* ScanDecimal(const char* p) {
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (IsDigit(*p)) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p, digits = true;
    }
    if (!digits) return start;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e)) ++e;
            p = e;
        }
    }
    return p;
}

// Double of a number-like kind (number, bool, int32, int64).
double NumericValue(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_INT32: return value->i32;
        case VALUE_INT64: return static_cast<double>(value->i64);
        default: return value->real;
    }
}

// sign x floor(|n|) of a finite, non-zero n, reduced modulo 2^32 into [0, 2^32).
double Modulo2To32(double n) {
    const double p = std::trunc(n);
    double m = std::fmod(p, 4294967296.0);  // exact for every double
    if (m < 0) m += 4294967296.0;
    return m + 0.0;  // -0 becomes +0
}

// Reads the member for [[DefaultValue]] into an owned copy; the status is that of a getter
// the object model runs for an accessor member (0 done, 2 an exception is pending). Until the
// object model resolves accessors, the member's cell is copied as it is.
int ReadMember(ZQObjectBase* object, ScriptValue* result, const char* name) {
    return JS_GetWithAccessor(object, result, name);
}

bool NumberFirst(const ZQObjectBase* object, int hint) {
    if (hint == JS_HINT_STRING) return false;
    if (hint == JS_HINT_NUMBER || hint == VALUE_INT32 || hint == VALUE_INT64) return true;
    return !(object->className && std::strcmp(object->className, "Date") == 0);
}

// Converts a primitive (or an object, through ToPrimitive with the hint) and hands the
// primitive to convert; the temporary is released after.
template <typename Convert>
int ConvertThroughPrimitive(ScriptValue* value, int hint, Convert convert) {
    ScriptValue primitive;
    ScriptValue_InitUnset(&primitive);
    const int status = F_JS_ToPrimitive(&primitive, value, hint);
    if (status == JS_CONVERT_DONE) convert(&primitive);
    ScriptValue_Free(&primitive);
    return status;
}

}  // namespace

double JS_TextToNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = SkipWhiteSpace(text);
    if (*p == '\0') return 0.0;

    double value = 0.0;
    const char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // Gathered in a double, so up to 13 digits are exact rather than 7.
        end = p + 2;
        if (JS_DigitValue(*end, 16) < 0) return TextNaN();
        for (int d; (d = JS_DigitValue(*end, 16)) >= 0; ++end) value = value * 16.0 + d;
    } else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0) {
        value = p[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        end = p + 9;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        value = HUGE_VAL;
        end = p + 8;
    } else {
        end = ScanDecimal(p);
        if (end == p) return TextNaN();
        if (*SkipWhiteSpace(end) != '\0') return TextNaN();
        // Correctly rounded like strtod, and faster; strtod still gives the infinities and
        // zeros of texts out of range.
        const char* digits = *p == '+' ? p + 1 : p;
        const auto parsed = std::from_chars(digits, end, value);
        if (parsed.ec != std::errc() || parsed.ptr != end) return std::strtod(p, nullptr);
        return value;
    }
    if (*SkipWhiteSpace(end) != '\0') return TextNaN();
    return value;
}

int F_JS_ToNumber(ScriptValue* result, ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
            StoreNumber(result, NumericValue(value));
            return JS_CONVERT_DONE;
        case VALUE_UNDEFINED:
            StoreNumber(result, TextNaN());
            return JS_CONVERT_DONE;
        case VALUE_NULL:
            StoreNumber(result, 0.0);
            return JS_CONVERT_DONE;
        case VALUE_STRING:
            StoreNumber(result, JS_TextToNumber(value->str ? value->str->text : nullptr));
            return JS_CONVERT_DONE;
        case VALUE_OBJECT:
            return ConvertThroughPrimitive(value, JS_HINT_NUMBER, [result](ScriptValue* primitive) {
                F_JS_ToNumber(result, primitive);
            });
        default:
            return JS_CONVERT_DONE;
    }
}

int F_JS_ToString(ScriptValue* result, ScriptValue* value) {
    ScriptValue_InitUnset(result);
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double d = NumericValue(value);
            char text[256];
            if (d == 0.0) {
                StoreText(result, "0");  // both zeros
            } else {
                JS_NumberToText(text, d, 0, sizeof text);
                StoreText(result, text);
            }
            return JS_CONVERT_DONE;
        }
        case VALUE_STRING:
            ScriptValue_Copy(result, value);
            result->flags = 0;
            return JS_CONVERT_DONE;
        case VALUE_UNDEFINED: StoreText(result, "undefined"); return JS_CONVERT_DONE;
        case VALUE_NULL: StoreText(result, "null"); return JS_CONVERT_DONE;
        case VALUE_BOOL: StoreText(result, value->real != 0.0 ? "true" : "false"); return JS_CONVERT_DONE;
        case VALUE_OBJECT:
            return ConvertThroughPrimitive(value, JS_HINT_STRING, [result](ScriptValue* primitive) {
                F_JS_ToString(result, primitive);
            });
        default:
            StoreText(result, "[[unknown]]");
            return JS_CONVERT_DONE;
    }
}

int F_JS_ToObject(ScriptValue* result, ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_OBJECT:
            ScriptValue_Copy(result, value);
            return JS_CONVERT_DONE;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            // Wrapped by the Number, String and Boolean constructors; until those exist a
            // primitive cannot be made an object.
            return JS_CONVERT_FAILED;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return JS_CONVERT_FAILED;
        default:
            Error_Raise("unhandled type (%d) for F_JS_ToObject", static_cast<int>(value->Kind()));
            return JS_CONVERT_FAILED;
    }
}

int JS_ToObjectNoWrap(ScriptValue* result, ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_OBJECT:
            ScriptValue_Copy(result, value);
            return JS_CONVERT_DONE;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return JS_CONVERT_FAILED;
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            g_DebugConsole->Output("should be converting this to a Boolean or Number but they don't exist yet\n");
            return JS_CONVERT_FAILED;
        case VALUE_STRING:
            g_DebugConsole->Output("should be converting this to a String but they don't exist yet\n");
            return JS_CONVERT_FAILED;
        default:
            Error_Raise("unhandled type for F_JS_ToObject");
            return JS_CONVERT_FAILED;
    }
}

int F_JS_ToPrimitive(ScriptValue* result, ScriptValue* value, int hint) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            ScriptValue_Assign(result, value);
            return JS_CONVERT_DONE;
        case VALUE_OBJECT:
            return JS_Object_DefaultValue(value->obj, result, hint);
        default:
            Error_Raise("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(value->Kind()));
            return JS_CONVERT_FAILED;
    }
}

int JS_Object_DefaultValue(ZQObjectBase* object, ScriptValue* result, int hint) {
    static const char* const kNumberOrder[] = {"valueOf", "toString"};
    static const char* const kStringOrder[] = {"toString", "valueOf"};
    const char* const* order = NumberFirst(object, hint) ? kNumberOrder : kStringOrder;
    for (int i = 0; i < 2; ++i) {
        ScriptValue member, returned;
        ScriptValue_InitUnset(&member);
        ScriptValue_SetUndefined(&returned);
        int status = ReadMember(object, &member, order[i]);
        // A member that is no function object is skipped; 1 from the call means it could not
        // run, which counts the same.
        bool called = false;
        if (status == JS_CONVERT_DONE && JS_IsCallable(&member)) {
            status = JS_CallIfFunction(object, &returned, &member, 0, nullptr);
            called = status == JS_CONVERT_DONE;
        }
        ScriptValue_Free(&member);
        const bool primitive = called && JS_IsPrimitive(&returned);
        if (primitive) ScriptValue_Assign(result, &returned);
        ScriptValue_Free(&returned);
        if (status == JS_CONVERT_PENDING) return status;
        if (primitive) return JS_CONVERT_DONE;
    }
    return JS_CONVERT_FAILED;
}

int F_JS_ToInt32(ScriptValue* result, ScriptValue* value) {
    const int status = JS_ToUint32(result, value);
    if (status == JS_CONVERT_DONE && result->real >= 2147483648.0) result->real -= 4294967296.0;
    return status;
}

int JS_ToUint32(ScriptValue* result, ScriptValue* value) {
    ScriptValue number;
    StoreNumber(&number, 0.0);
    const int status = F_JS_ToNumber(&number, value);
    if (status != JS_CONVERT_DONE) return status;
    const double n = number.real;
    StoreNumber(result, std::isfinite(n) && n != 0.0 ? Modulo2To32(n) : 0.0);
    return JS_CONVERT_DONE;
}

double JS_ToInteger(ScriptValue* value) {
    ScriptValue number;
    StoreNumber(&number, 0.0);
    F_JS_ToNumber(&number, value);
    const double n = number.real;
    if (std::isnan(n)) return 0.0;
    if (n == 0.0 || std::isinf(n)) return n;
    return std::trunc(n);
}

bool JS_ToBoolean(ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL: return !(value->real == 0.0 || std::isnan(value->real));
        case VALUE_INT32: return value->i32 != 0;
        case VALUE_INT64: return value->i64 != 0;
        case VALUE_STRING: return value->str && value->str->text && value->str->text[0] != '\0';
        case VALUE_BOOL: return value->real != 0.0;
        case VALUE_OBJECT: return true;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return false;
        default:
            Error_Raise("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value->Kind()));
            return false;
    }
}

bool JS_IsPrimitive(const ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_UNSET:
            return true;
        default:
            return false;
    }
}

int JS_SameType(uint32_t kindA, uint32_t kindB) {
    const auto numberLike = [](uint32_t k) {
        return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
    };
    return kindA == kindB || (numberLike(kindA) && numberLike(kindB)) ? 0 : 1;
}

namespace {

// Argument 0 through ToNumber: an absent one is undefined (NaN), a failed conversion leaves 0.
double FirstArgumentAsNumber(int32_t argc, ScriptValue* args) {
    ScriptValue number;
    StoreNumber(&number, argc > 0 ? 0.0 : TextNaN());
    if (argc > 0) F_JS_ToNumber(&number, &args[0]);
    return number.real;
}

}  // namespace

void JS_Global_isFinite(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const double n = FirstArgumentAsNumber(argc, args);
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, std::isfinite(n));
}

void JS_Global_isNaN(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    const double n = FirstArgumentAsNumber(argc, args);
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, std::isnan(n));
}
