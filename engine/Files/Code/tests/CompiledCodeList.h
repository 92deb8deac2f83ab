// The program's registered code as a code list (what the code-listing tool prints), for the
// tests and benchmarks that build their data files from it. GameCodeSupport.h has the rest.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Files/Code/Facade/GameCodeList.h"
#include "tools/datafile/CompiledCode.h"

namespace codetest {

// The program's registered code.
inline std::vector<datafile::CompiledCode> CodeList() {
    std::vector<datafile::CompiledCode> list;
    for (int32_t i = 0; i < tsl::CodeListCount(); ++i) {
        const tsl::CodeListEntry* e = tsl::CodeListAt(i);
        list.push_back({e->name, e->object ? e->object : "", e->eventType, e->subtype ? e->subtype : ""});
    }
    return list;
}

// The code entry names a data file from AddCode (GameCodeSupport.h) holds: every body, in name order.
inline std::vector<std::string> CodeNames() {
    std::vector<std::string> names;
    for (const datafile::CompiledCode& c : CodeList()) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace codetest
