// The math family's registrar: its table names built-ins from every header included here.
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Function/ArrayFunctions.h"
#include "engine/Files/Function/ConversionFunctions.h"
#include "engine/Files/Function/GeometryFunctions.h"
#include "engine/Files/Function/MathFunctions.h"
#include "engine/Files/Function/Random.h"
#include "engine/Files/Function/StringFunctions.h"
#include "engine/Files/Function/TypeFunctions.h"

namespace {
const BuiltinRow kMathRows[] = {
#include "engine/Files/Function/MathBuiltins.def"
};
}  // namespace

void InitMathFunctions() { Builtin_RegisterRows(kMathRows); }
