#include "engine/Files/Function/Utf8Text.h"

#include <cstring>
#include <cwctype>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueText.h"

namespace {

// Strings carry 32-bit lengths.
constexpr int64_t kMaxTextLength = INT32_MAX - 1;

char* NewText(const char* bytes, int64_t n) {
    auto* text = static_cast<char*>(Code_Alloc(static_cast<size_t>(n) + 1));
    if (!text) return nullptr;
    if (n > 0) std::memcpy(text, bytes, static_cast<size_t>(n));
    text[n] = '\0';
    return text;
}

}  // namespace

// ---- Characters -------------------------------------------------------------------------------

uint32_t UTF8_DecodeChar(const char** cursor) {
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const uint32_t lead = *p;
    if (lead == 0) return 0;
    ++p;
    int continuation;
    uint32_t cp;
    if (lead < 0x80) {
        continuation = 0;
        cp = lead;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        cp = lead & 0x07;
    } else if (lead & 0x20) {
        continuation = 2;
        cp = lead & 0x0F;
    } else {
        continuation = 1;
        cp = lead & 0x1F;
    }
    // A character cut short by the terminator ends there; the terminator stays unread.
    for (int i = 0; i < continuation && *p != 0; ++i, ++p) cp = (cp << 6) | (*p & 0x3Fu);
    *cursor = reinterpret_cast<const char*>(p);
    return cp;
}

int32_t UTF8_EncodedSize(uint32_t cp) {
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

void UTF8_EncodeChar(char** cursor, uint32_t cp) {
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    if (cp < 0x80) {
        *p++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

const char* UTF8_Next(const char* text) {
    UTF8_DecodeChar(&text);
    return text;
}

const char* UTF8_Skip(const char* text, int64_t count) {
    while (count-- > 0 && *text) text = UTF8_Next(text);
    return text;
}

int32_t UTF8_Length(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    while (*text) {
        text = UTF8_Next(text);
        ++n;
    }
    return n;
}

// ---- Strict decoding ----------------------------------------------------------------------------

const char* UTF8_ErrorText(Utf8Error error) {
    switch (error) {
        case Utf8Error::None: return "no error";
        case Utf8Error::StrayContinuation: return "continuation byte without a lead byte";
        case Utf8Error::InvalidByte: return "byte that never occurs in UTF-8";
        case Utf8Error::Overlong: return "overlong form";
        case Utf8Error::Surrogate: return "surrogate code point";
        case Utf8Error::AboveMaximum: return "code point above U+10FFFF";
        case Utf8Error::Truncated: break;
    }
    return "truncated sequence";
}

Utf8Decoded UTF8_DecodeStrict(const char* bytes, size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const uint32_t lead = p[0];
    if (lead < 0x80) return {lead, 1, Utf8Error::None};
    auto fail = [](uint32_t length, Utf8Error error) { return Utf8Decoded{0xFFFD, length, error}; };
    if (lead < 0xC0) return fail(1, Utf8Error::StrayContinuation);
    if (lead < 0xC2) return fail(1, Utf8Error::Overlong);
    if (lead > 0xF4) return fail(1, lead < 0xF8 ? Utf8Error::AboveMaximum : Utf8Error::InvalidByte);
    const uint32_t need = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The second byte's range alone tells overlong, surrogate and too-large forms apart.
    uint32_t low = 0x80;
    uint32_t high = 0xBF;
    Utf8Error outside = Utf8Error::None;
    if (lead == 0xE0 || lead == 0xF0) {
        low = lead == 0xE0 ? 0xA0 : 0x90;
        outside = Utf8Error::Overlong;
    } else if (lead == 0xED) {
        high = 0x9F;
        outside = Utf8Error::Surrogate;
    } else if (lead == 0xF4) {
        high = 0x8F;
        outside = Utf8Error::AboveMaximum;
    }
    uint32_t cp = lead & (0x7Fu >> (need + 1));
    for (uint32_t i = 1; i <= need; ++i) {
        if (i >= size || (p[i] & 0xC0) != 0x80) return fail(i, Utf8Error::Truncated);
        if (i == 1 && (p[i] < low || p[i] > high)) return fail(1, outside);
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    return {cp, need + 1, Utf8Error::None};
}

bool UTF8_Validate(const char* bytes, size_t size, size_t* errorOffset, Utf8Error* error) {
    for (size_t at = 0; at < size;) {
        const Utf8Decoded d = UTF8_DecodeStrict(bytes + at, size - at);
        if (d.error != Utf8Error::None) {
            if (errorOffset) *errorOffset = at;
            if (error) *error = d.error;
            return false;
        }
        at += d.length;
    }
    if (error) *error = Utf8Error::None;
    return true;
}

// ---- Comparison and search --------------------------------------------------------------------

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t ca = UTF8_DecodeChar(&a);
        const uint32_t cb = UTF8_DecodeChar(&b);
        if (ca != cb) return static_cast<int32_t>(ca - cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        const uint32_t ca = UTF8_DecodeChar(&a);
        const uint32_t cb = UTF8_DecodeChar(&b);
        if (ca == 0 && cb == 0) return 0;
        if (cb == 0 || std::towlower(static_cast<wint_t>(ca)) != std::towlower(static_cast<wint_t>(cb))) {
            return static_cast<int32_t>(ca - cb);
        }
    }
}

namespace {

// Announced byte length of the character whose lead byte is b.
int SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xF8) == 0xF0) return 4;
    return (b & 0x20) ? 3 : 2;
}

// False when the last character is cut short by the terminator: such a needle decodes
// differently from the same bytes followed by more text.
bool IsWhole(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        const int n = SequenceLength(*p++);
        for (int i = 1; i < n; ++i) {
            if (!*p++) return false;
        }
    }
    return true;
}

