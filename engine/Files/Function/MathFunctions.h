// The math family: type tests and conversions, rounding and arithmetic, logarithms,
// trigonometry, geometry, aggregates, the comparison epsilon and the array built-ins; its
// registrar also enters the string and random built-ins.
#pragma once

#include <cstdint>

struct ScriptValue;

// Registers the family's names in their fixed order.
void InitMathFunctions();

// Single-precision constants the family computes with.
constexpr float MATH_PI_F = 3.1415927410125732f;
constexpr float MATH_TRIG_SNAP = 9.999999747378752e-6f;
constexpr float MATH_LENGTHDIR_SNAP = 9.999999747378752e-5f;

// ---- Direct entries for compiled code -------------------------------------------------------
double F_Abs_Direct(double x);
double F_Sign_Direct(double x);
double F_DegToRad_Direct(double x);
double F_Cos_Direct(double x);
float F_LengthdirX_Direct(float length, float direction);
float F_LengthdirY_Direct(float length, float direction);
float F_PointDirection_Direct(float x1, float y1, float x2, float y2);
ScriptValue* F_Max_Direct(ScriptValue* result, int32_t count, ScriptValue** values);
ScriptValue* F_Min_Direct(ScriptValue* result, int32_t count, ScriptValue** values);
ScriptValue* F_ArrayGet_Direct(ScriptValue* result, ScriptValue* array, int32_t packedIndex);
void F_ArraySet_Direct(ScriptValue* array, int32_t packedIndex, const ScriptValue* value);
