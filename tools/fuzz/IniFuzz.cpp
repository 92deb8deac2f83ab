// Arbitrary bytes as an INI file: the reader takes any text, and what it read, written back
// as sections and quoted keys, reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Files/Base/IniFile.h"

namespace {

// Written as a settings file is: "[name]" then name="value", one per line.
std::string Written(const IniFile& ini) {
    std::string text;
    for (const IniSection* s = ini.Sections(); s; s = s->next) {
        text += "[" + std::string(s->name) + "]\r\n";
        for (const IniKey* k = s->keys; k; k = k->next) text += std::string(k->name) + "=\"" + k->value + "\"\r\n";
    }
    return text;
}

bool Same(const IniFile& a, const IniFile& b) {
    const IniSection* s = a.Sections();
    const IniSection* t = b.Sections();
    for (; s && t; s = s->next, t = t->next) {
        if (std::strcmp(s->name, t->name) != 0) return false;
        const IniKey* k = s->keys;
        const IniKey* l = t->keys;
        for (; k && l; k = k->next, l = l->next) {
            if (std::strcmp(k->name, l->name) != 0 || std::strcmp(k->value, l->value) != 0) return false;
        }
        if (k || l) return false;
    }
    return !s && !t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini(nullptr, false);
    ini.Parse(reinterpret_cast<const char*>(data), size);
    for (const IniSection* s = ini.Sections(); s; s = s->next) {
        for (const IniKey* k = s->keys; k; k = k->next) {
            if (ini.FindKey(s->name, k->name) == nullptr) std::abort();
            ini.ReadInt(s->name, k->name, 0);
        }
    }

    const std::string text = Written(ini);
    IniFile back(nullptr, false);
    back.Parse(text.data(), text.size());
    if (!Same(ini, back)) {
        std::fprintf(stderr, "written back as\n%s\nit reads differently\n", text.c_str());
        std::abort();
    }
    return 0;
}
