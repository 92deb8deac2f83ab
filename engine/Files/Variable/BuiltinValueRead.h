// How built-in variable setters read the value assigned: as a number, then narrowed to the
// field's type. Shared by the variable families of this folder.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Platform/NumberConvert.h"

// A number is used as it is; any other kind goes through the value conversion (which raises
// its own errors).
inline double BuiltinVar_ReadNumber(const ScriptValue* value) {
    return value->Kind() == VALUE_REAL ? value->real : ScriptValue_AsReal(value);
}

// Nearest integer, halves to even; NaN and numbers outside int32 give 0.
inline int32_t BuiltinVar_NearestInt(double d) {
    const double r = Number_RoundHalfEven(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
    return Number_RoundToInt32(d);
}

// To single precision; numbers beyond its range become infinities, as the FPU gives them.
inline float BuiltinVar_NarrowToFloat(double d) {
    if (d > static_cast<double>(FLT_MAX)) return INFINITY;
    if (d < -static_cast<double>(FLT_MAX)) return -INFINITY;
    return static_cast<float>(d);
}

inline int32_t BuiltinVar_ReadNearest(const ScriptValue* value) {
    return BuiltinVar_NearestInt(BuiltinVar_ReadNumber(value));
}
inline bool BuiltinVar_ReadBool(const ScriptValue* value) { return BuiltinVar_ReadNearest(value) > 0; }
inline float BuiltinVar_ReadFloat(const ScriptValue* value) {
    return BuiltinVar_NarrowToFloat(BuiltinVar_ReadNumber(value));
}
