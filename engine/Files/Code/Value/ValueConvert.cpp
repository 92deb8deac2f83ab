#include "engine/Files/Code/Value/ValueConvert.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/NumberConvert.h"

double g_CompareEpsilon = 0.00001;

namespace {

// Text of a string value; null when the value has no record or the record no text.
const char* TextOf(const ScriptValue* v) { return v->str ? v->str->text : nullptr; }

uint32_t Low32(int64_t i) { return static_cast<uint32_t>(static_cast<uint64_t>(i)); }

template <typename T>
int Order(T a, T b) {
    if (a < b) return -1;
    return a == b ? 0 : 1;
}

// ---- Argument messages ----------------------------------------------------------------------

const char* KindNameOf(ScriptValue* args, int32_t n) { return ScriptValue_KindName(&args[n]); }

bool IsNumericString(const ScriptValue* v) {
    const char* text = TextOf(v);
    return text && text[0] >= '0' && text[0] <= '9';
}

// Numeric strings and objects are read through the object runtime's ToNumber; an object it
// cannot convert reads as NaN, which the readers then report.
double ToNumber(ScriptValue* v) {
    ScriptValue number;
    ScriptValue_SetReal(&number, std::nan(""));
    F_JS_ToNumber(&number, v);
    const double d = number.Kind() == VALUE_REAL ? number.real : 0.0;
    ScriptValue_Free(&number);
    return d;
}

}  // namespace

// ---- Text parsers ---------------------------------------------------------------------------

bool String_ParseReal(const char* text, double* out) {
    if (!text) {
        *out = 0.0;
        return false;
    }
    char* end;
    *out = std::strtod(text, &end);
    return end != text;
}

bool String_ParseInt32(const char* text, int32_t* out) {
    if (!text) {
        *out = 0;
        return false;
    }
    char* end;
    // A 32-bit long saturates at the int32 limits; ours is wider, so clamp the same way.
    const long long parsed = std::strtoll(text, &end, 10);
    *out = parsed < INT32_MIN ? INT32_MIN : parsed > INT32_MAX ? INT32_MAX : static_cast<int32_t>(parsed);
    return end != text;
}

bool String_ParseInt64(const char* text, int64_t* out) {
    if (!text) {
        *out = 0;
        return false;
    }
    char* end;
    *out = std::strtoll(text, &end, 10);
    return end != text;
}

bool String_ParseBool(const char* text, bool* out) {
    double d;
    if (String_ParseReal(text, &d)) {
        *out = d > 0.5;
        return true;
    }
    *out = false;
    if (!text) return false;
    if (Text_CompareNoCase(text, "true") == 0) {
        *out = true;
        return true;
    }
    return Text_CompareNoCase(text, "false") == 0;
}

bool String_ToBoolChecked(const char* text, bool raise, bool* failed) {
    bool b;
    if (!String_ParseBool(text, &b)) {
        *failed = true;
        if (raise) Error_Raise("unable to convert string \"%s\" to bool", text ? text : "");
    }
    return b;
}

double String_ToRealChecked(const char* text, bool raise, bool* failed) {
    double d;
    if (!String_ParseReal(text, &d)) {
        *failed = true;
        if (raise) Error_Raise("unable to convert string \"%s\" to float", text ? text : "");
    }
    return d;
}

int64_t String_ToInt64Checked(const char* text, bool raise, bool* failed) {
    int64_t i;
    if (!String_ParseInt64(text, &i)) {
        *failed = true;
        if (raise) Error_Raise("unable to convert string \"%s\" to int64", text ? text : "");
    }
    return i;
}

// ---- Value conversions ----------------------------------------------------------------------

bool ScriptValue_AsBool(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return v->real > 0.5;
        case VALUE_STRING: {
            const char* text = TextOf(v);
            if (!text) return false;
            bool b;
            if (!String_ParseBool(text, &b)) Error_Raise("unable to convert string \"%s\" to bool", text);
            return b;
        }
        case VALUE_ARRAY: Error_Raise("bool argument is array"); return false;
        case VALUE_PTR: Error_Raise("bool argument is ptr"); return false;
        case VALUE_UNDEFINED: return false;
        case VALUE_INT32: return v->i32 > 0;
        case VALUE_INT64: return v->i64 > 0;
        case VALUE_UNSET: Error_Raise("bool argument is unset"); return false;
        default: Error_Raise("bool argument incorrect type %d", static_cast<int>(v->Kind())); return false;
    }
}

