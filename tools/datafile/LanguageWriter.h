// The language chunk (LANG): entry keys and, per language, its texts for those keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct LanguageDef {
    std::string name;
    std::string region;
    std::vector<std::string> texts;  // one per key
};

struct LanguagesDef {
    uint32_t unused = 0;  // the first word, which the engine does not read
    std::vector<std::string> keys;
    std::vector<LanguageDef> languages;
};

// Throws std::invalid_argument when a language's text count differs from the key count.
void WriteLanguages(DataFileWriter& w, const LanguagesDef& def);

}  // namespace datafile
