#include "engine/Files/Function/MathFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/Random.h"
#include "engine/Files/Function/StringFunctions.h"
#include "engine/Files/Function/Utf8Text.h"
#include "engine/Platform/NumberConvert.h"

#define WL_BUILTIN(name) \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int32_t argc,       \
              [[maybe_unused]] ScriptValue* args)

namespace {

// ---- Shared pieces ----------------------------------------------------------------------------

void Real(ScriptValue* result, double d) {
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, d);
}

// The registered function of a built-in that reads `reads` arguments: a call that passes
// fewer gets the missing ones as undefined, so nothing is read past the caller's values.
template <BuiltinFunction F, int reads>
void Padded(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args) {
    if (argc >= reads) {
        F(result, self, other, argc, args);
        return;
    }
    ScriptValue local[reads];
    for (int32_t i = 0; i < reads; ++i) {
        if (i < argc) {
            local[i] = args[i];
        } else {
            ScriptValue_SetUndefined(&local[i]);
        }
    }
    F(result, self, other, argc, local);
}

// Single precision, snapped to 0 below the trigonometric threshold.
double Snapped(float f) { return std::fabs(f) < MATH_TRIG_SNAP ? 0.0 : static_cast<double>(f); }

float Narrow(double d) { return static_cast<float>(d); }

// ---- Array access -----------------------------------------------------------------------------
// The argument cells are the call's own copies, so an unowned array must not keep one of
// them as its owner once the access is over.

struct OwnerGuard {
    ScriptArray* array;
    ScriptValue* before;
    explicit OwnerGuard(const ScriptValue* v)
        : array(v->Kind() == VALUE_ARRAY ? v->arr : nullptr), before(array ? array->owner : nullptr) {}
    ~OwnerGuard() {
        if (array && !before) array->owner = nullptr;
    }
};

bool IsArray(const ScriptValue* v) { return v->Kind() == VALUE_ARRAY; }

// Copies the element into result; false (the bounds record filled) when it does not exist.
bool ReadElement(ScriptValue* result, ScriptValue* arrayValue, int32_t packed) {
    OwnerGuard guard(arrayValue);
    ArrayBoundsError.pending = false;
    ScriptValue_GetIndexed(result, arrayValue, packed);
    return !ArrayBoundsError.pending;
}

// Stores a copy of value; false (the bounds record filled) when there is no such cell.
bool WriteElement(ScriptValue* arrayValue, const ScriptValue* value, int32_t packed) {
    ArrayBoundsError.pending = false;
    ScriptArray_SetValue(arrayValue, value, packed);
    return !ArrayBoundsError.pending;
}

void RaiseBounds(const char* format) {
    Error_Raise(format, ArrayBoundsError.row, ArrayBoundsError.column, ArrayBoundsError.rowCount,
                ArrayBoundsError.rowLength);
}

// The packed index of [row, column], wrapping as 32-bit arithmetic does.
int32_t Pack(int32_t row, int32_t column) {
    return static_cast<int32_t>(static_cast<uint32_t>(row) * static_cast<uint32_t>(ARRAY_ROW_STRIDE) +
                                static_cast<uint32_t>(column));
}

// ---- Aggregates -------------------------------------------------------------------------------

// The argument whose number is the greatest (or least) by better; ties keep the earliest.
// value(i) is argument i, number(i) reads it as a real.
template <typename Value, typename Number, typename Better>
void Select(ScriptValue* result, int32_t count, Value value, Number number, Better better) {
    if (count <= 0) {
        Real(result, 0);
        return;
    }
    Builtin_CopyResult(result, value(0));
    double best = number(0);
    for (int32_t i = 1; i < count; ++i) {
        const double d = number(i);
        if (better(d, best)) {
            Builtin_CopyResult(result, value(i));
            best = d;
        }
    }
}

bool Greater(double a, double b) { return a > b; }
bool Less(double a, double b) { return a < b; }

}  // namespace

// ---- Direct entries ---------------------------------------------------------------------------