int32_t ScriptValue_AsInt32(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Number_TruncToInt32(v->real);
        case VALUE_STRING: {
            const char* text = TextOf(v);
            if (!text) return 0;
            int32_t i;
            if (!String_ParseInt32(text, &i)) Error_Raise("unable to convert string \"%s\" to integer", text);
            return i;
        }
        case VALUE_ARRAY: Error_Raise("I32 argument is array"); return 0;
        case VALUE_PTR: return static_cast<int32_t>(Low32(reinterpret_cast<intptr_t>(v->ptr)));
        case VALUE_UNDEFINED: Error_Raise("I32 argument is undefined"); return 0;
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<int32_t>(Low32(v->i64));
        case VALUE_UNSET: Error_Raise("I32 argument is unset"); return 0;
        default: Error_Raise("I32 argument incorrect type %d", static_cast<int>(v->Kind())); return 0;
    }
}

int64_t ScriptValue_AsInt64(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return Number_TruncToInt64(v->real);
        case VALUE_STRING: {
            const char* text = TextOf(v);
            if (!text) return 0;
            int64_t i;
            if (!String_ParseInt64(text, &i)) Error_Raise("unable to convert string \"%s\" to int64", text);
            return i;
        }
        case VALUE_ARRAY: Error_Raise("INT64 argument is array"); return 0;
        case VALUE_PTR: return reinterpret_cast<intptr_t>(v->ptr);
        case VALUE_UNDEFINED: Error_Raise("I64 argument is undefined"); return 0;
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return v->i64;
        case VALUE_UNSET: Error_Raise("I64 argument is unset"); return 0;
        default: Error_Raise("I64 argument incorrect type %d", static_cast<int>(v->Kind())); return 0;
    }
}

intptr_t ScriptValue_AsPtr(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return static_cast<intptr_t>(Number_TruncToInt64(v->real));
        case VALUE_STRING: {
            const char* text = TextOf(v);
            return text ? static_cast<intptr_t>(std::strtoull(text, nullptr, 16)) : 0;
        }
        case VALUE_ARRAY: Error_Raise("PTR argument is array"); return 0;
        case VALUE_PTR:
        case VALUE_OBJECT:
            return reinterpret_cast<intptr_t>(v->ptr);
        case VALUE_UNDEFINED: Error_Raise("PTR argument is undefined"); return 0;
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<intptr_t>(v->i64);
        case VALUE_UNSET: Error_Raise("PTR argument is unset"); return 0;
        default: Error_Raise("PTR argument incorrect type %d", static_cast<int>(v->Kind())); return 0;
    }
}

double ScriptValue_AsReal(const ScriptValue* v) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return v->real;
        case VALUE_STRING: {
            const char* text = TextOf(v);
            if (!text) return 0.0;
            double d;
            if (!String_ParseReal(text, &d)) Error_Raise("unable to convert string \"%s\" to number", text);
            return d;
        }
        case VALUE_ARRAY: Error_Raise("REAL argument is array"); return 0.0;
        case VALUE_PTR: return static_cast<double>(reinterpret_cast<intptr_t>(v->ptr));
        case VALUE_UNDEFINED: Error_Raise("REAL argument is undefined"); return 0.0;
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<double>(v->i64);
        case VALUE_UNSET: Error_Raise("REAL argument is unset"); return 0.0;
        default: Error_Raise("REAL argument incorrect type %d", static_cast<int>(v->Kind())); return 0.0;
    }
}

// ---- Argument readers -----------------------------------------------------------------------

