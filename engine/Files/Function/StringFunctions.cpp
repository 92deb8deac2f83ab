#include "engine/Files/Function/StringFunctions.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Value/ValueOperators.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/Utf8Text.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// The result becomes a string that takes over text (a Code_Alloc block of length bytes);
// nothing is copied a second time.
void SetStringAdopt(ScriptValue* result, char* text, int64_t length) {
    if (!text) {
        ScriptValue_SetString(result, "");
        return;
    }
    auto* s = static_cast<ScriptString*>(
        MemoryManager_Alloc(sizeof(ScriptString), "Files/Code/Code_Main", 1433, false));
    if (!s) {
        Code_Free(text);
        return;
    }
    s->text = text;
    s->refCount = 1;
    s->length = static_cast<int32_t>(length);
    ScriptValue_Free(result);
    result->flags = 0;
    result->i64 = 0;
    result->str = s;
    result->kind = VALUE_STRING;
}

void SetFromBuilder(ScriptValue* result, GrowingText& builder) {
    if (builder.Failed()) return;
    const int64_t length = builder.Length();
    SetStringAdopt(result, builder.Release(), length);
}

void SetBytes(ScriptValue* result, const char* bytes, int64_t n) {
    GrowingText out;
    out.Append(bytes, n);
    SetFromBuilder(result, out);
}

// Position arguments below 1 count as 1.
int64_t FromPosition(int32_t position) { return position < 1 ? 0 : static_cast<int64_t>(position) - 1; }

// The user's default character rules, made once; the process locale is left alone, so other
// threads never see it change.
locale_t UserLocale() {
    static locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (!made) made = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return made;
    }();
    return locale;
}

template <typename Map>
void MapCase(ScriptValue* result, const char* text, Map map) {
    const locale_t locale = UserLocale();
    // First pass: the mapped text's size.
    int64_t size = 0;
    for (const char* p = text; *p;) size += UTF8_EncodedSize(map(UTF8_DecodeChar(&p), locale));
    GrowingText out;
    char* at = out.Reserve(size);
    if (!at) return;
    char* cursor = at;
    for (const char* p = text; *p;) UTF8_EncodeChar(&cursor, map(UTF8_DecodeChar(&p), locale));
    out.Commit(cursor - at);
    SetFromBuilder(result, out);
}

// The full wide mapping is kept: cutting it to 16 bits would corrupt characters beyond the
// 16-bit range.
uint32_t ToLower(uint32_t c, locale_t locale) {
    if (!locale || !iswupper_l(static_cast<wint_t>(c), locale)) return c;
    return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), locale));
}

uint32_t ToUpper(uint32_t c, locale_t locale) {
    if (!locale || !iswlower_l(static_cast<wint_t>(c), locale)) return c;
    return static_cast<uint32_t>(towupper_l(static_cast<wint_t>(c), locale));
}

template <typename Keep>
void Filter(ScriptValue* result, const char* text, Keep keep) {
    GrowingText out;
    char* at = out.Reserve(static_cast<int64_t>(std::strlen(text)));
    if (!at) return;
    char* cursor = at;
    for (const char* p = text; *p; ++p) {
        if (keep(static_cast<unsigned char>(*p))) *cursor++ = *p;
    }
    out.Commit(cursor - at);
    SetFromBuilder(result, out);
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Widths and precisions beyond these print no differently in any way a game can use; the
// bound keeps the printed text small.
constexpr int32_t kFormatLimit = 1000;

}  // namespace

// ---- Direct entries ---------------------------------------------------------------------------

double F_StringByteAt_Direct(const char* text, int32_t position) {
    if (!text) return 0;
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    if (length == 0) return 0;
    int64_t at = position < 1 ? 1 : position;
    if (at > length) at = length;
    return static_cast<unsigned char>(text[at - 1]);
}

int32_t F_Ord_Direct(const char* text) {
    if (!text) return 0;
    return static_cast<int32_t>(UTF8_DecodeChar(&text));
}

// ---- Built-ins --------------------------------------------------------------------------------

