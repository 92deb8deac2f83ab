#include "tools/datafile/CodeWriter.h"

#include <stdexcept>

#include "tools/datafile/DataFileWriter.h"

namespace datafile {

std::vector<uint32_t> WriteCode(DataFileWriter& w, uint8_t formatVersion,
                                const std::vector<CodeEntryDef>& entries) {
    const bool current = formatVersion >= 15;
    std::vector<uint32_t> bytecodeAt(entries.size(), 0);
    w.BeginChunk("CODE");
    std::vector<Label> records = w.OffsetList(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const CodeEntryDef& e = entries[i];
        w.Bind(records[i]);
        w.StringRef(e.name);
        if (!current) {
            w.U32(static_cast<uint32_t>(e.bytecode.size()));
            bytecodeAt[i] = w.Position();
            w.Bytes(e.bytecode.data(), e.bytecode.size());
            continue;
        }
        const bool shared = e.sharesBytecodeOf >= 0;
        if (shared && static_cast<size_t>(e.sharesBytecodeOf) >= i) {
            throw std::invalid_argument("a code entry can only share an earlier entry's bytecode");
        }
        const CodeEntryDef& owner = shared ? entries[static_cast<size_t>(e.sharesBytecodeOf)] : e;
        w.U32(static_cast<uint32_t>(owner.bytecode.size()));
        w.U16(e.localsCount);
        w.U16(e.argumentWord);
        // The bytecode offset counts from the word that holds it; own bytecode follows the
        // 20-byte entry.
        const uint32_t relativeAt = w.Position();
        if (shared) {
            bytecodeAt[i] = bytecodeAt[static_cast<size_t>(e.sharesBytecodeOf)];
            w.I32(static_cast<int32_t>(static_cast<int64_t>(bytecodeAt[i]) - relativeAt));
            w.U32(1);
        } else {
            bytecodeAt[i] = relativeAt + 8;
            w.U32(8);
            w.U32(0);
            w.Bytes(e.bytecode.data(), e.bytecode.size());
        }
    }
    w.EndChunk();
    return bytecodeAt;
}

void WriteVariables(DataFileWriter& w, uint8_t formatVersion, const VariablesDef& vars) {
    w.BeginChunk("VARI");
    const uint32_t start = w.Position();
    if (formatVersion >= 15) {
        w.U32(vars.globalCount);
        w.U32(vars.instanceCount);
        w.U32(vars.localCount);
    }
    for (const VariableDef& v : vars.variables) {
        w.StringRef(v.name);
        if (formatVersion >= 15) {
            w.I32(v.instanceKind);
            w.I32(v.variableId);
        }
        w.U32(v.occurrenceCount);
        w.U32(v.firstOccurrence);
    }
    // The engine ignores a chunk under 32 bytes, counts included; a zero name offset ends
    // the entries, so zero padding keeps the counts of a file without variables.
    if (formatVersion >= 15 && w.Position() - start < 32) w.Zeros(32 - (w.Position() - start));
    w.EndChunk();
}

void WriteFunctions(DataFileWriter& w, uint8_t formatVersion,
                    const std::vector<FunctionDef>& functions,
                    const std::vector<CodeLocalsDef>& locals) {
    const bool current = formatVersion >= 15;
    w.BeginChunk("FUNC");
    if (current) w.U32(static_cast<uint32_t>(functions.size()));
    for (const FunctionDef& f : functions) {
        w.StringRef(f.name);
        w.U32(f.occurrenceCount);
        w.U32(f.firstOccurrence);
    }
    if (current) {
        w.U32(static_cast<uint32_t>(locals.size()));
        for (const CodeLocalsDef& l : locals) {
            w.StringRef(l.function);
            w.U32(static_cast<uint32_t>(l.locals.size()));
            for (const std::string& name : l.locals) w.StringRef(name);
        }
    }
    w.EndChunk();
}

namespace {
void IndexList(DataFileWriter& w, const char tag[4], const std::vector<uint32_t>& indexes) {
    w.BeginChunk(tag);
    w.U32(static_cast<uint32_t>(indexes.size()));
    for (uint32_t index : indexes) w.U32(index);
    w.EndChunk();
}
}  // namespace

void WriteGlobalScripts(DataFileWriter& w, const std::vector<uint32_t>& codeIndexes) {
    IndexList(w, "GLOB", codeIndexes);
}

void WriteGameEndScripts(DataFileWriter& w, const std::vector<uint32_t>& codeIndexes) {
    IndexList(w, "TSEN", codeIndexes);
}

}  // namespace datafile
