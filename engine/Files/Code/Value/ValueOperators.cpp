#include "engine/Files/Code/Value/ValueOperators.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kConcatTag = "Files/Code/VM_Exec";
constexpr int kConcatLine = 11941;
// Longest text a string record can hold: its length is an int32.
constexpr uint64_t kMaxTextLength = INT32_MAX - 1;

bool IsNumberLike(uint32_t kind) {
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL;
}

const char* TextOf(const ScriptValue* v) { return v->Kind() == VALUE_STRING && v->str ? v->str->text : nullptr; }

// Integer arithmetic wraps around like the hardware: done unsigned, then narrowed back.
template <typename T>
using U = std::make_unsigned_t<T>;
template <typename T>
T WrapAdd(T a, T b) { return static_cast<T>(static_cast<U<T>>(a) + static_cast<U<T>>(b)); }
template <typename T>
T WrapSub(T a, T b) { return static_cast<T>(static_cast<U<T>>(a) - static_cast<U<T>>(b)); }
template <typename T>
T WrapMul(T a, T b) { return static_cast<T>(static_cast<U<T>>(a) * static_cast<U<T>>(b)); }
// The smallest integer divided by -1 overflows in C++; two's complement gives it back, with
// remainder 0. b is never 0 here.
template <typename T>
T WrapDiv(T a, T b) { return b == -1 ? WrapSub<T>(0, a) : a / b; }
template <typename T>
T WrapRem(T a, T b) { return b == -1 ? 0 : a % b; }

int32_t Low32(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))); }

// Kind changes in place keep the value's flags; a string's record is released first.
void BecomeNumber(ScriptValue* v, double d) {
    if (v->Kind() == VALUE_STRING) ScriptValue_Free(v);
    v->real = d;
    v->kind = VALUE_REAL;
}

void BecomeInt32(ScriptValue* v, int32_t i) {
    v->i64 = 0;
    v->i32 = i;
    v->kind = VALUE_INT32;
}

void BecomeInt64(ScriptValue* v, int64_t i) {
    v->i64 = i;
    v->kind = VALUE_INT64;
}

double RightAsNumber(const ScriptValue* right) {
    return right->Kind() == VALUE_REAL ? right->real : ScriptValue_AsReal(right);
}

// Integer division by an integer zero: an error, and the left operand stays as it was.
bool IntegerDivisorIsZero(int64_t divisor) {
    if (divisor != 0) return false;
    Error_Raise("Divide by zero");
    return true;
}

void TestModZero(double divisor) {
    if (divisor == 0.0) Error_Raise("unable to mod by 0");
}

void ReportTooLong(uint64_t length) {
    Error_Raise("Memory allocation failed: Attempting to allocate %llu bytes\n",
                static_cast<unsigned long long>(length + 1));
}

// left (a string) becomes its text followed by tail.
void ConcatInto(ScriptValue* left, const char* tail) {
    const char* head = TextOf(left);
    const uint64_t total = (head ? std::strlen(head) : 0) + (tail ? std::strlen(tail) : 0);
    if (total > kMaxTextLength) {
        ReportTooLong(total);
        return;
    }
    char* joined = String_Concat(head, tail);
    if (!joined && (head || tail)) return;  // the memory manager has reported it
    ScriptValue_SetString(left, joined);
    MemoryManager_Free(joined);
}

void ReportWithNumber(const char* op, const ScriptValue* left, double right) {
    ScriptValue r;
    ScriptValue_SetReal(&r, right);
    ScriptValue_ReportInvalidTypes(op, left, &r);
}

void ReportWithInt64(const char* op, const ScriptValue* left, int64_t right) {
    ScriptValue r;
    ScriptValue_SetInt64(&r, right);
    ScriptValue_ReportInvalidTypes(op, left, &r);
}

// Postfix step of +1 or -1.
void Step(ScriptValue* v, int32_t delta, const char* op) {
    switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            v->real += delta;
            break;
        case VALUE_STRING:
            BecomeNumber(v, ScriptValue_AsReal(v) + delta);
            break;
        case VALUE_INT32:
            BecomeInt32(v, WrapAdd<int32_t>(v->i32, delta));
            break;
        case VALUE_INT64:
            BecomeInt64(v, WrapAdd<int64_t>(v->i64, delta));
            break;
        default:
            ScriptValue_ReportInvalidTypes(op, v, v);
            break;
    }
}

}  // namespace