double F_Abs_Direct(double x) { return std::fabs(x); }

double F_Sign_Direct(double x) {
    if (x > 0) return 1;
    if (x == 0) return 0;
    return -1;  // NaN included
}

double F_DegToRad_Direct(double x) { return x * static_cast<double>(MATH_PI_F) / 180.0; }

double F_Cos_Direct(double x) {
    const double c = std::cos(x);
    return std::fabs(c) < static_cast<double>(MATH_TRIG_SNAP) ? 0.0 : c;
}

namespace {

// Snaps values just beyond an integer (away from zero) onto it.
float SnapLengthdir(float r) {
    const float i = std::trunc(r);
    const float f = r - i;
    return std::fabs(f) < MATH_LENGTHDIR_SNAP ? i : r;
}

float DegreesToRadiansF(float direction) {
    float angle = direction * MATH_PI_F;
    angle = angle / 180.0f;
    return angle;
}

}  // namespace

float F_LengthdirX_Direct(float length, float direction) {
    const float c = Narrow(std::cos(static_cast<double>(DegreesToRadiansF(direction))));
    return SnapLengthdir(c * length);
}

float F_LengthdirY_Direct(float length, float direction) {
    const float s = Narrow(std::sin(static_cast<double>(DegreesToRadiansF(direction))));
    return SnapLengthdir(-(s * length));
}