WL_BUILTIN(F_StringFormat) {
    if (args[0].Kind() == VALUE_STRING) {
        Builtin_CopyResult(result, &args[0]);
        return;
    }
    const double value = Arg_GetReal(args, 0);
    int32_t total = Arg_GetInt32(args, 1);
    int32_t decimals = Arg_GetInt32(args, 2);
    if (total < 0) total = 0;
    if (decimals < 0) decimals = 0;
    if (total > kFormatLimit) total = kFormatLimit;
    if (decimals > kFormatLimit) decimals = kFormatLimit;
    const int32_t width = total + decimals + (decimals > 0 ? 1 : 0);
    char format[64];
    std::snprintf(format, sizeof format, "%%%d.%df", width, decimals);
    const int n = std::snprintf(nullptr, 0, format, value);
    if (n < 0) return;
    GrowingText out;
    char* at = out.Reserve(n);
    if (!at) return;
    std::snprintf(at, static_cast<size_t>(n) + 1, format, value);
    out.Commit(n);
    SetFromBuilder(result, out);
}

WL_BUILTIN(F_Chr) {
    const auto cp = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    char text[5] = {};
    char* cursor = text;
    if (cp != 0) UTF8_EncodeChar(&cursor, cp);
    SetBytes(result, text, cursor - text);
}

WL_BUILTIN(F_AnsiChar) {
    const char text[2] = {static_cast<char>(Arg_GetInt32(args, 0) & 0xFF), 0};
    ScriptValue_SetString(result, text);
}

WL_BUILTIN(F_Ord) {
    ScriptValue_SetReal(result, F_Ord_Direct(Arg_GetString(args, 0)));
}

WL_BUILTIN(F_StringLength) {
    ScriptValue_SetReal(result, UTF8_Length(Arg_GetString(args, 0)));
}

WL_BUILTIN(F_StringByteLength) {
    ScriptValue_SetReal(result, static_cast<double>(std::strlen(Arg_GetString(args, 0))));
}

WL_BUILTIN(F_StringPos) {
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    ScriptValue_SetReal(result, UTF8_IndexOf(sub, text) + 1);
}

WL_BUILTIN(F_StringCount) {
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t n = UTF8_Length(sub);
    // Every character position is tried once, so overlapping occurrences count.
    int32_t count = 0;
    for (const char* p = text; *p; p = UTF8_Next(p)) {
        if (UTF8_CompareN(p, sub, n) == 0) ++count;
    }
    ScriptValue_SetReal(result, count);
}

WL_BUILTIN(F_StringCopy) {
    const char* text = Arg_GetString(args, 0);
    const int32_t position = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    const char* start = UTF8_Skip(text, FromPosition(position));
    const char* end = UTF8_Skip(start, count > 0 ? count : 0);
    SetBytes(result, start, end - start);
}

WL_BUILTIN(F_StringCharAt) {
    const char* text = Arg_GetString(args, 0);
    const char* start = UTF8_Skip(text, FromPosition(Arg_GetInt32(args, 1)));
    SetBytes(result, start, UTF8_Next(start) - start);
}

WL_BUILTIN(F_StringOrdAt) {
    const char* text = Arg_GetString(args, 0);
    const char* at = UTF8_Skip(text, FromPosition(Arg_GetInt32(args, 1)));
    ScriptValue_SetReal(result, *at ? static_cast<double>(UTF8_DecodeChar(&at)) : -1.0);
}

WL_BUILTIN(F_StringByteAt) {
    const char* text = Arg_GetString(args, 0);
    ScriptValue_SetReal(result, F_StringByteAt_Direct(text, Arg_GetInt32(args, 1)));
}

WL_BUILTIN(F_StringSetByteAt) {
    const char* text = Arg_GetString(args, 0);
    const int32_t position = Arg_GetInt32(args, 1);
    const int32_t byte = Arg_GetInt32(args, 2);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    GrowingText out;
    out.Append(text, length);
    if (out.Failed()) return;
    if (position < 1 || position > length) {
        Error_Report("string_set_byte_at : index beyond end of string", false);
    } else {
        const_cast<char*>(out.Text())[position - 1] = static_cast<char>(byte & 0xFF);
    }
    // A byte set to 0 ends the text there.
    const int64_t kept = static_cast<int64_t>(std::strlen(out.Text()));
    SetStringAdopt(result, out.Release(), kept);
}

