// An INI file: "[section]" headers and key=value lines, held in memory, changed, and written
// back whole. Sections and keys are kept newest first (a name given twice resolves to its last
// occurrence), names compare exactly, and the file is read from the save area, else the bundle,
// and written to the save area.
#pragma once

#include <cstddef>
#include <cstdint>

struct IniKey {
    IniKey* next;
    char* name;
    char* value;
};

struct IniSection {
    IniSection* next;
    IniKey* keys;
    char* name;
};

class IniFile {
public:
    // Reads and parses the file; a missing or unreadable one (or one over 16 MiB) gives an
    // empty ini.
    explicit IniFile(const char* fileName);
    IniFile();  // empty, without a name
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Replaces the contents with the parse of text (length bytes, or up to its NUL); the ini
    // keeps no name, so it is never written.
    void OpenFromString(const char* text, size_t length);
    void OpenFromString(const char* text);

    const char* FileName() const { return m_fileName; }
    const IniSection* Sections() const { return m_sections; }
    bool Changed() const { return m_changed; }

    IniSection* FindSection(const char* section) const;
    IniKey* FindKey(const char* section, const char* key) const;
    // The value text (owned by the ini), or the default when the key is missing.
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    // The value's leading decimal integer as atoi reads it (clamped to 32 bits), or the default
    // when the key is missing.
    int32_t ReadInteger(const char* section, const char* key, int32_t defaultValue) const;

    // Sets the value (a null value stores ""), adding the section and key at the head of their
    // lists; false for a null section or key. Section "SYSTEM_COMMAND" is a command channel:
    // key "INI_FILE_FLUSH" with value "NOW" writes the file at once, anything else does nothing.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // The whole file as text ("[name]" CR LF, then name="value" CR LF per key, in list order), a
    // new block the caller frees (memory manager). When changed and named, the text is written
    // to the save area first; a failed write is logged and leaves the ini changed.
    char* Flush();

private:
    void Clear();
    void Parse(const char* text, size_t length);

    char* m_fileName = nullptr;
    IniSection* m_sections = nullptr;
    bool m_changed = false;
};