float F_PointDirection_Direct(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    float a = Narrow(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    a = a * 180.0f;
    a = a / MATH_PI_F;
    return a <= 0.0f ? -a : 360.0f - a;
}

ScriptValue* F_Max_Direct(ScriptValue* result, int32_t count, ScriptValue** values) {
    Select(
        result, count, [&](int32_t i) { return values[i]; }, [&](int32_t i) { return Arg_GetReal(values[i], 0); },
        Greater);
    return result;
}

ScriptValue* F_Min_Direct(ScriptValue* result, int32_t count, ScriptValue** values) {
    Select(
        result, count, [&](int32_t i) { return values[i]; }, [&](int32_t i) { return Arg_GetReal(values[i], 0); },
        Less);
    return result;
}

ScriptValue* F_ArrayGet_Direct(ScriptValue* result, ScriptValue* array, int32_t packedIndex) {
    if (!IsArray(array) || !array->arr) {
        ScriptValue_FreeAndReset(result);
        return result;
    }
    if (!ReadElement(result, array, packedIndex)) RaiseBounds("array_get :: Index [%d,%d] out of range [%d,%d]");
    return result;
}

void F_ArraySet_Direct(ScriptValue* array, int32_t packedIndex, const ScriptValue* value) {
    if (!IsArray(array)) {
        Error_Raise("array_set :: argument 0 is not an array");
        return;
    }
    if (!WriteElement(array, value, packedIndex)) {
        RaiseBounds("array_set :: variable Index [%d,%d] out of range [%d,%d]");
    }
}

namespace {

// ---- Type tests and conversions ---------------------------------------------------------------

template <uint32_t kind>
WL_BUILTIN(F_IsKind) {
    Real(result, args[0].kind == kind ? 1 : 0);
}

// Reads the argument quietly: a value that cannot be read counts as 0.
double ReadQuietly(ScriptValue* args) {
    const bool suppress = g_ErrorSuppress;
    const bool suppressed = g_ErrorSuppressed;
    g_ErrorSuppress = true;
    const double d = Arg_GetReal(args, 0);
    g_ErrorSuppress = suppress;
    g_ErrorSuppressed = suppressed;
    return d;
}

WL_BUILTIN(F_IsNan) { Real(result, std::isnan(ReadQuietly(args)) ? 1 : 0); }
WL_BUILTIN(F_IsInfinity) { Real(result, std::isinf(ReadQuietly(args)) ? 1 : 0); }

WL_BUILTIN(F_Typeof) { ScriptValue_SetString(result, ScriptValue_KindName(&args[0])); }

WL_BUILTIN(F_RealOf) {
    Real(result, args[0].Kind() == VALUE_REAL ? args[0].real : ScriptValue_AsReal(&args[0]));
}

WL_BUILTIN(F_BoolOf) {
    const bool b = ScriptValue_AsBool(&args[0]);
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, b);
}

WL_BUILTIN(F_StringOf) {
    char* text = ScriptValue_DupText(&args[0]);
    ScriptValue_SetString(result, text ? text : "");
    Code_Free(text);
}

WL_BUILTIN(F_Int64Of) {
    const int64_t i = ScriptValue_AsInt64(&args[0]);
    ScriptValue_Free(result);
    ScriptValue_SetInt64(result, i);
}

WL_BUILTIN(F_PtrOf) {
    const intptr_t p = ScriptValue_AsPtr(&args[0]);
    ScriptValue_Free(result);
    result->ptr = reinterpret_cast<void*>(p);
    result->flags = 0;
    result->kind = VALUE_PTR;
}

// ---- Rounding and arithmetic ------------------------------------------------------------------

template <double (*fn)(double)>
WL_BUILTIN(F_Unary) {
    Real(result, 0);
    result->real = fn(Arg_GetReal(args, 0));
}

double Round(double x) {
    const double r = Number_RoundHalfEven(x);
    // The result travels through a 64-bit integer: what has no such integer gives 0.
    if (!(r >= -0x1p63 && r < 0x1p63)) return 0;
    return r;
}
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Frac(double x) { return x - std::trunc(x); }
double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Log2(double x) { return std::log(x) / std::log(2.0); }
double Log10(double x) { return std::log10(x); }
double RadToDeg(double x) { return x * 180.0 / static_cast<double>(MATH_PI_F); }

WL_BUILTIN(F_Sqrt) {
    Real(result, 0);
    const double x = Arg_GetReal(args, 0);
    if (x >= 0) {
        result->real = std::sqrt(x);
    } else {
        Error_Report("Cannot apply sqrt to negative number.", false);
    }
}

WL_BUILTIN(F_Power) {
    Real(result, 0);
    const double base = Arg_GetReal(args, 0);
    result->real = std::pow(base, Arg_GetReal(args, 1));
}

WL_BUILTIN(F_Logn) {
    Real(result, 0);
    const double base = Arg_GetReal(args, 0);
    result->real = std::log(Arg_GetReal(args, 1)) / std::log(base);
}

// ---- Trigonometry -----------------------------------------------------------------------------

template <double (*fn)(double)>
WL_BUILTIN(F_Trig) {
    Real(result, 0);
    result->real = Snapped(Narrow(fn(static_cast<double>(Arg_GetFloat(args, 0)))));
}

template <double (*fn)(double)>
WL_BUILTIN(F_TrigDegrees) {
    Real(result, 0);
    const float angle = DegreesToRadiansF(Arg_GetFloat(args, 0));
    result->real = Snapped(Narrow(fn(static_cast<double>(angle))));
}

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }

float RadiansToDegreesF(float radians) {
    float degrees = radians * 180.0f;
    degrees = degrees / MATH_PI_F;
    return degrees;
}