WL_BUILTIN(F_StringDelete) {
    const char* text = Arg_GetString(args, 0);
    const int32_t position = Arg_GetInt32(args, 1);
    const int32_t count = Arg_GetInt32(args, 2);
    GrowingText out;
    out.Append(text);
    if (out.Failed()) return;
    char* copy = out.Release();
    UTF8_DeleteRange(copy, position, count);
    SetStringAdopt(result, copy, static_cast<int64_t>(std::strlen(copy)));
}

WL_BUILTIN(F_StringInsert) {
    const char* sub = Arg_GetString(args, 0);
    const char* text = Arg_GetString(args, 1);
    const int32_t position = Arg_GetInt32(args, 2);
    // Positions past the end append: skipping stops at the terminator.
    const char* split = UTF8_Skip(text, FromPosition(position));
    GrowingText out;
    out.Append(text, split - text);
    out.Append(sub);
    out.Append(split);
    SetFromBuilder(result, out);
}

WL_BUILTIN(F_StringLower) {
    MapCase(result, Arg_GetString(args, 0), ToLower);
}

WL_BUILTIN(F_StringUpper) {
    MapCase(result, Arg_GetString(args, 0), ToUpper);
}

WL_BUILTIN(F_StringRepeat) {
    ScriptValue text;
    const bool own = args[0].Kind() != VALUE_STRING;
    if (own) {
        ScriptValue_MakeString(&text, Arg_GetString(args, 0));
        text.flags = 0;
    } else {
        text = args[0];
    }
    const int32_t count = Arg_GetInt32(args, 1);
    ScriptValue_Free(result);
    ScriptValue_SetInt32(result, count);
    ScriptValue_StringRepeat(result, &text);
    if (own) ScriptValue_Free(&text);
}

WL_BUILTIN(F_StringLetters) {
    Filter(result, Arg_GetString(args, 0), IsLetter);
}

WL_BUILTIN(F_StringDigits) {
    Filter(result, Arg_GetString(args, 0), IsDigit);
}

WL_BUILTIN(F_StringLettersDigits) {
    Filter(result, Arg_GetString(args, 0), [](unsigned char c) { return IsLetter(c) || IsDigit(c); });
}

namespace {

void Replace(ScriptValue* result, ScriptValue* args, bool all) {
    const char* text = Arg_GetString(args, 0);
    const char* sub = Arg_GetString(args, 1);
    const char* replacement = Arg_GetString(args, 2);
    char* replaced = nullptr;
    String_ReplaceText(&replaced, text, sub, replacement, all);
    if (replaced) SetStringAdopt(result, replaced, static_cast<int64_t>(std::strlen(replaced)));
}

}  // namespace

WL_BUILTIN(F_StringReplace) {
    Replace(result, args, false);
}

WL_BUILTIN(F_StringReplaceAll) {
    Replace(result, args, true);
}

WL_BUILTIN(F_StringHashToNewline) {
    char* printed = nullptr;
    const char* text;
    if (args[0].Kind() == VALUE_STRING) {
        text = args[0].str && args[0].str->text ? args[0].str->text : "";
    } else {
        printed = ScriptValue_DupText(&args[0]);
        text = printed ? printed : "";
    }
    GrowingText out;
    char* at = out.Reserve(2 * static_cast<int64_t>(std::strlen(text)));
    if (at) {
        char* cursor = at;
        bool afterBackslash = false;
        for (const char* p = text; *p; ++p) {
            if (*p == '#' && !afterBackslash) {
                *cursor++ = '\r';
                *cursor++ = '\n';
            } else {
                *cursor++ = *p;
            }
            afterBackslash = *p == '\\';
        }
        out.Commit(cursor - at);
        SetFromBuilder(result, out);
    }
    Code_Free(printed);
}
