#include "engine/Files/Base/IniFile.h"

#include <cstdlib>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Support/DebugOutput.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Base/IniFile";
// A settings file is a few kilobytes; anything this large is not one.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

// A C text of the bytes; a NUL among them ends it, as it would any name or value.
char* CopyRange(const char* begin, size_t length) {
    const void* nul = std::memchr(begin, '\0', length);
    if (nul) length = static_cast<size_t>(static_cast<const char*>(nul) - begin);
    char* text = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    std::memcpy(text, begin, length);
    text[length] = '\0';
    return text;
}

char* CopyText(const char* text) { return CopyRange(text, std::strlen(text)); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsComment(char c) { return c == '#' || c == ';'; }

// The text being read: the grammar's blanks, comments, headers and keys.
struct IniParser {
    const char* text;
    size_t size;
    size_t at = 0;
    int32_t line = 0;

    bool AtEnd() const { return at >= size; }

    void SkipBlanksAndComments() {
        while (!AtEnd()) {
            const char c = text[at];
            if (c == '\n' || (c == '\r' && (at + 1 >= size || text[at + 1] != '\n'))) ++line;
            if (IsBlank(c)) {
                ++at;
            } else if (IsComment(c)) {
                while (!AtEnd() && text[at] != '\n' && text[at] != '\r') ++at;
            } else {
                return;
            }
        }
    }

    // The name of the next "[name]"; null when there is none or it has no "]".
    char* ReadHeader() {
        SkipBlanksAndComments();
        while (!AtEnd() && text[at] != '[') ++at;
        if (AtEnd()) return nullptr;
        const size_t begin = at + 1;
        const void* close = std::memchr(text + begin, ']', size - begin);
        if (!close) {
            at = size;
            return nullptr;
        }
        const size_t end = static_cast<size_t>(static_cast<const char*>(close) - text);
        at = end + 1;
        return CopyRange(text + begin, end - begin);
    }

    // The next key with its value, or null (at the end, at "[", or a key without a value on
    // its line, which is passed over).
    IniKey* ReadKey() {
        SkipBlanksAndComments();
        if (AtEnd() || text[at] == '[') return nullptr;
        const size_t begin = at;
        const void* equals = std::memchr(text + begin, '=', size - begin);
        if (!equals) {
            at = size;
            return nullptr;
        }
        size_t end = static_cast<size_t>(static_cast<const char*>(equals) - text);
        at = end + 1;
        while (end > begin && (IsBlank(text[end - 1]) || IsComment(text[end - 1]))) --end;
        const int32_t keyLine = line;
        SkipBlanksAndComments();
        if (line != keyLine) return nullptr;
        size_t valueBegin = at;
        size_t valueEnd;
        if (!AtEnd() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at];
            valueBegin = ++at;
            while (!AtEnd() && text[at] != quote && text[at] != '\r' && text[at] != '\n') ++at;
            valueEnd = at;
            while (!AtEnd() && text[at] != '\r' && text[at] != '\n') ++at;
        } else {
            while (!AtEnd() && !IsComment(text[at]) && text[at] != '\r' && text[at] != '\n') ++at;
            valueEnd = at;
            while (valueEnd > valueBegin && (text[valueEnd - 1] == ' ' || text[valueEnd - 1] == '\t')) --valueEnd;
        }
        return new IniKey{nullptr, CopyRange(text + begin, end - begin), CopyRange(text + valueBegin, valueEnd - valueBegin)};
    }
};

void FreeKey(IniKey* key) {
    MemoryManager_Free(key->name);
    MemoryManager_Free(key->value);
    delete key;
}

void FreeSection(IniSection* section) {
    while (IniKey* key = section->keys) {
        section->keys = key->next;
        FreeKey(key);
    }
    MemoryManager_Free(section->name);
    delete section;
}

}  // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const char* fileName) {
    if (!fileName) return;
    m_fileName = CopyText(fileName);
    size_t size = 0;
    uint8_t* text = LoadSave_ReadFile(fileName, &size, nullptr, kMaxFileBytes);
    if (text) Parse(reinterpret_cast<const char*>(text), size);
    MemoryManager_Free(text);
}

IniFile::~IniFile() {
    Clear();
    MemoryManager_Free(m_fileName);
}

void IniFile::Clear() {
    while (IniSection* section = m_sections) {
        m_sections = section->next;
        FreeSection(section);
    }
}

void IniFile::OpenFromString(const char* text, size_t length) {
    MemoryManager_Free(m_fileName);
    m_fileName = nullptr;
    Parse(text ? text : "", text ? length : 0);
}