template <bool isSine, bool degrees>
WL_BUILTIN(F_Arc) {
    Real(result, 0);
    const float x = Arg_GetFloat(args, 0);
    if (x < -1.0f || x > 1.0f) {
        Error_Report(isSine ? "Error in function arcsin()." : "Error in function arccos().", false);
        return;
    }
    float angle = Narrow(isSine ? std::asin(static_cast<double>(x)) : std::acos(static_cast<double>(x)));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

template <bool degrees>
WL_BUILTIN(F_Arctan) {
    Real(result, 0);
    float angle = Narrow(std::atan(static_cast<double>(Arg_GetFloat(args, 0))));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

template <bool degrees>
WL_BUILTIN(F_Arctan2) {
    Real(result, 0);
    const float y = Arg_GetFloat(args, 0);
    const float x = Arg_GetFloat(args, 1);
    float angle = Narrow(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

WL_BUILTIN(F_DegToRad) { Real(result, F_DegToRad_Direct(Arg_GetReal(args, 0))); }

// ---- Geometry ---------------------------------------------------------------------------------

float SquareRootF(float x) { return Narrow(std::sqrt(static_cast<double>(x))); }

WL_BUILTIN(F_PointDistance) {
    Real(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    const float dx = v[2] - v[0];
    const float dy = v[3] - v[1];
    result->real = SquareRootF(dx * dx + dy * dy);
}

WL_BUILTIN(F_PointDistance3d) {
    Real(result, 0);
    float v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetFloat(args, i);
    const float dx = v[3] - v[0];
    const float dy = v[4] - v[1];
    const float dz = v[5] - v[2];
    result->real = SquareRootF(dx * dx + dy * dy + dz * dz);
}

WL_BUILTIN(F_PointDirection) {
    Real(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    result->real = F_PointDirection_Direct(v[0], v[1], v[2], v[3]);
}

WL_BUILTIN(F_LengthdirX) {
    Real(result, 0);
    const float length = Arg_GetFloat(args, 0);
    result->real = F_LengthdirX_Direct(length, Arg_GetFloat(args, 1));
}

WL_BUILTIN(F_LengthdirY) {
    Real(result, 0);
    const float length = Arg_GetFloat(args, 0);
    result->real = F_LengthdirY_Direct(length, Arg_GetFloat(args, 1));
}

WL_BUILTIN(F_DotProduct) {
    Real(result, 0);
    double v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetReal(args, i);
    result->real = v[0] * v[2] + v[1] * v[3];
}

WL_BUILTIN(F_DotProduct3d) {
    Real(result, 0);
    double v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetReal(args, i);
    result->real = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
}

WL_BUILTIN(F_DotProductNormalised) {
    Real(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    const float dot = v[0] * v[2] + v[1] * v[3];
    const float lengths = SquareRootF(v[0] * v[0] + v[1] * v[1]) * SquareRootF(v[2] * v[2] + v[3] * v[3]);
    result->real = dot / lengths;
}

WL_BUILTIN(F_DotProduct3dNormalised) {
    Real(result, 0);
    float v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetFloat(args, i);
    const float dot = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
    const float lengths = SquareRootF(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) *
                          SquareRootF(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
    result->real = dot / lengths;
}

WL_BUILTIN(F_AngleDifference) {
    Real(result, 0);
    const float a = Arg_GetFloat(args, 0);
    const float b = Arg_GetFloat(args, 1);
    float d = a - b;
    d = Narrow(std::fmod(static_cast<double>(d), 360.0));
    d = d + 540.0f;
    d = Narrow(std::fmod(static_cast<double>(d), 360.0));
    result->real = d - 180.0f;
}

// ---- Aggregates and blends --------------------------------------------------------------------

WL_BUILTIN(F_Max) {
    Select(
        result, argc, [&](int32_t i) { return &args[i]; }, [&](int32_t i) { return Arg_GetReal(args, i); }, Greater);
}

WL_BUILTIN(F_Min) {
    Select(
        result, argc, [&](int32_t i) { return &args[i]; }, [&](int32_t i) { return Arg_GetReal(args, i); }, Less);
}

WL_BUILTIN(F_Mean) {
    Real(result, 0);
    if (argc <= 0) return;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    result->real = sum / argc;
}

WL_BUILTIN(F_Median) {
    Real(result, 0);
    if (argc <= 0) return;
    std::vector<double> values(static_cast<size_t>(argc));
    for (int32_t i = 0; i < argc; ++i) values[static_cast<size_t>(i)] = Arg_GetReal(args, i);
    // NaN has no place in an ordering; it sorts last so the comparison stays a strict order.
    std::sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    });
    result->real = values[static_cast<size_t>(argc / 2)];
}

WL_BUILTIN(F_Clamp) {
    Real(result, 0);
    double value = Arg_GetReal(args, 0);
    const double low = Arg_GetReal(args, 1);
    const double high = Arg_GetReal(args, 2);
    if (value < low) value = low;
    if (value > high) value = high;
    result->real = value;
}

WL_BUILTIN(F_Lerp) {
    Real(result, 0);
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    result->real = a + (b - a) * Arg_GetReal(args, 2);
}

// ---- Epsilon ----------------------------------------------------------------------------------

WL_BUILTIN(F_MathSetEpsilon) {
    const double e = Arg_GetReal(args, 0);
    if (e >= 0 && e < 1) g_CompareEpsilon = e == 0 ? 1e-11 : e;
}

WL_BUILTIN(F_MathGetEpsilon) { Real(result, g_CompareEpsilon); }

// ---- Arrays -----------------------------------------------------------------------------------

const ArrayRow* RowsOf(const ScriptValue* v, int32_t* rowCount) {
    *rowCount = 0;
    if (!IsArray(v) || !v->arr) return nullptr;
    *rowCount = v->arr->rowCount;
    return v->arr->rows;
}

WL_BUILTIN(F_ArrayLength1d) {
    int32_t rows;
    const ArrayRow* r = RowsOf(&args[0], &rows);
    Real(result, rows > 0 ? r[0].length : 0);
}

WL_BUILTIN(F_ArrayHeight2d) {
    int32_t rows;
    RowsOf(&args[0], &rows);
    Real(result, argc == 1 ? rows : 0);
}

WL_BUILTIN(F_ArrayLength2d) {
    int32_t rows;
    const ArrayRow* r = RowsOf(&args[0], &rows);
    const int32_t row = IsArray(&args[0]) ? Arg_GetInt32(args, 1) : -1;
    Real(result, row >= 0 && row < rows ? r[row].length : 0);
}

// The count and kind checks of the array built-ins: false when one of them raised.
bool CheckArray(ScriptValue* args, int32_t argc, int32_t expected, const char* countMessage,
                const char* kindMessage) {
    if (!IsArray(&args[0])) {
        Error_Raise("%s", kindMessage);
        return false;
    }
    if (argc != expected) {
        Error_Raise("%s", countMessage);
        return false;
    }
    return true;
}

WL_BUILTIN(F_ArrayGet) {
    if (!CheckArray(args, argc, 2, "array_get :: takes 2 arguments", "array_get :: argument 0 is not an array")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    if (!ReadElement(result, &args[0], index)) RaiseBounds("array_get :: Index [%d,%d] out of range [%d,%d]");
}

enum class SetResult { None, Stored, Old };

template <SetResult kind>
WL_BUILTIN(F_ArraySet) {
    if (!CheckArray(args, argc, 3, "array_set :: takes 3 arguments", "array_set :: argument 0 is not an array")) return;
    const int32_t index = Arg_GetInt32(args, 1);
    if (!WriteElement(&args[0], &args[2], index)) {
        RaiseBounds(kind == SetResult::Stored ? "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]"
                                              : "array_set :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    if (kind == SetResult::Stored) Builtin_CopyResult(result, &args[2]);
}

WL_BUILTIN(F_ArraySetPost) {
    const int32_t index = Arg_GetInt32(args, 1);
    if (!IsArray(&args[0])) {
        ScriptValue_GetIndexed(result, &args[0], index);  // raises the indexing error
        return;
    }
    if (!ReadElement(result, &args[0], index)) {
        RaiseBounds("array_set_post :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    WriteElement(&args[0], &args[2], index);
}

WL_BUILTIN(F_ArrayGet2D) {
    if (!CheckArray(args, argc, 3, "array_get_2D :: takes 3 arguments", "array_get_2D :: argument 0 is not an array"))
        return;
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    if (!ReadElement(result, &args[0], Pack(row, column)))
        RaiseBounds("array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

template <SetResult kind>
WL_BUILTIN(F_ArraySet2D) {
    if (!CheckArray(args, argc, 4, "array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array"))
        return;
    const int32_t row = Arg_GetInt32(args, 1);
    const int32_t column = Arg_GetInt32(args, 2);
    const int32_t packed = Pack(row, column);
    if (kind == SetResult::Old) {
        if (!ReadElement(result, &args[0], packed)) {
            RaiseBounds("array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]");
            return;
        }
    }
    if (!WriteElement(&args[0], &args[3], packed)) {
        RaiseBounds(kind == SetResult::Stored ? "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]"
                                              : "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]");
        return;
    }
    if (kind == SetResult::Stored) Builtin_CopyResult(result, &args[3]);
}

WL_BUILTIN(F_ArrayEquals) {
    if (argc != 2) {
        Error_Raise("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArray(&args[0])) {
        Error_Raise("array_equals :: argument 0 is not an array");
        return;
    }
    if (!IsArray(&args[1])) {
        Error_Raise("array_equals :: argument 1 is not an array");
        return;
    }
    int32_t rowsA, rowsB;
    const ArrayRow* a = RowsOf(&args[0], &rowsA);
    const ArrayRow* b = RowsOf(&args[1], &rowsB);
    bool equal = rowsA == rowsB;
    for (int32_t r = 0; equal && r < rowsA; ++r) {
        equal = a[r].length == b[r].length;
        for (int32_t c = 0; equal && c < a[r].length; ++c) {
            equal = ScriptValue_Compare(&a[r].values[c], &b[r].values[c], g_CompareEpsilon, false) == 0;
        }
    }
    ScriptValue_Free(result);
    ScriptValue_SetBool(result, equal);
}

WL_BUILTIN(F_ArrayCreate) {
    const int32_t size = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    ScriptValue_Free(result);
    result->flags = 0;
    result->i64 = 0;
    result->kind = VALUE_ARRAY;
    result->arr = ScriptArray_Create(result);
    if (size <= 0) return;
    if (argc > 1) {
        // The last element first: the row grows once.
        for (int32_t i = size - 1; i >= 0; --i) {
            if (!WriteElement(result, &args[1], i)) break;
        }
    } else {
        ScriptValue zero;
        ScriptValue_SetReal(&zero, 0);
        WriteElement(result, &zero, size - 1);
    }
}

WL_BUILTIN(F_ArrayCopy) {
    if (argc != 5) {
        Error_Raise("array_copy :: takes 5 arguments");
        return;
    }
    if (!IsArray(&args[0])) {
        Error_Raise("array_copy :: argument 0 is not an array");
        return;
    }
    if (!IsArray(&args[2])) {
        Error_Raise("array_copy :: argument 2 is not an array");
        return;
    }
    const int64_t destination = Arg_GetInt32(args, 1);
    const int64_t source = Arg_GetInt32(args, 3);
    int64_t length = Arg_GetInt32(args, 4);
    if (length <= 0) return;
    // No element lies at or beyond the source's last row's end of packed indexes: the copy
    // stops there instead of trying each missing index.
    int32_t rows;
    RowsOf(&args[2], &rows);
    const int64_t sourceEnd = static_cast<int64_t>(rows) * ARRAY_ROW_STRIDE;
    if (source + length > sourceEnd) length = sourceEnd - source;
    OwnerGuard sourceGuard(&args[2]);
    for (int64_t k = length - 1; k >= 0; --k) {
        const int64_t from = source + k;
        const int64_t to = destination + k;
        if (from < INT32_MIN || to < INT32_MIN || to > INT32_MAX) continue;
        ScriptValue element;
        ScriptValue_SetUndefined(&element);
        if (ReadElement(&element, &args[2], static_cast<int32_t>(from))) {
            WriteElement(&args[0], &element, static_cast<int32_t>(to));
        }
        ScriptValue_Free(&element);
    }
}

// ---- Random and choose (aggregates over any count) --------------------------------------------

}  // namespace

#define REG(name, fn, count, reads) Builtin_Register(name, Padded<fn, reads>, count)
#define REG_ANY(name, fn, count) Builtin_Register(name, fn, count)

void InitMathFunctions() {
    REG("is_bool", F_IsKind<VALUE_BOOL>, 1, 1);
    REG("is_real", F_IsKind<VALUE_REAL>, 1, 1);
    REG("is_string", F_IsKind<VALUE_STRING>, 1, 1);
    REG("is_array", F_IsKind<VALUE_ARRAY>, 1, 1);
    REG("is_undefined", F_IsKind<VALUE_UNDEFINED>, 1, 1);
    REG("is_int32", F_IsKind<VALUE_INT32>, 1, 1);
    REG("is_int64", F_IsKind<VALUE_INT64>, 1, 1);
    REG("is_ptr", F_IsKind<VALUE_PTR>, 1, 1);
    REG("is_vec3", F_IsKind<VALUE_VEC3>, 1, 1);
    REG("is_vec4", F_IsKind<VALUE_VEC4>, 1, 1);
    REG("is_matrix", F_IsKind<VALUE_VEC44>, 1, 1);
    REG("is_nan", F_IsNan, 1, 1);
    REG("is_infinity", F_IsInfinity, 1, 1);
    REG("typeof", F_Typeof, 1, 1);
    REG("array_length_1d", F_ArrayLength1d, 1, 1);
    REG("array_length_2d", F_ArrayLength2d, 2, 2);
    REG("array_height_2d", F_ArrayHeight2d, 1, 1);
    REG("array_get", F_ArrayGet, 2, 2);
    REG("array_set", F_ArraySet<SetResult::None>, 3, 3);
    REG("array_set_pre", F_ArraySet<SetResult::Stored>, 3, 3);
    REG("array_set_post", F_ArraySetPost, 3, 3);
    REG("array_get_2D", F_ArrayGet2D, 2, 3);
    REG("array_set_2D", F_ArraySet2D<SetResult::None>, 3, 4);
    REG("array_set_2D_pre", F_ArraySet2D<SetResult::Stored>, 3, 4);
    REG("array_set_2D_post", F_ArraySet2D<SetResult::Old>, 3, 4);
    REG("array_equals", F_ArrayEquals, 2, 2);
    REG_ANY("array_create", F_ArrayCreate, -1);
    REG("array_copy", F_ArrayCopy, 5, 5);
    REG("random", F_Random, 1, 1);
    REG("random_range", F_RandomRange, 2, 2);
    REG("irandom", F_IRandom, 1, 1);
    REG("irandom_range", F_IRandomRange, 2, 2);
    REG("random_use_old_version", F_RandomUseOldVersion, 1, 1);
    REG("random_set_seed", F_RandomSetSeed, 1, 1);
    REG_ANY("random_get_seed", F_RandomGetSeed, 0);
    REG_ANY("randomize", F_Randomize, 0);
    REG_ANY("randomise", F_Randomize, 0);
    REG("abs", F_Unary<F_Abs_Direct>, 1, 1);
    REG("round", F_Unary<Round>, 1, 1);
    REG("floor", F_Unary<Floor>, 1, 1);
    REG("ceil", F_Unary<Ceil>, 1, 1);
    REG("sign", F_Unary<F_Sign_Direct>, 1, 1);
    REG("frac", F_Unary<Frac>, 1, 1);
    REG("sqrt", F_Sqrt, 1, 1);
    REG("sqr", F_Unary<Sqr>, 1, 1);
    REG("exp", F_Unary<Exp>, 1, 1);
    REG("ln", F_Unary<Ln>, 1, 1);
    REG("log2", F_Unary<Log2>, 1, 1);
    REG("log10", F_Unary<Log10>, 1, 1);
    REG("sin", F_Trig<Sin>, 1, 1);
    REG("cos", F_Trig<Cos>, 1, 1);
    REG("tan", F_Trig<Tan>, 1, 1);
    REG("arcsin", (F_Arc<true, false>), 1, 1);
    REG("arccos", (F_Arc<false, false>), 1, 1);
    REG("arctan", F_Arctan<false>, 1, 1);
    REG("arctan2", F_Arctan2<false>, 2, 2);
    REG("dsin", F_TrigDegrees<Sin>, 1, 1);
    REG("dcos", F_TrigDegrees<Cos>, 1, 1);
    REG("dtan", F_TrigDegrees<Tan>, 1, 1);
    REG("darcsin", (F_Arc<true, true>), 1, 1);
    REG("darccos", (F_Arc<false, true>), 1, 1);
    REG("darctan", F_Arctan<true>, 1, 1);
    REG("darctan2", F_Arctan2<true>, 2, 2);
    REG("degtorad", F_DegToRad, 1, 1);
    REG("radtodeg", F_Unary<RadToDeg>, 1, 1);
    REG("power", F_Power, 2, 2);
    REG("logn", F_Logn, 2, 2);
    REG_ANY("min", F_Min, -1);
    REG_ANY("max", F_Max, -1);
    REG_ANY("min3", F_Min, 3);
    REG_ANY("max3", F_Max, 3);
    REG_ANY("mean", F_Mean, -1);
    REG_ANY("median", F_Median, -1);
    REG_ANY("choose", F_Choose, -1);
    REG("clamp", F_Clamp, 3, 3);
    REG("lerp", F_Lerp, 3, 3);
    REG("real", F_RealOf, 1, 1);
    REG("bool", F_BoolOf, 1, 1);
    REG("string", F_StringOf, 1, 1);
    REG("int64", F_Int64Of, 1, 1);
    REG("ptr", F_PtrOf, 1, 1);
    REG("string_format", F_StringFormat, 3, 3);
    REG("chr", F_Chr, 1, 1);
    REG("ansi_char", F_AnsiChar, 1, 1);
    REG("ord", F_Ord, 1, 1);
    REG("string_length", F_StringLength, 1, 1);
    REG("string_pos", F_StringPos, 2, 2);
    REG("string_copy", F_StringCopy, 3, 3);
    REG("string_char_at", F_StringCharAt, 2, 2);
    REG("string_ord_at", F_StringOrdAt, 2, 2);
    REG("string_byte_length", F_StringByteLength, 1, 1);
    REG("string_byte_at", F_StringByteAt, 2, 2);
    REG("string_set_byte_at", F_StringSetByteAt, 3, 3);
    REG("string_delete", F_StringDelete, 3, 3);
    REG("string_insert", F_StringInsert, 3, 3);
    REG("string_lower", F_StringLower, 1, 1);
    REG("string_upper", F_StringUpper, 1, 1);
    REG("string_repeat", F_StringRepeat, 2, 2);
    REG("string_letters", F_StringLetters, 1, 1);
    REG("string_digits", F_StringDigits, 1, 1);
    REG("string_lettersdigits", F_StringLettersDigits, 1, 1);
    REG("string_replace", F_StringReplace, 3, 3);
    REG("string_replace_all", F_StringReplaceAll, 3, 3);
    REG("string_count", F_StringCount, 2, 2);
    REG("string_hash_to_newline", F_StringHashToNewline, 1, 1);
    REG("point_distance", F_PointDistance, 4, 4);
    REG("point_direction", F_PointDirection, 4, 4);
    REG("lengthdir_x", F_LengthdirX, 2, 2);
    REG("lengthdir_y", F_LengthdirY, 2, 2);
    REG("point_distance_3d", F_PointDistance3d, 6, 6);
    REG("dot_product", F_DotProduct, 4, 4);
    REG("dot_product_normalised", F_DotProductNormalised, 4, 4);
    REG("dot_product_normalized", F_DotProductNormalised, 4, 4);
    REG("dot_product_3d", F_DotProduct3d, 6, 6);
    REG("dot_product_3d_normalised", F_DotProduct3dNormalised, 6, 6);
    REG("dot_product_3d_normalized", F_DotProduct3dNormalised, 6, 6);
    REG("math_set_epsilon", F_MathSetEpsilon, 1, 1);
    REG_ANY("math_get_epsilon", F_MathGetEpsilon, 0);
    REG("angle_difference", F_AngleDifference, 1, 2);
}