bool Arg_GetBool(ScriptValue* args, int32_t n) {
    const ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_REAL: return v->real > 0.5;
        case VALUE_BOOL: return v->real != 0.0;
        case VALUE_INT32: return v->i32 > 0;
        case VALUE_INT64: return v->i64 > 0;
        case VALUE_UNDEFINED: return false;
        default:
            Error_Raise("%s argument %d incorrect type (%s) expecting a Number (ZQGB)", Builtin_RunningName(),
                        n + 1, KindNameOf(args, n));
            return false;
    }
}

namespace {

// The number readers share this: true with the double when the argument reads as a number.
bool ReadNumber(ScriptValue* args, int32_t n, double* out) {
    ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            *out = v->real;
            return true;
        case VALUE_INT32:
            *out = v->i32;
            return true;
        case VALUE_INT64:
            *out = static_cast<double>(v->i64);
            return true;
        case VALUE_STRING:
            if (!IsNumericString(v)) return false;
            *out = ToNumber(v);
            return true;
        case VALUE_OBJECT:
            *out = ToNumber(v);
            return true;
        default:
            return false;
    }
}

}  // namespace

double Arg_GetReal(ScriptValue* args, int32_t n) {
    double d;
    if (ReadNumber(args, n, &d)) return d;
    Error_Raise("%s argument %d incorrect type (%s) expecting a Number (ZQGR)", Builtin_RunningName(), n + 1,
                KindNameOf(args, n));
    return 0.0;
}

float Arg_GetFloat(ScriptValue* args, int32_t n) {
    double d;
    if (ReadNumber(args, n, &d)) return Number_NarrowToFloat(d);
    Error_Raise("%s argument %d incorrect type (%s) expecting a Number (ZQGF)", Builtin_RunningName(), n + 1,
                KindNameOf(args, n));
    return 0.0f;
}

int32_t Arg_GetInt32(ScriptValue* args, int32_t n) {
    ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<int32_t>(Low32(v->i64));
        default: break;
    }
    double d;
    if (!ReadNumber(args, n, &d)) {
        Error_Raise("%s argument %d incorrect type (%s) expecting a Number (ZQGI32)", Builtin_RunningName(), n + 1,
                    KindNameOf(args, n));
        return 0;
    }
    if (d != d) {
        if (v->Kind() == VALUE_STRING) {
            Error_Raise("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                        Builtin_RunningName(), n + 1, TextOf(v));
        } else if (v->Kind() == VALUE_OBJECT) {
            Error_Raise("%s argument %d unable to convert to integer, result is nan", Builtin_RunningName(), n + 1);
        }
    }
    // Through 64 bits, keeping the low word: 2^32 + 5 reads as 5, NaN as 0.
    return static_cast<int32_t>(Low32(Number_TruncToInt64(d)));
}

uint32_t Arg_GetUInt32(ScriptValue* args, int32_t n) {
    ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_INT32: return static_cast<uint32_t>(v->i32);
        case VALUE_INT64: return Low32(v->i64);
        default: break;
    }
    double d;
    if (!ReadNumber(args, n, &d)) {
        Error_Raise("%s argument %d incorrect type (%s) expecting a Number (ZQGU32)", Builtin_RunningName(), n + 1,
                    KindNameOf(args, n));
        return 0;
    }
    if (d < 0) return static_cast<uint32_t>(Number_TruncToInt32(d));
    return Low32(Number_TruncToInt64(d));
}

int64_t Arg_GetInt64(ScriptValue* args, int32_t n) {
    ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return v->i64;
        default: break;
    }
    double d;
    if (!ReadNumber(args, n, &d)) {
        Error_Raise("%s argument %d incorrect type (%s) expecting a Number", Builtin_RunningName(), n + 1,
                    KindNameOf(args, n));
        return 0;
    }
    return Number_TruncToInt64(d);
}

intptr_t Arg_GetPtr(ScriptValue* args, int32_t n) {
    const ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_REAL: return static_cast<intptr_t>(Number_TruncToInt64(v->real));
        case VALUE_PTR: return reinterpret_cast<intptr_t>(v->ptr);
        case VALUE_INT32: return v->i32;
        case VALUE_INT64: return static_cast<intptr_t>(v->i64);
        default:
            Error_Raise("%s argument %d incorrect type (%s) expecting a Number or Pointer", Builtin_RunningName(),
                        n + 1, KindNameOf(args, n));
            return -1;
    }
}