void IniFile::OpenFromString(const char* text) { OpenFromString(text, text ? std::strlen(text) : 0); }

void IniFile::Parse(const char* text, size_t length) {
    Clear();
    IniParser parser{text, length};
    // A byte-order mark is no part of the first name.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) parser.at = 3;
    char* name = parser.ReadHeader();
    if (!name) return;
    IniSection* section = m_sections = new IniSection{nullptr, nullptr, name};
    while (!parser.AtEnd()) {
        if (IniKey* key = parser.ReadKey()) {
            key->next = section->keys;
            section->keys = key;
        } else if (!parser.AtEnd() && parser.text[parser.at] == '[') {
            name = parser.ReadHeader();
            if (!name) return;
            section = m_sections = new IniSection{m_sections, nullptr, name};
        }
    }
}

IniSection* IniFile::FindSection(const char* sectionName) const {
    if (!sectionName) return nullptr;
    for (IniSection* section = m_sections; section; section = section->next) {
        if (std::strcmp(section->name, sectionName) == 0) return section;
    }
    return nullptr;
}

IniKey* IniFile::FindKey(const char* sectionName, const char* keyName) const {
    const IniSection* section = FindSection(sectionName);
    if (!section || !keyName) return nullptr;
    for (IniKey* key = section->keys; key; key = key->next) {
        if (std::strcmp(key->name, keyName) == 0) return key;
    }
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* keyName, const char* defaultValue) const {
    const IniKey* key = FindKey(section, keyName);
    return key ? key->value : defaultValue;
}

int32_t IniFile::ReadInteger(const char* section, const char* keyName, int32_t defaultValue) const {
    const IniKey* key = FindKey(section, keyName);
    if (!key) return defaultValue;
    // atoi's reading, without its undefined overflow.
    const long long value = std::strtoll(key->value, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IniFile::WriteString(const char* sectionName, const char* keyName, const char* value) {
    m_changed = true;
    if (sectionName && std::strcmp(sectionName, "SYSTEM_COMMAND") == 0) {
        if (keyName && value && std::strcmp(keyName, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) {
            MemoryManager_Free(Flush());
        }
        return true;
    }
    if (!sectionName || !keyName) return false;
    IniKey* key = FindKey(sectionName, keyName);
    if (!key) {
        IniSection* section = FindSection(sectionName);
        if (!section) section = m_sections = new IniSection{m_sections, nullptr, CopyText(sectionName)};
        key = section->keys = new IniKey{section->keys, CopyText(keyName), nullptr};
    }
    char* copy = CopyText(value ? value : "");
    MemoryManager_Free(key->value);
    key->value = copy;
    return true;
}

bool IniFile::DeleteKey(const char* sectionName, const char* keyName) {
    IniSection* section = FindSection(sectionName);
    if (!section || !keyName) return false;
    for (IniKey** link = &section->keys; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->name, keyName) != 0) continue;
        IniKey* key = *link;
        *link = key->next;
        FreeKey(key);
        m_changed = true;
        return true;
    }
    return false;
}

bool IniFile::DeleteSection(const char* sectionName) {
    if (!sectionName) return false;
    for (IniSection** link = &m_sections; *link; link = &(*link)->next) {
        if (std::strcmp((*link)->name, sectionName) != 0) continue;
        IniSection* section = *link;
        *link = section->next;
        FreeSection(section);
        m_changed = true;
        return true;
    }
    return false;
}

char* IniFile::Flush() {
    size_t length = 0;
    for (const IniSection* s = m_sections; s; s = s->next) {
        length += std::strlen(s->name) + 4;
        for (const IniKey* k = s->keys; k; k = k->next) length += std::strlen(k->name) + std::strlen(k->value) + 5;
    }
    char* text = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    char* out = text;
    const auto put = [&out](const char* part) {
        const size_t n = std::strlen(part);
        std::memcpy(out, part, n);
        out += n;
    };
    for (const IniSection* s = m_sections; s; s = s->next) {
        put("[");
        put(s->name);
        put("]\r\n");
        for (const IniKey* k = s->keys; k; k = k->next) {
            put(k->name);
            put("=\"");
            put(k->value);
            put("\"\r\n");
        }
    }
    *out = '\0';
    if (m_changed && m_fileName) {
        // A settings file that cannot be written stays changed, so closing it tries again.
        if (LoadSave_WriteSaveFile(m_fileName, text, length)) {
            m_changed = false;
        } else {
            Platform_DebugOutput("Unable to write the ini file %s\n", m_fileName);
        }
    }
    return text;
}