// True when needle (nchars characters; whole as IsWhole tells) starts at text.
bool MatchesAt(const char* text, const char* needle, int32_t nchars, bool whole) {
    // Equal bytes decode equally; only differing bytes need the character comparison.
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const auto* n = reinterpret_cast<const unsigned char*>(needle);
    bool ascii = true;
    while (*n && *t == *n) {
        ascii = ascii && *n < 0x80;
        ++t;
        ++n;
    }
    if (!*n && whole) return true;
    // Whole ASCII characters that differ (or a text that ended) cannot decode alike.
    if (ascii && *t < 0x80 && *n < 0x80) return false;
    return UTF8_CompareN(text, needle, nchars) == 0;
}

}  // namespace

int32_t UTF8_IndexOf(const char* needle, const char* text) {
    if (!needle || !text || !*needle || !*text) return -1;
    const int32_t n = UTF8_Length(needle);
    const bool whole = IsWhole(needle);
    int32_t index = 0;
    for (const char* p = text; *p; p = UTF8_Next(p), ++index) {
        if (MatchesAt(p, needle, n, whole)) return index;
    }
    return -1;
}

namespace {

// UTF8_Find with the needle's length and shape worked out by the caller.
const char* FindFrom(const char* text, const char* needle, int32_t n, bool whole) {
    for (const char* p = text; *p; p = UTF8_Next(p)) {
        if (MatchesAt(p, needle, n, whole)) return p;
    }
    return nullptr;
}

}  // namespace

const char* UTF8_Find(const char* text, const char* needle) {
    if (!text || !needle || !*text) return nullptr;
    return FindFrom(text, needle, UTF8_Length(needle), IsWhole(needle));
}

const char* UTF8_FindLastOfEither(const char* text, uint32_t c1, uint32_t c2) {
    if (!text) return nullptr;
    const char* last = nullptr;
    while (*text) {
        const char* at = text;
        const uint32_t c = UTF8_DecodeChar(&text);
        if (c == c1 || c == c2) last = at;
    }
    return last;
}

// ---- Editing ----------------------------------------------------------------------------------

void UTF8_DeleteRange(char* text, int32_t position, int32_t count) {
    if (!text) return;
    const int64_t skip = static_cast<int64_t>(position) - 1;
    if (skip < 0 || count <= 0) return;
    char* from = const_cast<char*>(UTF8_Skip(text, skip));
    if (!*from) return;  // the position is past the last character
    const char* to = UTF8_Skip(from, count);
    std::memmove(from, to, std::strlen(to) + 1);
}

void UTF8_Substring(char** holder, const char* text, int32_t index, int32_t count) {
    Code_Free(*holder);
    *holder = nullptr;
    const char* start = text ? UTF8_Skip(text, index > 0 ? index : 0) : "";
    const char* end = UTF8_Skip(start, count > 0 ? count : 0);
    *holder = NewText(start, end - start);
}