const char* Arg_GetString(ScriptValue* args, int32_t n) {
    const ScriptValue* v = &args[n];
    switch (v->Kind()) {
        case VALUE_STRING: {
            const char* text = TextOf(v);
            return text ? text : "";
        }
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_OBJECT: {
            char* base = nullptr;
            char* cursor = nullptr;
            int32_t capacity = 0;
            ScriptValue_AppendText(&cursor, &base, &capacity, v);
            const size_t length = base && cursor ? static_cast<size_t>(cursor - base) : 0;
            char* text = static_cast<char*>(ScratchArena_Alloc(length + 1));
            if (text) {
                if (length) std::memcpy(text, base, length);
                text[length] = '\0';
            }
            if (base) Code_Free(base);
            return text ? text : "";
        }
        default:
            Error_Raise("%s argument %d incorrect type (%s) expecting a String (ZQGS)", Builtin_RunningName(), n + 1,
                        KindNameOf(args, n));
            return "";
    }
}

// ---- Interpreter stack entries --------------------------------------------------------------

const uint8_t* ScriptValue_FromStackEntry(ScriptValue* v, const uint8_t* entry, int32_t type) {
    // Entries are packed at 4-byte steps, so 8-byte items are read by copying.
    switch (type) {
        case 0: {
            double d;
            std::memcpy(&d, entry, sizeof d);
            ScriptValue_SetReal(v, d);
            return entry + 8;
        }
        case 1: {
            float f;
            std::memcpy(&f, entry, sizeof f);
            ScriptValue_SetReal(v, f);
            return entry + 4;
        }
        case 2: {
            int32_t i;
            std::memcpy(&i, entry, sizeof i);
            ScriptValue_SetReal(v, i);
            return entry + 4;
        }
        case 3: {
            int64_t i;
            std::memcpy(&i, entry, sizeof i);
            ScriptValue_SetReal(v, static_cast<double>(i));
            return entry + 8;
        }
        case 4: {
            int32_t i;
            std::memcpy(&i, entry, sizeof i);
            v->real = i;
            v->flags = 0;
            v->kind = VALUE_BOOL;
            return entry + 4;
        }
        case 5:
            std::memcpy(static_cast<void*>(v), entry, sizeof *v);
            return entry + sizeof *v;
        case 6: {
            ScriptString* s;
            std::memcpy(&s, entry, sizeof s);
            v->i64 = 0;
            v->str = s;
            v->flags = 0;
            v->kind = VALUE_STRING;
            return entry + sizeof s;
        }
        case 9:
            ScriptValue_SetUndefined(v);
            return entry;
        default:
            return entry;
    }
}

// ---- Comparison -----------------------------------------------------------------------------

namespace {

// A number against a parsed string: exact, no epsilon.
int SignExact(double a, double b) {
    double d = a - b;
    if (d != d && std::isinf(a) && std::isinf(b)) d = 0;
    if (d == 0) return 0;
    return d >= 0 || d != d ? 1 : -1;
}

bool IsNumberOrBool(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_BOOL; }
bool IsInteger(uint32_t kind) { return kind == VALUE_INT32 || kind == VALUE_INT64; }

int64_t IntegerOf(const ScriptValue* v) { return v->Kind() == VALUE_INT32 ? v->i32 : v->i64; }

// An integer kind against a string: the string as int64, narrowed to 32 bits for an int32.
int CompareIntegerText(const ScriptValue* integer, const char* text, bool integerIsLeft, bool raise) {
    bool failed = false;
    int64_t parsed = String_ToInt64Checked(text, raise, &failed);
    if (failed) return 1;
    if (integer->Kind() == VALUE_INT32) parsed = static_cast<int32_t>(Low32(parsed));
    const int64_t i = IntegerOf(integer);
    return integerIsLeft ? Order(i, parsed) : Order(parsed, i);
}

}  // namespace

