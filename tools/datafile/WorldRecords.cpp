#include "tools/datafile/WorldRecords.h"

namespace datafile {

void TextRef(DataFileWriter& out, const std::string& text) {
    if (text.empty()) out.NullRef(); else out.StringRef(text);
}

}  // namespace datafile