void String_AppendText(char** holder, const char* text) {
    const char* old = *holder ? *holder : "";
    const size_t a = std::strlen(old);
    const size_t b = text ? std::strlen(text) : 0;
    auto* joined = static_cast<char*>(Code_Alloc(a + b + 1));
    if (!joined) return;
    std::memcpy(joined, old, a);
    if (b) std::memcpy(joined + a, text, b);
    joined[a + b] = '\0';
    Code_Free(*holder);
    *holder = joined;
}

void String_ReplaceText(char** result, const char* text, const char* sub, const char* replacement, bool all) {
    Code_Free(*result);
    *result = nullptr;
    if (!text) text = "";
    if (!replacement) replacement = "";
    const int64_t replacementLength = static_cast<int64_t>(std::strlen(replacement));
    GrowingText out;
    const char* remaining = text;
    if (sub && *sub) {
        const int32_t n = UTF8_Length(sub);
        const bool whole = IsWhole(sub);
        // One pass: the remaining text is never copied or counted again, so the cost stays
        // linear in the text for a fixed substring.
        while (*remaining) {
            const char* match = FindFrom(remaining, sub, n, whole);
            if (!match) break;
            out.Append(remaining, match - remaining);
            out.Append(replacement, replacementLength);
            remaining = UTF8_Skip(match, n);
            if (!all || out.Failed()) break;
        }
    }
    out.Append(remaining);
    if (out.Failed()) return;
    *result = out.Release();
    if (!*result) *result = NewText("", 0);
}

char* ScriptValue_DupText(const ScriptValue* value) {
    int32_t capacity = 256;
    char* base = static_cast<char*>(Code_Alloc(static_cast<size_t>(capacity)));
    if (!base) return nullptr;
    base[0] = '\0';
    char* cursor = base;
    ScriptValue_AppendText(&cursor, &base, &capacity, value);
    char* trimmed = NewText(base, cursor - base);
    Code_Free(base);
    return trimmed;
}

char* Text_WideToNarrow(const uint16_t* wide) {
    if (!wide) return nullptr;
    size_t n = 0;
    while (wide[n]) ++n;
    auto* text = static_cast<char*>(Code_Alloc(n + 1));
    if (!text) return nullptr;
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(wide[i] & 0xFF);
    text[n] = '\0';
    return text;
}

// ---- Text builder -----------------------------------------------------------------------------

GrowingText::~GrowingText() { Code_Free(m_data); }

char* GrowingText::Reserve(int64_t n) {
    if (m_failed) return nullptr;
    if (n < 0) n = 0;
    if (m_length + n > kMaxTextLength) {
        m_failed = true;
        Error_Raise("Memory allocation failed: Attempting to allocate %lld bytes\n",
                    static_cast<long long>(m_length + n + 1));
        return nullptr;
    }
    if (m_capacity - m_length < n + 1) {
        // Grows by half again, or to half again the need when that is more.
        int64_t grown = (m_capacity ? m_capacity : n) * 3 / 2;
        if (grown < m_length + n + 1) grown = (m_length + n + 1) * 3 / 2;
        if (grown > kMaxTextLength + 1) grown = kMaxTextLength + 1;
        auto* block = static_cast<char*>(Code_Realloc(m_data, static_cast<size_t>(grown)));
        if (!block) {
            m_failed = true;
            return nullptr;
        }
        m_data = block;
        m_capacity = grown;
    }
    return m_data + m_length;
}

void GrowingText::Commit(int64_t n) {
    m_length += n;
    m_data[m_length] = '\0';
}

void GrowingText::Append(const char* bytes, int64_t n) {
    char* at = Reserve(n);
    if (!at) return;
    if (n > 0) std::memcpy(at, bytes, static_cast<size_t>(n));
    Commit(n > 0 ? n : 0);
}

void GrowingText::Append(const char* text) { Append(text, static_cast<int64_t>(std::strlen(text))); }

char* GrowingText::Release() {
    // Strings live on: a block much larger than its text gives the spare room back.
    if (m_data && m_capacity - m_length > 64) {
        auto* trimmed = static_cast<char*>(Code_Realloc(m_data, static_cast<size_t>(m_length) + 1));
        if (trimmed) m_data = trimmed;
    }
    char* data = m_data;
    m_data = nullptr;
    m_capacity = 0;
    m_length = 0;
    return data;
}
