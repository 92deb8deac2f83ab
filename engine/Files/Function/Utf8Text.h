// UTF-8 text routines the whole engine walks, compares, searches and builds text with. Texts
// are NUL-terminated; every routine stops at the terminator, even inside a character whose
// lead byte announces more bytes than remain. Positions scripts see are 1-based characters.
// Texts handed out as "new" come from Code_Alloc; free them with Code_Free.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;

// The character at *cursor (0 at the terminator, which is not passed); advances the cursor.
// Continuation bytes are not validated.
uint32_t UTF8_DecodeChar(const char** cursor);
// Writes cp's 1 to 4 bytes at *cursor and advances it.
void UTF8_EncodeChar(char** cursor, uint32_t cp);
// Bytes UTF8_EncodeChar writes for cp.
int32_t UTF8_EncodedSize(uint32_t cp);
// The position after the character at text (text itself at the terminator).
const char* UTF8_Next(const char* text);
// The position count characters on, or the terminator when the text is shorter.
const char* UTF8_Skip(const char* text, int64_t count);

int32_t UTF8_Length(const char* text);

// ---- Strict decoding, for text from outside -------------------------------------------------
// Text from files, the system or the network is decoded here: overlong forms, surrogates,
// code points above U+10FFFF, stray continuation bytes and cut-off sequences are errors.
enum class Utf8Error : uint8_t { None, StrayContinuation, InvalidByte, Overlong, Surrogate, AboveMaximum, Truncated };
const char* UTF8_ErrorText(Utf8Error error);

struct Utf8Decoded {
    uint32_t codePoint;  // U+FFFD on an error
    uint32_t length;     // bytes taken; on an error the ill-formed part (at least 1), so
                         // decoding resumes right after it
    Utf8Error error;
};
// Decodes the character at the start of bytes[0, size); size must be above 0. A 0 byte is
// the character U+0000.
Utf8Decoded UTF8_DecodeStrict(const char* bytes, size_t size);
// True when bytes[0, size) is well-formed; else false with the first error and the offset of
// the byte where the bad character starts.
bool UTF8_Validate(const char* bytes, size_t size, size_t* errorOffset, Utf8Error* error);
// Compares at most n characters: 0 when equal, else the difference of the first differing
// code points (a text that ends early differs).
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);
// Compares through the C library's single-character lower-case mapping; the difference of the
// code points as they stand at the first mismatch, 0 when both end together.
int32_t UTF8_CompareNoCase(const char* a, const char* b);
// 0-based character index of the needle's first occurrence; -1 when either is null or empty
// or the needle does not occur.
int32_t UTF8_IndexOf(const char* needle, const char* text);
// The first occurrence of the needle; null when absent or when the text is empty.
const char* UTF8_Find(const char* text, const char* needle);
// The last character equal to c1 or c2; null when none.
const char* UTF8_FindLastOfEither(const char* text, uint32_t c1, uint32_t c2);
// Removes count characters from the 1-based position in place; nothing when the position is
// outside the text or count <= 0.
void UTF8_DeleteRange(char* text, int32_t position, int32_t count);
// Frees *holder and gives it a new text of count characters from the 0-based index (the empty
// text from an index at or past the end).
void UTF8_Substring(char** holder, const char* text, int32_t index, int32_t count);

// Replaces *holder (null counts as empty) by a new text: the old one followed by text.
void String_AppendText(char** holder, const char* text);
// *result (freed first) becomes a new text: text with the first (or, with all, every)
// occurrence of sub replaced; the replacement is never scanned again.
void String_ReplaceText(char** result, const char* text, const char* sub, const char* replacement, bool all);
// A new text with the value's printable text.
char* ScriptValue_DupText(const ScriptValue* value);
// A new text holding the low byte of every 16-bit unit of wide.
char* Text_WideToNarrow(const uint16_t* wide);

// A growable text: the string built-ins assemble their results here, so building stays linear.
class GrowingText {
public:
    GrowingText() = default;
    ~GrowingText();
    GrowingText(const GrowingText&) = delete;
    GrowingText& operator=(const GrowingText&) = delete;

    // Room for n more bytes and the terminator; the write position, or null when the text
    // would pass the largest string length (the failure is raised) or memory ran out.
    char* Reserve(int64_t n);
    void Append(const char* bytes, int64_t n);
    void Append(const char* text);
    // Marks n bytes written at the position Reserve gave.
    void Commit(int64_t n);

    bool Failed() const { return m_failed; }
    const char* Text() const { return m_data ? m_data : ""; }
    int64_t Length() const { return m_length; }
    // Hands the block over, trimmed to the text (null when nothing was reserved); the builder
    // is empty afterwards.
    char* Release();

private:
    char* m_data = nullptr;
    int64_t m_capacity = 0;
    int64_t m_length = 0;
    bool m_failed = false;
};
