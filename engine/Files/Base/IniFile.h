// An INI file: "[section]" lines and "key=value" lines, read once and kept as texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Host/System/HostFile.h"

struct IniKey {
    char* name;
    char* value;
    IniKey* next;
};

struct IniSection {
    char* name;
    IniKey* keys;
    IniSection* next;
};

class IniFile {
public:
    // Reads and parses the file when load is set; a missing or unreadable file (or one over
    // 16 MiB) leaves the object empty (every read gives its default) and ReadStatus says why.
    IniFile(const char* fileName, bool load);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Replaces the contents with the parse of text (length bytes; it need not end in a NUL, and a
    // NUL inside ends its line as a line break does).
    void Parse(const char* text, size_t length);
    bool Loaded() const { return m_loaded; }
    HostFileStatus ReadStatus() const { return m_readStatus; }
    const char* FileName() const { return m_fileName; }
    // The sections in file order, each with its keys in file order.
    const IniSection* Sections() const { return m_sections; }

    // Section and key names match without regard to case; the first match wins.
    IniKey* FindKey(const char* section, const char* key) const;
    // The value read as a decimal integer (clamped to the 32-bit range), or the default when
    // the section or key is absent.
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) const;
    // The value text (owned by this object), or the default when absent.
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;

private:
    void Clear();

    char* m_fileName;
    IniSection* m_sections = nullptr;
    bool m_loaded = false;
    HostFileStatus m_readStatus = HostFileStatus::Ok;
};
