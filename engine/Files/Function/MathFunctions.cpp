#include "engine/Files/Function/MathFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Platform/NumberConvert.h"

namespace {

float Narrow(double d) { return static_cast<float>(d); }

// Single precision, snapped to 0 below the trigonometric threshold.
double Snapped(float f) { return std::fabs(f) < MATH_TRIG_SNAP ? 0.0 : static_cast<double>(f); }

float RadiansToDegreesF(float radians) {
    float degrees = radians * 180.0f;
    degrees = degrees / MATH_PI_F;
    return degrees;
}

// The argument whose number is the greatest (or least) by better; ties keep the earliest.
// value(i) is argument i, number(i) reads it as a real.
template <typename Value, typename Number, typename Better>
void Select(ScriptValue* result, int32_t count, Value value, Number number, Better better) {
    if (count <= 0) {
        Builtin_SetReal(result, 0);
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

float Math_DegreesToRadiansF(float degrees) {
    float angle = degrees * MATH_PI_F;
    angle = angle / 180.0f;
    return angle;
}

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

// ---- Rounding and arithmetic ------------------------------------------------------------------

namespace {

void Unary(ScriptValue* result, ScriptValue* args, double (*fn)(double)) {
    Builtin_SetReal(result, 0);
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

}  // namespace

WL_BUILTIN(F_Abs) { Unary(result, args, F_Abs_Direct); }
WL_BUILTIN(F_Round) { Unary(result, args, Round); }
WL_BUILTIN(F_Floor) { Unary(result, args, Floor); }
WL_BUILTIN(F_Ceil) { Unary(result, args, Ceil); }
WL_BUILTIN(F_Sign) { Unary(result, args, F_Sign_Direct); }
WL_BUILTIN(F_Frac) { Unary(result, args, Frac); }
WL_BUILTIN(F_Sqr) { Unary(result, args, Sqr); }
WL_BUILTIN(F_Exp) { Unary(result, args, Exp); }
WL_BUILTIN(F_Ln) { Unary(result, args, Ln); }
WL_BUILTIN(F_Log2) { Unary(result, args, Log2); }
WL_BUILTIN(F_Log10) { Unary(result, args, Log10); }
WL_BUILTIN(F_RadToDeg) { Unary(result, args, RadToDeg); }

WL_BUILTIN(F_Sqrt) {
    Builtin_SetReal(result, 0);
    const double x = Arg_GetReal(args, 0);
    if (x >= 0) {
        result->real = std::sqrt(x);
    } else {
        Error_Report("Cannot apply sqrt to negative number.", false);
    }
}

WL_BUILTIN(F_Power) {
    Builtin_SetReal(result, 0);
    const double base = Arg_GetReal(args, 0);
    result->real = std::pow(base, Arg_GetReal(args, 1));
}

WL_BUILTIN(F_Logn) {
    Builtin_SetReal(result, 0);
    const double base = Arg_GetReal(args, 0);
    result->real = std::log(Arg_GetReal(args, 1)) / std::log(base);
}

// ---- Trigonometry -----------------------------------------------------------------------------

namespace {

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }

void Trig(ScriptValue* result, ScriptValue* args, double (*fn)(double)) {
    Builtin_SetReal(result, 0);
    result->real = Snapped(Narrow(fn(static_cast<double>(Arg_GetFloat(args, 0)))));
}

void TrigDegrees(ScriptValue* result, ScriptValue* args, double (*fn)(double)) {
    Builtin_SetReal(result, 0);
    const float angle = Math_DegreesToRadiansF(Arg_GetFloat(args, 0));
    result->real = Snapped(Narrow(fn(static_cast<double>(angle))));
}

void Arc(ScriptValue* result, ScriptValue* args, bool isSine, bool degrees) {
    Builtin_SetReal(result, 0);
    const float x = Arg_GetFloat(args, 0);
    if (x < -1.0f || x > 1.0f) {
        Error_Report(isSine ? "Error in function arcsin()." : "Error in function arccos().", false);
        return;
    }
    float angle = Narrow(isSine ? std::asin(static_cast<double>(x)) : std::acos(static_cast<double>(x)));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

void Arctan(ScriptValue* result, ScriptValue* args, bool degrees) {
    Builtin_SetReal(result, 0);
    float angle = Narrow(std::atan(static_cast<double>(Arg_GetFloat(args, 0))));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

void Arctan2(ScriptValue* result, ScriptValue* args, bool degrees) {
    Builtin_SetReal(result, 0);
    const float y = Arg_GetFloat(args, 0);
    const float x = Arg_GetFloat(args, 1);
    float angle = Narrow(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (degrees) angle = RadiansToDegreesF(angle);
    result->real = Snapped(angle);
}

}  // namespace

WL_BUILTIN(F_Sin) { Trig(result, args, Sin); }
WL_BUILTIN(F_Cos) { Trig(result, args, Cos); }
WL_BUILTIN(F_Tan) { Trig(result, args, Tan); }
WL_BUILTIN(F_Arcsin) { Arc(result, args, true, false); }
WL_BUILTIN(F_Arccos) { Arc(result, args, false, false); }
WL_BUILTIN(F_Arctan) { Arctan(result, args, false); }
WL_BUILTIN(F_Arctan2) { Arctan2(result, args, false); }
WL_BUILTIN(F_Dsin) { TrigDegrees(result, args, Sin); }
WL_BUILTIN(F_Dcos) { TrigDegrees(result, args, Cos); }
WL_BUILTIN(F_Dtan) { TrigDegrees(result, args, Tan); }
WL_BUILTIN(F_Darcsin) { Arc(result, args, true, true); }
WL_BUILTIN(F_Darccos) { Arc(result, args, false, true); }
WL_BUILTIN(F_Darctan) { Arctan(result, args, true); }
WL_BUILTIN(F_Darctan2) { Arctan2(result, args, true); }

WL_BUILTIN(F_DegToRad) { Builtin_SetReal(result, F_DegToRad_Direct(Arg_GetReal(args, 0))); }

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
    Builtin_SetReal(result, 0);
    if (argc <= 0) return;
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    result->real = sum / argc;
}

WL_BUILTIN(F_Median) {
    Builtin_SetReal(result, 0);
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
    Builtin_SetReal(result, 0);
    double value = Arg_GetReal(args, 0);
    const double low = Arg_GetReal(args, 1);
    const double high = Arg_GetReal(args, 2);
    if (value < low) value = low;
    if (value > high) value = high;
    result->real = value;
}

WL_BUILTIN(F_Lerp) {
    Builtin_SetReal(result, 0);
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    result->real = a + (b - a) * Arg_GetReal(args, 2);
}

// ---- Epsilon ----------------------------------------------------------------------------------

WL_BUILTIN(F_MathSetEpsilon) {
    const double e = Arg_GetReal(args, 0);
    if (e >= 0 && e < 1) g_CompareEpsilon = e == 0 ? 1e-11 : e;
}

WL_BUILTIN(F_MathGetEpsilon) { Builtin_SetReal(result, g_CompareEpsilon); }