// ---- Reports and text -----------------------------------------------------------------------

void ScriptValue_ReportInvalidTypes(const char* op, const ScriptValue* left, const ScriptValue* right) {
    StringBuilder lhs;
    StringBuilder rhs;
    lhs.AppendValue(left);
    rhs.AppendValue(right);
    Error_Raise("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, lhs.Text(),
                static_cast<int>(left->Kind()), rhs.Text(), static_cast<int>(right->Kind()));
}

char* String_Concat(const char* a, const char* b) {
    if (!a && !b) return nullptr;
    const size_t la = a ? std::strlen(a) : 0;
    const size_t lb = b ? std::strlen(b) : 0;
    auto* joined = static_cast<char*>(MemoryManager_Alloc(la + lb + 1, kConcatTag, kConcatLine, false));
    if (!joined) return nullptr;
    if (la) std::memcpy(joined, a, la);
    if (lb) std::memcpy(joined + la, b, lb);
    joined[la + lb] = '\0';
    return joined;
}

void ScriptValue_StringRepeat(ScriptValue* left, const ScriptValue* right) {
    const int32_t count = ScriptValue_AsInt32(left);
    const char* text = TextOf(right);
    const uint64_t length = text ? std::strlen(text) : 0;
    const uint64_t total = count > 0 ? length * static_cast<uint64_t>(count) : 0;
    if (total == 0) {
        ScriptValue_SetString(left, "");
        return;
    }
    if (total > kMaxTextLength) {
        ReportTooLong(total);
        return;
    }
    // The final size is known, so the text is built in one block.
    auto* repeated = static_cast<char*>(Code_Alloc(total + 1));
    if (!repeated) return;
    for (int32_t i = 0; i < count; ++i) std::memcpy(repeated + i * length, text, length);
    repeated[total] = '\0';
    ScriptValue_SetString(left, repeated);
    Code_Free(repeated);
}

// ---- Compound assignments -------------------------------------------------------------------

ScriptValue* ScriptValue_AddAssignGeneral(ScriptValue* left, const ScriptValue* right) {
    const uint32_t rk = right->Kind();
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            left->real += RightAsNumber(right);
            break;
        case VALUE_STRING:
            if (rk == VALUE_STRING) {
                ConcatInto(left, TextOf(right));
            } else {
                Error_Raise("unable to add a number to string");
            }
            break;
        case VALUE_INT32:
            if (rk == VALUE_REAL) {
                BecomeNumber(left, left->i32 + right->real);
            } else {
                BecomeInt32(left, WrapAdd(left->i32, ScriptValue_AsInt32(right)));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_REAL) {
                BecomeNumber(left, static_cast<double>(left->i64) + right->real);
            } else {
                BecomeInt64(left, WrapAdd(left->i64, ScriptValue_AsInt64(right)));
            }
            break;
        default:
            ScriptValue_ReportInvalidTypes("+=", left, right);
            break;
    }
    return left;
}

ScriptValue* ScriptValue_SubAssignGeneral(ScriptValue* left, const ScriptValue* right) {
    const uint32_t rk = right->Kind();
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            left->real -= RightAsNumber(right);
            break;
        case VALUE_STRING: {
            const double a = ScriptValue_AsReal(left);
            BecomeNumber(left, a - RightAsNumber(right));
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_REAL) {
                BecomeNumber(left, left->i32 - right->real);
            } else {
                BecomeInt32(left, WrapSub(left->i32, ScriptValue_AsInt32(right)));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_REAL) {
                BecomeNumber(left, static_cast<double>(left->i64) - right->real);
            } else {
                BecomeInt64(left, WrapSub(left->i64, ScriptValue_AsInt64(right)));
            }
            break;
        default:
            ScriptValue_ReportInvalidTypes("-=", left, right);
            break;
    }
    return left;
}

