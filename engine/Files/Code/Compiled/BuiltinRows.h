// Included by a family's registrar source, and only there: the lines of a built-in table become
// registry rows (BuiltinFamily.h describes the table).
#pragma once

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

#define BUILTIN(name, function, count) {#name, Builtin_Reading<function, count>(), count},
#define BUILTIN_KEYWORD(name, function, count) BUILTIN(name, function, count)
#define BUILTIN_READS(name, function, count, reads) {#name, Builtin_Reading<function, reads>(), count},
