// The string built-ins of the math family: measuring, searching, cutting, inserting,
// replacing, filtering, case mapping and formatting script strings. Positions and lengths are
// 1-based characters unless a name says bytes.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

#define WL_STRING_BUILTIN(name) \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args)

WL_STRING_BUILTIN(F_StringFormat);
WL_STRING_BUILTIN(F_Chr);
WL_STRING_BUILTIN(F_AnsiChar);
WL_STRING_BUILTIN(F_Ord);
WL_STRING_BUILTIN(F_StringLength);
WL_STRING_BUILTIN(F_StringPos);
WL_STRING_BUILTIN(F_StringCopy);
WL_STRING_BUILTIN(F_StringCharAt);
WL_STRING_BUILTIN(F_StringOrdAt);
WL_STRING_BUILTIN(F_StringByteLength);
WL_STRING_BUILTIN(F_StringByteAt);
WL_STRING_BUILTIN(F_StringSetByteAt);
WL_STRING_BUILTIN(F_StringDelete);
WL_STRING_BUILTIN(F_StringInsert);
WL_STRING_BUILTIN(F_StringLower);
WL_STRING_BUILTIN(F_StringUpper);
WL_STRING_BUILTIN(F_StringRepeat);
WL_STRING_BUILTIN(F_StringLetters);
WL_STRING_BUILTIN(F_StringDigits);
WL_STRING_BUILTIN(F_StringLettersDigits);
WL_STRING_BUILTIN(F_StringReplace);
WL_STRING_BUILTIN(F_StringReplaceAll);
WL_STRING_BUILTIN(F_StringCount);
WL_STRING_BUILTIN(F_StringHashToNewline);

#undef WL_STRING_BUILTIN

// ---- Direct entries for compiled code -------------------------------------------------------
double F_StringByteAt_Direct(const char* text, int32_t position);
int32_t F_Ord_Direct(const char* text);
