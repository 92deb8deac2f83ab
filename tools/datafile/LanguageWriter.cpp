#include "tools/datafile/LanguageWriter.h"

#include <stdexcept>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

void WriteLanguages(DataFileWriter& w, const LanguagesDef& def) {
    for (const LanguageDef& l : def.languages) {
        if (l.texts.size() != def.keys.size()) {
            throw std::invalid_argument("language \"" + l.name + "\" needs one text per key");
        }
    }
    w.BeginChunk("LANG");
    w.U32(def.unused);
    w.U32(static_cast<uint32_t>(def.languages.size()));
    w.U32(static_cast<uint32_t>(def.keys.size()));
    for (const std::string& key : def.keys) w.StringRef(key);
    for (const LanguageDef& l : def.languages) {
        TextRef(w, l.name);
        TextRef(w, l.region);
        for (const std::string& text : l.texts) w.StringRef(text);
    }
    w.EndChunk();
}

}  // namespace datafile
