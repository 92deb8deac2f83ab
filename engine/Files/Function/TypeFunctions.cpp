#include "engine/Files/Function/TypeFunctions.h"

#include <cmath>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"

namespace {

// The whole kind word counts: a value whose kind carries extra bits is none of the kinds.
void IsKind(ScriptValue* result, const ScriptValue* value, uint32_t kind) {
    Builtin_SetReal(result, value->kind == kind ? 1 : 0);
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

}  // namespace

WL_BUILTIN(F_IsBool) { IsKind(result, &args[0], VALUE_BOOL); }
WL_BUILTIN(F_IsReal) { IsKind(result, &args[0], VALUE_REAL); }
WL_BUILTIN(F_IsString) { IsKind(result, &args[0], VALUE_STRING); }
WL_BUILTIN(F_IsArray) { IsKind(result, &args[0], VALUE_ARRAY); }
WL_BUILTIN(F_IsUndefined) { IsKind(result, &args[0], VALUE_UNDEFINED); }
WL_BUILTIN(F_IsInt32) { IsKind(result, &args[0], VALUE_INT32); }
WL_BUILTIN(F_IsInt64) { IsKind(result, &args[0], VALUE_INT64); }
WL_BUILTIN(F_IsPtr) { IsKind(result, &args[0], VALUE_PTR); }
WL_BUILTIN(F_IsVec3) { IsKind(result, &args[0], VALUE_VEC3); }
WL_BUILTIN(F_IsVec4) { IsKind(result, &args[0], VALUE_VEC4); }
WL_BUILTIN(F_IsMatrix) { IsKind(result, &args[0], VALUE_VEC44); }

WL_BUILTIN(F_IsNan) { Builtin_SetReal(result, std::isnan(ReadQuietly(args)) ? 1 : 0); }
WL_BUILTIN(F_IsInfinity) { Builtin_SetReal(result, std::isinf(ReadQuietly(args)) ? 1 : 0); }

WL_BUILTIN(F_Typeof) { ScriptValue_SetString(result, ScriptValue_KindName(&args[0])); }
