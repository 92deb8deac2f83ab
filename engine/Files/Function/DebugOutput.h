// Small routines of the miscellaneous built-ins that other families share: the printer behind
// show_debug_message and the unique-name list directory scans fill.
#pragma once

#include <cstdint>

struct ScriptValue;

// Prints the value's text on the output console (long texts in pieces of 1023 bytes, the
// last one ending the line) and queues it for a debugger where the game allows one.
void Debug_PrintValue(const ScriptValue* value);

// Names found by a directory scan, each once, in the order found.
class FileNameList {
public:
    FileNameList() = default;
    ~FileNameList();
    FileNameList(const FileNameList&) = delete;
    FileNameList& operator=(const FileNameList&) = delete;

    // The stored copy of name; null for "." and "..", for a name already present (case
    // matters) and when memory ran out.
    const char* AddUnique(const char* name);
    void Clear();

    int32_t Count() const { return m_count; }
    const char* At(int32_t index) const { return index >= 0 && index < m_count ? m_names[index] : nullptr; }

private:
    int32_t m_count = 0;
    char** m_names = nullptr;
};
