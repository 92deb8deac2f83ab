// Reading values as C numbers, booleans, pointers and texts: text parsers, value conversions,
// the argument readers of built-ins, and the three-way comparison behind every relational
// and equality operator.
#pragma once

#include <cfloat>
#include <cstdint>

struct ScriptValue;

// ---- Text parsers ---------------------------------------------------------------------------
// C library rules (leading white space skipped, a prefix may be converted). True when at least
// one character was consumed; out receives the parser's result either way.
bool String_ParseBool(const char* text, bool* out);  // number > 0.5, or "true"/"false" in any case
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);  // base 10, saturating
bool String_ParseInt64(const char* text, int64_t* out);  // base 10, saturating

// Parse, set *failed when nothing was consumed, and then raise the conversion message when
// raise is set.
bool String_ToBoolChecked(const char* text, bool raise, bool* failed);
double String_ToRealChecked(const char* text, bool raise, bool* failed);
int64_t String_ToInt64Checked(const char* text, bool raise, bool* failed);

// ---- Value conversions ----------------------------------------------------------------------
// A kind that cannot be read raises its message and gives false or 0 (a string that fails to
// parse gives the parser's partial result).
bool ScriptValue_AsBool(const ScriptValue* v);
int32_t ScriptValue_AsInt32(const ScriptValue* v);
int64_t ScriptValue_AsInt64(const ScriptValue* v);
intptr_t ScriptValue_AsPtr(const ScriptValue* v);
double ScriptValue_AsReal(const ScriptValue* v);

// ---- Argument readers -----------------------------------------------------------------------
// Argument n of the running built-in. Messages quote the built-in's name and n + 1. After a
// (suppressed) error they give false, 0, -1 (pointer) or the empty text.
bool Arg_GetBool(ScriptValue* args, int32_t n);
double Arg_GetReal(ScriptValue* args, int32_t n);
float Arg_GetFloat(ScriptValue* args, int32_t n);
int32_t Arg_GetInt32(ScriptValue* args, int32_t n);
uint32_t Arg_GetUInt32(ScriptValue* args, int32_t n);
int64_t Arg_GetInt64(ScriptValue* args, int32_t n);
intptr_t Arg_GetPtr(ScriptValue* args, int32_t n);
// Never null. A text made for a non-string argument lives in the scratch arena until its reset.
const char* Arg_GetString(ScriptValue* args, int32_t n);

// ---- Interpreter stack entries --------------------------------------------------------------
// Fills v (nothing is released or referenced) from the interpreter's typed entry and returns
// the position after it. Types: 0 double, 1 float, 2 int32, 3 int64 (all made numbers), 4 bool
// as int32, 5 a whole value, 6 a ScriptString pointer, 9 undefined (occupies nothing). Any
// other type changes nothing and does not advance.
const uint8_t* ScriptValue_FromStackEntry(ScriptValue* v, const uint8_t* entry, int32_t type);

// ---- Comparison -----------------------------------------------------------------------------
// The epsilon that compiled comparisons pass.
extern double g_CompareEpsilon;

// Double to float as the hardware rounds, past the float range too (a plain cast of a finite
// double beyond it is undefined).
inline float Number_NarrowToFloat(double d) {
    const double magnitude = __builtin_fabs(d);
    if (magnitude <= static_cast<double>(FLT_MAX) || d != d) return static_cast<float>(d);
    // Halfway between FLT_MAX and the next power of two rounds to even, that is to infinity.
    const float big = magnitude >= 0x1.ffffffp127 ? __builtin_huge_valf() : FLT_MAX;
    return d < 0 ? -big : big;
}

// The sign of the difference d = a - b with the epsilon; infinities of the same sign (d is then
// NaN) are equal.
inline int Number_SignWithin(double d, double a, double b, double epsilon) {
    if (d != d && __builtin_isinf(a) && __builtin_isinf(b)) d = 0;
    if (epsilon >= __builtin_fabs(d)) return 0;
    return d >= 0 || d != d ? 1 : -1;
}

// The two number rules of ScriptValue_Compare, for callers that know the kinds: numbers (and
// bools) in double precision; a number against an int32 in single precision, where large
// integers that differ by one may compare equal.
inline int Number_Compare(double a, double b, double epsilon) { return Number_SignWithin(a - b, a, b, epsilon); }
inline int Number_CompareSingle(float a, float b, double epsilon) {
    const float d = a - b;
    return Number_SignWithin(d, a, b, epsilon);
}

// -1 when left orders before right, 0 when equal, 1 otherwise. raise is handed to the checked
// parsers when a string meets a number.
int ScriptValue_Compare(const ScriptValue* left, const ScriptValue* right, double epsilon, bool raise);
