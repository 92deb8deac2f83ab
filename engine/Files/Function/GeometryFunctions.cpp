#include "engine/Files/Function/GeometryFunctions.h"

#include <cmath>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/MathFunctions.h"

namespace {

float Narrow(double d) { return static_cast<float>(d); }

float SquareRootF(float x) { return Narrow(std::sqrt(static_cast<double>(x))); }

// Snaps values just beyond an integer (away from zero) onto it.
float SnapLengthdir(float r) {
    const float i = std::trunc(r);
    const float f = r - i;
    return std::fabs(f) < MATH_LENGTHDIR_SNAP ? i : r;
}

}  // namespace

// ---- Direct entries ---------------------------------------------------------------------------

float F_LengthdirX_Direct(float length, float direction) {
    const float c = Narrow(std::cos(static_cast<double>(Math_DegreesToRadiansF(direction))));
    return SnapLengthdir(c * length);
}

float F_LengthdirY_Direct(float length, float direction) {
    const float s = Narrow(std::sin(static_cast<double>(Math_DegreesToRadiansF(direction))));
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

// ---- Built-ins --------------------------------------------------------------------------------

WL_BUILTIN(F_PointDistance) {
    Builtin_SetReal(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    const float dx = v[2] - v[0];
    const float dy = v[3] - v[1];
    result->real = SquareRootF(dx * dx + dy * dy);
}

WL_BUILTIN(F_PointDistance3d) {
    Builtin_SetReal(result, 0);
    float v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetFloat(args, i);
    const float dx = v[3] - v[0];
    const float dy = v[4] - v[1];
    const float dz = v[5] - v[2];
    result->real = SquareRootF(dx * dx + dy * dy + dz * dz);
}

WL_BUILTIN(F_PointDirection) {
    Builtin_SetReal(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    result->real = F_PointDirection_Direct(v[0], v[1], v[2], v[3]);
}

WL_BUILTIN(F_LengthdirX) {
    Builtin_SetReal(result, 0);
    const float length = Arg_GetFloat(args, 0);
    result->real = F_LengthdirX_Direct(length, Arg_GetFloat(args, 1));
}

WL_BUILTIN(F_LengthdirY) {
    Builtin_SetReal(result, 0);
    const float length = Arg_GetFloat(args, 0);
    result->real = F_LengthdirY_Direct(length, Arg_GetFloat(args, 1));
}

WL_BUILTIN(F_DotProduct) {
    Builtin_SetReal(result, 0);
    double v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetReal(args, i);
    result->real = v[0] * v[2] + v[1] * v[3];
}

WL_BUILTIN(F_DotProduct3d) {
    Builtin_SetReal(result, 0);
    double v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetReal(args, i);
    result->real = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
}

WL_BUILTIN(F_DotProductNormalised) {
    Builtin_SetReal(result, 0);
    float v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = Arg_GetFloat(args, i);
    const float dot = v[0] * v[2] + v[1] * v[3];
    const float lengths = SquareRootF(v[0] * v[0] + v[1] * v[1]) * SquareRootF(v[2] * v[2] + v[3] * v[3]);
    result->real = dot / lengths;
}

WL_BUILTIN(F_DotProduct3dNormalised) {
    Builtin_SetReal(result, 0);
    float v[6];
    for (int32_t i = 0; i < 6; ++i) v[i] = Arg_GetFloat(args, i);
    const float dot = v[0] * v[3] + v[1] * v[4] + v[2] * v[5];
    const float lengths = SquareRootF(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) *
                          SquareRootF(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]);
    result->real = dot / lengths;
}

WL_BUILTIN(F_AngleDifference) {
    Builtin_SetReal(result, 0);
    const float a = Arg_GetFloat(args, 0);
    const float b = Arg_GetFloat(args, 1);
    float d = a - b;
    d = Narrow(std::fmod(static_cast<double>(d), 360.0));
    d = d + 540.0f;
    d = Narrow(std::fmod(static_cast<double>(d), 360.0));
    result->real = d - 180.0f;
}