ScriptValue* ScriptValue_MulAssignGeneral(ScriptValue* left, const ScriptValue* right) {
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();
    if (IsNumberLike(lk) && rk == VALUE_STRING) {
        ScriptValue_StringRepeat(left, right);
        return left;
    }
    switch (lk) {
        case VALUE_REAL:
        case VALUE_BOOL:
            left->real *= RightAsNumber(right);
            break;
        case VALUE_INT32:
            if (rk == VALUE_INT64) {
                BecomeInt64(left, WrapMul<int64_t>(left->i32, right->i64));
            } else if (rk == VALUE_INT32) {
                BecomeInt32(left, WrapMul(left->i32, right->i32));
            } else {
                BecomeNumber(left, left->i32 * RightAsNumber(right));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_INT64 || rk == VALUE_INT32) {
                BecomeInt64(left, WrapMul<int64_t>(left->i64, rk == VALUE_INT64 ? right->i64 : right->i32));
            } else {
                BecomeNumber(left, static_cast<double>(left->i64) * RightAsNumber(right));
            }
            break;
        default:
            ScriptValue_ReportInvalidTypes("*=", left, right);
            break;
    }
    return left;
}

ScriptValue* ScriptValue_DivAssignGeneral(ScriptValue* left, const ScriptValue* right) {
    const uint32_t rk = right->Kind();
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            if (rk == VALUE_PTR) {
                ScriptValue_ReportInvalidTypes("/=", left, right);
            } else {
                left->real /= RightAsNumber(right);
            }
            break;
        case VALUE_STRING: {
            const double a = ScriptValue_AsReal(left);
            BecomeNumber(left, a / RightAsNumber(right));
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_INT64) {
                if (!IntegerDivisorIsZero(right->i64)) BecomeInt64(left, WrapDiv<int64_t>(left->i32, right->i64));
            } else if (rk == VALUE_INT32) {
                if (!IntegerDivisorIsZero(right->i32)) BecomeInt32(left, WrapDiv(left->i32, right->i32));
            } else {
                BecomeNumber(left, left->i32 / RightAsNumber(right));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_PTR) {
                ScriptValue_ReportInvalidTypes("/=", left, right);
            } else if (rk == VALUE_INT64 || rk == VALUE_INT32) {
                const int64_t divisor = rk == VALUE_INT64 ? right->i64 : right->i32;
                if (!IntegerDivisorIsZero(divisor)) BecomeInt64(left, WrapDiv(left->i64, divisor));
            } else {
                BecomeNumber(left, static_cast<double>(left->i64) / RightAsNumber(right));
            }
            break;
        default:
            ScriptValue_ReportInvalidTypes("/=", left, right);
            break;
    }
    return left;
}

ScriptValue* ScriptValue_ModAssign(ScriptValue* left, const ScriptValue* right) {
    const uint32_t lk = left->Kind();
    const uint32_t rk = right->Kind();
    if (IsNumberLike(lk) && rk == VALUE_PTR) {
        ScriptValue_ReportInvalidTypes("%=", left, right);
        return left;
    }
    switch (lk) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            const double divisor = RightAsNumber(right);
            TestModZero(divisor);
            left->real = std::fmod(left->real, divisor);
            break;
        }
        case VALUE_STRING: {
            const double divisor = RightAsNumber(right);
            TestModZero(divisor);
            BecomeNumber(left, std::fmod(ScriptValue_AsReal(left), divisor));
            break;
        }
        case VALUE_INT32:
            if (rk == VALUE_INT64) {
                if (!IntegerDivisorIsZero(right->i64)) BecomeInt64(left, WrapRem<int64_t>(left->i32, right->i64));
            } else if (rk == VALUE_INT32) {
                if (!IntegerDivisorIsZero(right->i32)) BecomeInt32(left, WrapRem(left->i32, right->i32));
            } else {
                const double divisor = RightAsNumber(right);
                TestModZero(divisor);
                BecomeNumber(left, std::fmod(static_cast<double>(left->i32), divisor));
            }
            break;
        case VALUE_INT64:
            if (rk == VALUE_INT64 || rk == VALUE_INT32) {
                const int64_t divisor = rk == VALUE_INT64 ? right->i64 : right->i32;
                if (!IntegerDivisorIsZero(divisor)) BecomeInt64(left, WrapRem(left->i64, divisor));
            } else {
                const double divisor = RightAsNumber(right);
                TestModZero(divisor);
                BecomeNumber(left, std::fmod(static_cast<double>(left->i64), divisor));
            }
            break;
        default:
            ScriptValue_ReportInvalidTypes("%=", left, right);
            break;
    }
    return left;
}

