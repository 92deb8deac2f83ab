// The math family: its registrar, and the math built-ins themselves (rounding and
// arithmetic, logarithms, trigonometry, aggregates, the comparison epsilon). The family also
// registers the type tests, conversions, arrays, random numbers, strings and geometry of the
// headers beside this one (MathBuiltins.def lists them all in order).
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

// Registers the family's names in their fixed order.
void InitMathFunctions();

// Single-precision constants the family computes with.
constexpr float MATH_PI_F = 3.1415927410125732f;
constexpr float MATH_TRIG_SNAP = 9.999999747378752e-6f;
constexpr float MATH_LENGTHDIR_SNAP = 9.999999747378752e-5f;

// Degrees to radians as the family converts them: in single precision, step by step.
float Math_DegreesToRadiansF(float degrees);

WL_BUILTIN(F_Abs);
WL_BUILTIN(F_Round);
WL_BUILTIN(F_Floor);
WL_BUILTIN(F_Ceil);
WL_BUILTIN(F_Sign);
WL_BUILTIN(F_Frac);
WL_BUILTIN(F_Sqrt);
WL_BUILTIN(F_Sqr);
WL_BUILTIN(F_Exp);
WL_BUILTIN(F_Ln);
WL_BUILTIN(F_Log2);
WL_BUILTIN(F_Log10);
WL_BUILTIN(F_Sin);
WL_BUILTIN(F_Cos);
WL_BUILTIN(F_Tan);
WL_BUILTIN(F_Arcsin);
WL_BUILTIN(F_Arccos);
WL_BUILTIN(F_Arctan);
WL_BUILTIN(F_Arctan2);
WL_BUILTIN(F_Dsin);
WL_BUILTIN(F_Dcos);
WL_BUILTIN(F_Dtan);
WL_BUILTIN(F_Darcsin);
WL_BUILTIN(F_Darccos);
WL_BUILTIN(F_Darctan);
WL_BUILTIN(F_Darctan2);
WL_BUILTIN(F_DegToRad);
WL_BUILTIN(F_RadToDeg);
WL_BUILTIN(F_Power);
WL_BUILTIN(F_Logn);
WL_BUILTIN(F_Min);
WL_BUILTIN(F_Max);
WL_BUILTIN(F_Mean);
WL_BUILTIN(F_Median);
WL_BUILTIN(F_Clamp);
WL_BUILTIN(F_Lerp);
WL_BUILTIN(F_MathSetEpsilon);
WL_BUILTIN(F_MathGetEpsilon);

// ---- Direct entries for compiled code -------------------------------------------------------
double F_Abs_Direct(double x);
double F_Sign_Direct(double x);
double F_DegToRad_Direct(double x);
double F_Cos_Direct(double x);
ScriptValue* F_Max_Direct(ScriptValue* result, int32_t count, ScriptValue** values);
ScriptValue* F_Min_Direct(ScriptValue* result, int32_t count, ScriptValue** values);
