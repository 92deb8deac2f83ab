// Arbitrary bytes as an INI file: the reader takes any text; the write-back has the length its
// records give; and once a text has been written back and read twice (the first pass may cut a
// value at a quote it holds), every further pair of round trips gives the same text again (the
// order turns at each read). Changes through the write calls keep that too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Files/Base/IniFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::string Flushed(IniFile& ini) {
    size_t expected = 0;
    for (const IniSection* s = ini.Sections(); s; s = s->next) {
        expected += std::strlen(s->name) + 4;
        for (const IniKey* k = s->keys; k; k = k->next) expected += std::strlen(k->name) + std::strlen(k->value) + 5;
    }
    char* text = ini.Flush();
    std::string written = text;
    MemoryManager_Free(text);
    if (written.size() != expected) {
        std::fprintf(stderr, "written %zu bytes where the records give %zu\n", written.size(), expected);
        std::abort();
    }
    return written;
}

std::string RoundTrip(const std::string& text) {
    IniFile ini;
    ini.OpenFromString(text.data(), text.size());
    return Flushed(ini);
}

void CheckStable(const std::string& text) {
    const std::string once = RoundTrip(RoundTrip(text));
    const std::string twice = RoundTrip(RoundTrip(once));
    if (once != twice) {
        std::fprintf(stderr, "written back as\n%s\nit writes again as\n%s\n", once.c_str(), twice.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IniFile ini;
    ini.OpenFromString(reinterpret_cast<const char*>(data), size);
    // Every key of the newest section of its name is found; older sections of that name hide.
    for (const IniSection* s = ini.Sections(); s; s = s->next) {
        const IniSection* newest = ini.FindSection(s->name);
        if (!newest) std::abort();
        for (const IniKey* k = s->keys; k; k = k->next) {
            if (newest == s && ini.FindKey(s->name, k->name) == nullptr) std::abort();
            ini.ReadInteger(s->name, k->name, 0);
        }
    }
    const std::string written = Flushed(ini);
    CheckStable(written);

    // The input's first line as a section, key and value written in, then some removed.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string line = input.substr(0, input.find('\n'));
    ini.WriteString(line.c_str(), "k", line.c_str());
    ini.WriteString("s", line.c_str(), "");
    ini.DeleteKey(line.c_str(), line.c_str());
    if (ini.Sections()) ini.DeleteSection(ini.Sections()->name);
    CheckStable(Flushed(ini));
    return 0;
}