ScriptValue* ScriptValue_AddAssignInt(ScriptValue* left, int32_t n) {
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: left->real += n; break;
        case VALUE_STRING: Error_Raise("unable to add a number to string"); break;
        case VALUE_INT32: BecomeInt32(left, WrapAdd(left->i32, n)); break;
        case VALUE_INT64: BecomeInt64(left, WrapAdd<int64_t>(left->i64, n)); break;
        default: ReportWithNumber("+=", left, n); break;
    }
    return left;
}

ScriptValue* ScriptValue_AddAssignReal(ScriptValue* left, double x) {
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: left->real += x; break;
        case VALUE_STRING: Error_Raise("unable to add a number to string"); break;
        case VALUE_INT32: BecomeNumber(left, left->i32 + x); break;
        case VALUE_INT64: BecomeNumber(left, static_cast<double>(left->i64) + x); break;
        default: ReportWithNumber("+=", left, x); break;
    }
    return left;
}

ScriptValue* ScriptValue_AddAssignInt64(ScriptValue* left, int64_t n) {
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: left->real += static_cast<double>(n); break;
        case VALUE_STRING: Error_Raise("unable to add a number to string"); break;
        case VALUE_INT32: BecomeInt32(left, WrapAdd(left->i32, Low32(n))); break;
        case VALUE_INT64: BecomeInt64(left, WrapAdd(left->i64, n)); break;
        default: ReportWithInt64("+=", left, n); break;
    }
    return left;
}

ScriptValue* ScriptValue_AddAssignText(ScriptValue* left, const char* text) {
    const uint32_t lk = left->Kind();
    if (lk == VALUE_STRING) {
        ConcatInto(left, text);
        return left;
    }
    ScriptValue right;
    ScriptValue_InitUnset(&right);
    ScriptValue_SetString(&right, text);
    if (IsNumberLike(lk)) {
        ScriptValue_AddAssign(left, &right);
    } else {
        ScriptValue_ReportInvalidTypes("+=", left, &right);
    }
    ScriptValue_Free(&right);
    return left;
}

ScriptValue* ScriptValue_OrAssignInt(ScriptValue* left, int32_t n) {
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            left->real = static_cast<double>(Number_TruncToInt64(left->real) | static_cast<int64_t>(n));
            break;
        case VALUE_INT32: BecomeInt32(left, left->i32 | n); break;
        case VALUE_INT64: BecomeInt64(left, left->i64 | static_cast<int64_t>(n)); break;
        default: ReportWithNumber("|=", left, n); break;
    }
    return left;
}

ScriptValue* ScriptValue_OrAssignInt64(ScriptValue* left, int64_t n) {
    switch (left->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            left->real = static_cast<double>(Number_TruncToInt64(left->real) | n);
            break;
        case VALUE_INT32: BecomeInt32(left, left->i32 | Low32(n)); break;
        case VALUE_INT64: BecomeInt64(left, left->i64 | n); break;
        default: ReportWithInt64("|=", left, n); break;
    }
    return left;
}

ScriptValue* ScriptValue_PostIncrement(ScriptValue* operand, ScriptValue* result) {
    ScriptValue_Assign(result, operand);
    Step(operand, 1, "++");
    return operand;
}

ScriptValue* ScriptValue_PostDecrement(ScriptValue* operand, ScriptValue* result) {
    ScriptValue_Assign(result, operand);
    Step(operand, -1, "--");
    return operand;
}

// ---- Binary operators -----------------------------------------------------------------------

