// Small pieces shared by the object, room, sprite and path chunk writers.
#pragma once

#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

// A slot list: the count, then one offset per slot, 0 for an absent slot. Returns the
// labels to bind in order; absent slots get a label that is never referenced.
template <typename Def>
std::vector<Label> SlotList(DataFileWriter& out, const std::vector<Def>& defs) {
    std::vector<Label> labels;
    out.U32(static_cast<uint32_t>(defs.size()));
    for (const Def& def : defs) {
        labels.push_back(out.NewLabel());
        if (def.absent) out.NullRef(); else out.LabelRef(labels.back());
    }
    return labels;
}

// An empty text is written as "none" (offset 0).
void TextRef(DataFileWriter& out, const std::string& text);

}  // namespace datafile