namespace {

// Every pair of kinds but the number pairs ScriptValue_Compare answers itself. Kept out of line,
// so that comparing numbers, by far the most common, pays for none of it.
[[gnu::noinline]] int CompareOtherKinds(const ScriptValue* left, const ScriptValue* right, bool raise) {
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();

    if (IsNumberOrBool(lk) && rk == VALUE_INT64) return Order(Number_TruncToInt64(left->real), right->i64);
    if (lk == VALUE_INT64 && IsNumberOrBool(rk)) return Order(left->i64, Number_TruncToInt64(right->real));
    if ((lk == VALUE_INT64 && IsInteger(rk)) || (IsInteger(lk) && rk == VALUE_INT64)) {
        return Order(IntegerOf(left), IntegerOf(right));
    }
    if (lk == VALUE_BOOL && rk == VALUE_INT32) return Order(Number_TruncToInt32(left->real), right->i32);
    if (lk == VALUE_INT32 && rk == VALUE_BOOL) return Order(left->i32, Number_TruncToInt32(right->real));
    if (lk == VALUE_INT32 && rk == VALUE_INT32) return Order(left->i32, right->i32);

    if (lk == VALUE_REAL && rk == VALUE_STRING) {
        bool failed = false;
        const double b = String_ToRealChecked(TextOf(right), raise, &failed);
        return failed ? 1 : SignExact(left->real, b);
    }
    if (lk == VALUE_STRING && rk == VALUE_REAL) {
        bool failed = false;
        const double a = String_ToRealChecked(TextOf(left), raise, &failed);
        return failed ? 1 : SignExact(a, right->real);
    }

    if (IsInteger(lk) && rk == VALUE_STRING) return CompareIntegerText(left, TextOf(right), true, raise);
    if (lk == VALUE_STRING && IsInteger(rk)) return CompareIntegerText(right, TextOf(left), false, raise);

    if (lk == VALUE_BOOL && rk == VALUE_STRING) {
        bool failed = false;
        const int64_t b = String_ToBoolChecked(TextOf(right), raise, &failed) ? 1 : 0;
        return failed ? 1 : Order(Number_TruncToInt64(left->real), b);
    }
    if (lk == VALUE_STRING && rk == VALUE_BOOL) {
        bool failed = false;
        const int64_t a = String_ToBoolChecked(TextOf(left), raise, &failed) ? 1 : 0;
        return failed ? 1 : Order(a, Number_TruncToInt64(right->real));
    }

    if (lk == VALUE_STRING && rk == VALUE_STRING) {
        const char* a = TextOf(left);
        const char* b = TextOf(right);
        if (a && b) {
            const int c = std::strcmp(a, b);  // compares as unsigned bytes
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        const char* present = a ? a : b;
        return !present || present[0] == '\0' ? 0 : 1;
    }

    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    if (lk == VALUE_ARRAY && rk == VALUE_ARRAY) return left->arr && left->arr == right->arr ? 0 : 1;
    if (lk == VALUE_PTR && rk == VALUE_PTR) {
        const auto a = reinterpret_cast<uintptr_t>(left->ptr);
        const auto b = reinterpret_cast<uintptr_t>(right->ptr);
        if (a == b) return 0;
        return a < b ? 1 : -1;  // the lower address orders after; callers rely on this order
    }
    return lk == VALUE_REAL ? -1 : 1;
}

}  // namespace

int ScriptValue_Compare(const ScriptValue* left, const ScriptValue* right, double epsilon, bool raise) {
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();

    if (IsNumberOrBool(lk) && IsNumberOrBool(rk)) return Number_Compare(left->real, right->real, epsilon);

    if ((lk == VALUE_REAL && rk == VALUE_INT32) || (lk == VALUE_INT32 && rk == VALUE_REAL)) {
        const float a = lk == VALUE_REAL ? Number_NarrowToFloat(left->real) : static_cast<float>(left->i32);
        const float b = rk == VALUE_REAL ? Number_NarrowToFloat(right->real) : static_cast<float>(right->i32);
        return Number_CompareSingle(a, b, epsilon);
    }
    return CompareOtherKinds(left, right, raise);
}