namespace {

// The left operand goes into a temporary, the compound assignment runs on it, and the
// temporary is handed to the result (which may alias an operand).
template <typename Apply>
void FromCopy(ScriptValue* result, const ScriptValue* left, Apply apply) {
    ScriptValue temp;
    ScriptValue_Copy(&temp, left);
    apply(&temp);
    ScriptValue_Assign(result, &temp);
    ScriptValue_Free(&temp);
}

template <typename Apply>
void FromReal(ScriptValue* result, double left, Apply apply) {
    ScriptValue temp;
    ScriptValue_SetReal(&temp, left);
    FromCopy(result, &temp, apply);
}

template <typename Apply>
void FromInt64(ScriptValue* result, int64_t left, Apply apply) {
    ScriptValue temp;
    ScriptValue_SetInt64(&temp, left);
    FromCopy(result, &temp, apply);
}

ScriptValue RealValue(double d) {
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

ScriptValue Int64Value(int64_t i) {
    ScriptValue v;
    ScriptValue_SetInt64(&v, i);
    return v;
}

}  // namespace

void ScriptValue_Add(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    // The right operand may be the result itself; it is read before the result is written.
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_AddAssign(t, right); });
}
void ScriptValue_AddValueInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_AddAssignInt(t, right); });
}
void ScriptValue_AddValueReal(ScriptValue* result, const ScriptValue* left, double right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_AddAssignReal(t, right); });
}
void ScriptValue_AddValueFloat(ScriptValue* result, const ScriptValue* left, float right) {
    ScriptValue_AddValueReal(result, left, right);
}
void ScriptValue_AddValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_AddAssignInt64(t, right); });
}
void ScriptValue_AddIntValue(ScriptValue* result, int32_t left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_AddAssign(t, right); });
}
void ScriptValue_AddRealValue(ScriptValue* result, double left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_AddAssign(t, right); });
}
void ScriptValue_AddFloatValue(ScriptValue* result, float left, const ScriptValue* right) {
    ScriptValue_AddRealValue(result, left, right);
}
void ScriptValue_AddInt64Value(ScriptValue* result, int64_t left, const ScriptValue* right) {
    FromInt64(result, left, [right](ScriptValue* t) { ScriptValue_AddAssign(t, right); });
}

void ScriptValue_Sub(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_SubAssign(t, right); });
}
void ScriptValue_SubValueInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_SubAssign(t, &r); });
}
void ScriptValue_SubValueReal(ScriptValue* result, const ScriptValue* left, double right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_SubAssign(t, &r); });
}
void ScriptValue_SubValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right) {
    const ScriptValue r = Int64Value(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_SubAssign(t, &r); });
}
void ScriptValue_SubIntValue(ScriptValue* result, int32_t left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_SubAssign(t, right); });
}
void ScriptValue_SubRealValue(ScriptValue* result, double left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_SubAssign(t, right); });
}
void ScriptValue_SubInt64Value(ScriptValue* result, int64_t left, const ScriptValue* right) {
    FromInt64(result, left, [right](ScriptValue* t) { ScriptValue_SubAssign(t, right); });
}

void ScriptValue_Mul(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_MulAssign(t, right); });
}
void ScriptValue_MulValueInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_MulAssign(t, &r); });
}
void ScriptValue_MulValueReal(ScriptValue* result, const ScriptValue* left, double right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_MulAssign(t, &r); });
}
void ScriptValue_MulValueInt64(ScriptValue* result, const ScriptValue* left, int64_t right) {
    const ScriptValue r = Int64Value(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_MulAssign(t, &r); });
}
void ScriptValue_MulIntValue(ScriptValue* result, int32_t left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_MulAssign(t, right); });
}
void ScriptValue_MulRealValue(ScriptValue* result, double left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_MulAssign(t, right); });
}

void ScriptValue_Div(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_DivAssign(t, right); });
}
void ScriptValue_DivValueReal(ScriptValue* result, const ScriptValue* left, double right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_DivAssign(t, &r); });
}
void ScriptValue_DivRealValue(ScriptValue* result, double left, const ScriptValue* right) {
    FromReal(result, left, [right](ScriptValue* t) { ScriptValue_DivAssign(t, right); });
}

void ScriptValue_Mod(ScriptValue* result, const ScriptValue* left, const ScriptValue* right) {
    FromCopy(result, left, [right](ScriptValue* t) { ScriptValue_ModAssign(t, right); });
}
void ScriptValue_ModValueInt(ScriptValue* result, const ScriptValue* left, int32_t right) {
    const ScriptValue r = RealValue(right);
    FromCopy(result, left, [&r](ScriptValue* t) { ScriptValue_ModAssign(t, &r); });
}
