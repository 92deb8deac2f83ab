// Values as text: printing any value into a growable buffer, the string builder used for
// messages and string built-ins, and the scratch arena for short-lived texts.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;

// Appends the value's printable text to a growable buffer owned by the caller: cursor points
// at the terminator, base at the block (from Code_Alloc, or null with capacity 0).
void ScriptValue_AppendText(char** cursor, char** base, int32_t* capacity, const ScriptValue* value);
void TextBuffer_Append(char** cursor, char** base, int32_t* capacity, const char* text);

class StringBuilder {
public:
    StringBuilder() = default;
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    // Appends the value's printable text; undefined raises an error and appends nothing.
    void AppendValue(const ScriptValue* value);

    const char* Text() const { return m_data ? m_data : ""; }
    int32_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }

private:
    char* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};

// Bump allocator for temporary texts; everything it handed out stays valid until the reset
// (the main loop resets it once per frame).
void* ScratchArena_Alloc(size_t bytes);
void ScratchArena_Reset();
