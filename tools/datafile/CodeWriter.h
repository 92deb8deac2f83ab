// The code chunks: CODE (code entries), VARI (variables), FUNC (functions and the code
// locals), GLOB (global-script initialisers) and TSEN (game-end scripts). Entry layouts
// depend on the header's format version: 15 and later use the newer ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct CodeEntryDef {
    std::string name;
    std::vector<uint8_t> bytecode;  // empty for compiled code
    uint16_t localsCount = 0;       // version 15 and later
    uint16_t argumentWord = 0;      // version 15 and later
    int32_t sharesBytecodeOf = -1;  // version 15 and later: index of an earlier entry
};

// Writes CODE and returns the absolute offset of each entry's bytecode (where the bytecode
// operands that VARI and FUNC occurrence chains point at live).
std::vector<uint32_t> WriteCode(DataFileWriter& w, uint8_t formatVersion,
                                const std::vector<CodeEntryDef>& entries);

struct VariableDef {
    std::string name;
    int32_t instanceKind = -1;   // version 15 and later; -6 a built-in
    int32_t variableId = 0;      // version 15 and later
    uint32_t occurrenceCount = 0;
    uint32_t firstOccurrence = 0;  // absolute offset of the first occurrence
};

struct VariablesDef {
    uint32_t globalCount = 0;    // version 15 and later
    uint32_t instanceCount = 0;  // 0 means 2
    uint32_t localCount = 0;
    std::vector<VariableDef> variables;
};

void WriteVariables(DataFileWriter& w, uint8_t formatVersion, const VariablesDef& vars);

struct FunctionDef {
    std::string name;
    uint32_t occurrenceCount = 0;
    uint32_t firstOccurrence = 0;
};

// The local variable names of one function (the code-locals section).
struct CodeLocalsDef {
    std::string function;
    std::vector<std::string> locals;
};

// Version 15 and later: count, entries, then the code-locals section (function count; per
// function its name, local count and local names). Older versions: the entries only.
void WriteFunctions(DataFileWriter& w, uint8_t formatVersion,
                    const std::vector<FunctionDef>& functions,
                    const std::vector<CodeLocalsDef>& locals);

// GLOB and TSEN: a count and that many code indexes.
void WriteGlobalScripts(DataFileWriter& w, const std::vector<uint32_t>& codeIndexes);
void WriteGameEndScripts(DataFileWriter& w, const std::vector<uint32_t>& codeIndexes);

}  // namespace datafile
