// The geometry built-ins of the math family: distances, directions, lengthdir, dot products
// and angle differences, worked in single precision where the language does.
#pragma once

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_PointDistance);
WL_BUILTIN(F_PointDirection);
WL_BUILTIN(F_LengthdirX);
WL_BUILTIN(F_LengthdirY);
WL_BUILTIN(F_PointDistance3d);
WL_BUILTIN(F_DotProduct);
WL_BUILTIN(F_DotProductNormalised);
WL_BUILTIN(F_DotProduct3d);
WL_BUILTIN(F_DotProduct3dNormalised);
WL_BUILTIN(F_AngleDifference);

// ---- Direct entries for compiled code -------------------------------------------------------
float F_LengthdirX_Direct(float length, float direction);
float F_LengthdirY_Direct(float length, float direction);
float F_PointDirection_Direct(float x1, float y1, float x2, float y2);
