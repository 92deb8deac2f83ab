#include "engine/Files/Base/IniFile.h"

#include <cstdlib>
#include <cstring>

#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Base/IniFile";
// An options file is a few hundred bytes; anything this large is not one.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

char* CopyRange(const char* begin, const char* end) {
    const size_t length = static_cast<size_t>(end - begin);
    char* text = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    std::memcpy(text, begin, length);
    text[length] = '\0';
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A NUL ends a line as a line break does: names and values are C texts, so none may hold one.
const char* LineEnd(const char* p, const char* end) {
    while (p < end && *p != '\n' && *p != '\0') ++p;
    return p;
}

void Trim(const char*& begin, const char*& end) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
}

}  // namespace

IniFile::IniFile(const char* fileName, bool load) {
    const char* name = fileName ? fileName : "";
    m_fileName = CopyRange(name, name + std::strlen(name));
    if (!load || !fileName) return;
    size_t size = 0;
    uint8_t* text = Platform_ReadFile(fileName, kMaxFileBytes, kTag, &size, &m_readStatus);
    if (text) Parse(reinterpret_cast<const char*>(text), size);
    MemoryManager_Free(text);
}

IniFile::~IniFile() {
    Clear();
    MemoryManager_Free(m_fileName);
}

void IniFile::Clear() {
    while (m_sections) {
        IniSection* section = m_sections;
        m_sections = section->next;
        while (section->keys) {
            IniKey* key = section->keys;
            section->keys = key->next;
            MemoryManager_Free(key->name);
            MemoryManager_Free(key->value);
            delete key;
        }
        MemoryManager_Free(section->name);
        delete section;
    }
    m_loaded = false;
}

void IniFile::Parse(const char* text, size_t length) {
    Clear();
    const char* const end = text + length;
    // Keys before any section header belong to a section with the empty name.
    IniSection* section = nullptr;
    IniSection** sectionTail = &m_sections;
    IniKey** keyTail = nullptr;
    for (const char* line = text; line < end;) {
        const char* lineEnd = LineEnd(line, end);
        const char* b = line;
        const char* e = lineEnd;
        line = lineEnd < end ? lineEnd + 1 : end;
        Trim(b, e);
        if (b == e || *b == ';' || *b == '#') continue;
        if (*b == '[') {
            const char* close = static_cast<const char*>(std::memchr(b, ']', static_cast<size_t>(e - b)));
            if (!close) continue;
            const char* nb = b + 1;
            const char* ne = close;
            Trim(nb, ne);
            section = new IniSection{CopyRange(nb, ne), nullptr, nullptr};
            *sectionTail = section;
            sectionTail = &section->next;
            keyTail = &section->keys;
            continue;
        }
        const char* equals = static_cast<const char*>(std::memchr(b, '=', static_cast<size_t>(e - b)));
        if (!equals) continue;
        if (!section) {
            section = new IniSection{CopyRange(b, b), nullptr, nullptr};
            *sectionTail = section;
            sectionTail = &section->next;
            keyTail = &section->keys;
        }
        const char* kb = b;
        const char* ke = equals;
        const char* vb = equals + 1;
        const char* ve = e;
        Trim(kb, ke);
        Trim(vb, ve);
        // A value in double quotes keeps its inner text.
        if (ve - vb >= 2 && *vb == '"' && ve[-1] == '"') {
            ++vb;
            --ve;
        }
        IniKey* key = new IniKey{CopyRange(kb, ke), CopyRange(vb, ve), nullptr};
        *keyTail = key;
        keyTail = &key->next;
    }
    m_loaded = true;
}

IniKey* IniFile::FindKey(const char* sectionName, const char* keyName) const {
    if (!sectionName || !keyName) return nullptr;
    for (IniSection* section = m_sections; section; section = section->next) {
        if (Text_CompareNoCase(section->name, sectionName) != 0) continue;
        for (IniKey* key = section->keys; key; key = key->next) {
            if (Text_CompareNoCase(key->name, keyName) == 0) return key;
        }
    }
    return nullptr;
}

int32_t IniFile::ReadInt(const char* section, const char* keyName, int32_t defaultValue) const {
    const IniKey* key = FindKey(section, keyName);
    if (!key) return defaultValue;
    const long long value = std::strtoll(key->value, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

const char* IniFile::ReadString(const char* section, const char* keyName, const char* defaultValue) const {
    const IniKey* key = FindKey(section, keyName);
    return key ? key->value : defaultValue;
}
