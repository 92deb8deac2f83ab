// The string built-ins of the math family: measuring, searching, cutting, inserting,
// replacing, filtering, case mapping and formatting script strings. Positions and lengths are
// 1-based characters unless a name says bytes.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

WL_BUILTIN(F_StringFormat);
WL_BUILTIN(F_Chr);
WL_BUILTIN(F_AnsiChar);
WL_BUILTIN(F_Ord);
WL_BUILTIN(F_StringLength);
WL_BUILTIN(F_StringPos);
WL_BUILTIN(F_StringCopy);
WL_BUILTIN(F_StringCharAt);
WL_BUILTIN(F_StringOrdAt);
WL_BUILTIN(F_StringByteLength);
WL_BUILTIN(F_StringByteAt);
WL_BUILTIN(F_StringSetByteAt);
WL_BUILTIN(F_StringDelete);
WL_BUILTIN(F_StringInsert);
WL_BUILTIN(F_StringLower);
WL_BUILTIN(F_StringUpper);
WL_BUILTIN(F_StringRepeat);
WL_BUILTIN(F_StringLetters);
WL_BUILTIN(F_StringDigits);
WL_BUILTIN(F_StringLettersDigits);
WL_BUILTIN(F_StringReplace);
WL_BUILTIN(F_StringReplaceAll);
WL_BUILTIN(F_StringCount);
WL_BUILTIN(F_StringHashToNewline);

// ---- Direct entries for compiled code -------------------------------------------------------
double F_StringByteAt_Direct(const char* text, int32_t position);
int32_t F_Ord_Direct(const char* text);
