#include <gtest/gtest.h>

#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/tests/ChunkBytes.h"
#include "tools/datafile/tests/ResourceGolden.h"

using datafile::DataFileWriter;
using datafile_test::Golden;
using datafile_test::PayloadOf;
using datafile_test::TextAt;
using datafile_test::WordAt;

// Format version 17: entry "A" with four bytes of bytecode, entry "B" sharing it; one
// variable whose first occurrence is A's bytecode; one function; locals {"A": "i"}.
// Worked out by hand: CODE payload at 16, entries at 28 and 52, A's bytecode at 48;
// VARI at 72, FUNC at 112, STRG at 152 with texts A 188, B 194, x 200, f 206, i 212.
TEST(CodeWriter, CodeVariablesAndFunctionsMatchHandComputedBytes) {
    DataFileWriter w;
    std::vector<datafile::CodeEntryDef> code(2);
    code[0].name = "A";
    code[0].bytecode = {0x01, 0x02, 0x03, 0x04};
    code[0].localsCount = 1;
    code[0].argumentWord = 2;
    code[1].name = "B";
    code[1].sharesBytecodeOf = 0;
    std::vector<uint32_t> at = datafile::WriteCode(w, 17, code);
    ASSERT_EQ(at, (std::vector<uint32_t>{48, 48}));
    datafile::VariablesDef vars;
    vars.globalCount = 1;
    vars.instanceCount = 2;
    vars.localCount = 1;
    vars.variables.push_back({"x", -1, 0, 1, at[0]});
    datafile::WriteVariables(w, 17, vars);
    datafile::WriteFunctions(w, 17, {{"f", 0, 0}}, {{"A", {"i"}}});
    std::vector<uint8_t> file = w.Finish();

    Golden g;
    g.Tag("FORM").U32(206);
    g.Tag("CODE").U32(56);
    g.U32(2).U32(28).U32(52);
    g.U32(188).U32(4).U16(1).U16(2).U32(8).U32(0);     // A: own bytecode 8 past word 12
    g.Raw({0x01, 0x02, 0x03, 0x04});
    g.U32(194).U32(4).U16(0).U16(0).I32(-16).U32(1);   // B: back to A's bytecode, shared
    g.Tag("VARI").U32(32);
    g.U32(1).U32(2).U32(1);
    g.U32(200).I32(-1).I32(0).U32(1).U32(48);
    g.Tag("FUNC").U32(32);
    g.U32(1).U32(206).U32(0).U32(0);
    g.U32(1).U32(188).U32(1).U32(212);                 // code locals
    g.Tag("STRG").U32(54);
    g.U32(5).U32(184).U32(190).U32(196).U32(202).U32(208);
    g.U32(1).Text("A");
    g.U32(1).Text("B");
    g.U32(1).Text("x");
    g.U32(1).Text("f");
    g.U32(1).Text("i");
    ASSERT_EQ(g.Size(), 214u);
    EXPECT_EQ(file, g.Bytes());
}

// Before version 15: code entries carry their bytecode at byte 8, variables and functions
// are bare 12-byte entries without counts or locals.
TEST(CodeWriter, OlderVersionsUseTheShortLayouts) {
    DataFileWriter w;
    std::vector<datafile::CodeEntryDef> code(1);
    code[0].name = "old";
    code[0].bytecode = {9, 9, 9, 9, 9, 9, 9, 9};
    std::vector<uint32_t> at = datafile::WriteCode(w, 14, code);
    datafile::VariablesDef vars;
    vars.globalCount = 5;  // not written before 15
    vars.variables = {{"v1", -1, 0, 2, at[0]}, {"v2", -1, 0, 0, 0}};
    datafile::WriteVariables(w, 14, vars);
    datafile::WriteFunctions(w, 14, {{"f", 1, at[0] + 4}}, {{"old", {"i"}}});
    std::vector<uint8_t> file = w.Finish();

    const size_t code0 = WordAt(file, PayloadOf(file, "CODE") + 4);
    EXPECT_EQ(TextAt(file, WordAt(file, code0)), "old");
    EXPECT_EQ(WordAt(file, code0 + 4), 8u);
    EXPECT_EQ(at[0], code0 + 8);

    const size_t vari = PayloadOf(file, "VARI");
    EXPECT_EQ(WordAt(file, vari - 4), 24u);
    EXPECT_EQ(TextAt(file, WordAt(file, vari)), "v1");
    EXPECT_EQ(WordAt(file, vari + 4), 2u);
    EXPECT_EQ(WordAt(file, vari + 8), at[0]);
    EXPECT_EQ(TextAt(file, WordAt(file, vari + 12)), "v2");

    const size_t func = PayloadOf(file, "FUNC");
    EXPECT_EQ(WordAt(file, func - 4), 12u);
    EXPECT_EQ(TextAt(file, WordAt(file, func)), "f");
    EXPECT_EQ(WordAt(file, func + 8), at[0] + 4);
}

// The engine ignores a VARI chunk under 32 bytes; the counts must still reach it.
TEST(CodeWriter, VariablesWithoutEntriesArePaddedToTheSmallestReadChunk) {
    DataFileWriter w;
    datafile::VariablesDef vars;
    vars.globalCount = 3;
    datafile::WriteVariables(w, 17, vars);
    std::vector<uint8_t> file = w.Finish();
    const size_t vari = PayloadOf(file, "VARI");
    EXPECT_EQ(WordAt(file, vari - 4), 32u);
    EXPECT_EQ(WordAt(file, vari), 3u);
    EXPECT_EQ(WordAt(file, vari + 12), 0u);  // no first entry
}

TEST(CodeWriter, SharingALaterEntryIsRefused) {
    DataFileWriter w;
    std::vector<datafile::CodeEntryDef> code(2);
    code[0].sharesBytecodeOf = 1;
    EXPECT_THROW(datafile::WriteCode(w, 17, code), std::invalid_argument);
}

TEST(CodeWriter, GlobalAndGameEndScriptListsAreCountedIndexes) {
    DataFileWriter w;
    datafile::WriteGlobalScripts(w, {4, 7});
    datafile::WriteGameEndScripts(w, {});
    std::vector<uint8_t> file = w.Finish();
    const size_t glob = PayloadOf(file, "GLOB");
    EXPECT_EQ(WordAt(file, glob - 4), 12u);
    EXPECT_EQ(WordAt(file, glob), 2u);
    EXPECT_EQ(WordAt(file, glob + 4), 4u);
    EXPECT_EQ(WordAt(file, glob + 8), 7u);
    const size_t tsen = PayloadOf(file, "TSEN");
    EXPECT_EQ(WordAt(file, tsen - 4), 4u);
    EXPECT_EQ(WordAt(file, tsen), 0u);
}
