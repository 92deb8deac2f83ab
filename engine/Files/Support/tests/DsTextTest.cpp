#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsSecure.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace {

using dstest::DsTest;
using dstest::Contents;
using dstest::Pairs;
using dstest::Show;
using dstest::Take;
using dstest::Val;

CDS_List* ListOf(CDS_List* list, std::initializer_list<const char*> values) {
    for (const char* v : values) {
        Val value(v);
        list->Add(&value);
    }
    return list;
}

class DsTextTest : public DsTest {};

TEST_F(DsTextTest, ListsWriteTheirFixedBytes) {
    struct Case {
        std::vector<const char*> values;
        const char* text;
    } cases[] = {
        {{}, "2E01000000000000"},
        {{"n:1"}, "2E0100000100000000000000000000000000F03F"},
        {{"s:A"}, "2E01000001000000010000000100000041"},
        {{"s0"}, "2E010000010000000100000000000000"},
        {{"i:-2", "l:4294967296", "u", "b:1"},
         "2E0100000400000007000000FEFFFFFF0A000000000000000100000005000000"
         "0D000000000000000000F03F"},
    };
    for (const Case& c : cases) {
        CDS_List list;
        for (const char* v : c.values) ListOf(&list, {v});
        EXPECT_EQ(Take(list.Write()), c.text);
        CDS_List back;
        EXPECT_TRUE(back.Read(c.text, false));
        EXPECT_EQ(Contents(back), Contents(list));
    }
}

TEST_F(DsTextTest, ReadingAcceptsEitherCaseAndTheOlderHeader) {
    CDS_List list;
    ListOf(&list, {"n:3"});
    EXPECT_TRUE(list.Read("2e01000000000000", false));
    EXPECT_TRUE(list.Empty());
    // 301: an int32 record carries no payload and reads as int32 0; the next record follows.
    EXPECT_TRUE(list.Read("2D010000020000000700000000000000000000000000F03F", false));
    EXPECT_EQ(Contents(list), "i:0 n:1");
    // Legacy records: kind, number and text always; the element is the text.
    EXPECT_TRUE(list.Read("2E01000002000000000000000000000000001440000000000100000000000000000000000100000042", true));
    EXPECT_EQ(Contents(list), "s0 s:B");
}

TEST_F(DsTextTest, EveryKindComesBackFromItsText) {
    CDS_Stack stack, stack2;
    for (const char* v : {"n:1", "s:two"}) {
        Val value(v);
        stack.Push(&value);
    }
    EXPECT_EQ(Take(stack.Write()).substr(0, 16), "6600000002000000");
    EXPECT_TRUE(stack2.Read(Take(stack.Write()).c_str(), false));
    EXPECT_EQ(Show(stack2.Pop()), "s:two");
    EXPECT_EQ(Show(stack2.Pop()), "n:1");

    CDS_Queue queue, queue2;
    for (const char* v : {"n:1", "n:2", "n:3"}) {
        Val value(v);
        queue.Enqueue(&value);
    }
    queue.Dequeue();
    const std::string queueText = Take(queue.Write());
    EXPECT_EQ(queueText.substr(0, 32), "CA000000030000000100000010000000");  // end 3, head 1, 16 slots
    EXPECT_TRUE(queue2.Read(queueText.c_str(), false));
    EXPECT_EQ(queue2.Size(), 2);
    EXPECT_EQ(Show(queue2.Head()), "n:2");
    EXPECT_EQ(Take(queue2.Write()), queueText);

    CDS_Priority priority, priority2;
    Val a("s:a"), five("n:5"), b("s:b"), nine("n:9");
    priority.Add(&a, &five);
    priority.Add(&b, &nine);
    EXPECT_TRUE(priority2.Read(Take(priority.Write()).c_str(), false));
    EXPECT_EQ(Show(priority2.FindMax()), "s:b");
    EXPECT_EQ(Show(priority2.FindPriority(&a)), "n:5");

    CDS_Grid grid(2, 3), grid2(1, 1);
    Val x("s:x");
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(1, 2), &x);
    const std::string gridText = Take(grid.Write());
    EXPECT_EQ(gridText.substr(0, 24), "5A0200000200000003000000");
    EXPECT_TRUE(grid2.Read(gridText.c_str(), false));
    EXPECT_EQ(grid2.Width(), 2);
    EXPECT_EQ(grid2.Height(), 3);
    EXPECT_EQ(Show(grid2.Cell(1, 2)), "s:x");
    EXPECT_EQ(Show(grid2.Cell(0, 2)), "n:0");
}

TEST_F(DsTextTest, ArraysWriteTheirRows) {
    Val array("u");
    valuetest::PutReal(&array, valuetest::At(0, 0), 1);
    valuetest::PutReal(&array, valuetest::At(1, 1), 2);
    CDS_List list, back;
    list.Add(&array);
    const std::string text = Take(list.Write());
    EXPECT_TRUE(back.Read(text.c_str(), false));
    const ScriptValue* copy = back.GetItem(0);
    ASSERT_EQ(copy->Kind(), VALUE_ARRAY);
    ASSERT_EQ(copy->arr->rowCount, 2);
    EXPECT_EQ(copy->arr->rows[1].length, 2);
    EXPECT_EQ(copy->arr->rows[1].values[1].real, 2);
    EXPECT_EQ(Take(back.Write()), text);
}

TEST_F(DsTextTest, MapsKeepTheirPairsAndReadTheCompactForm) {
    CDS_Map map, back;
    Val k1("i:7"), v1("s:seven"), k2("s:name"), v2("n:2.5");
    map.Add(&k1, &v1);
    map.Add(&k2, &v2);
    EXPECT_TRUE(back.Read(Take(map.Write()).c_str()));
    EXPECT_EQ(Pairs(back), Pairs(map));
    EXPECT_EQ(Show(&back.Find(&k1)->key), "i:7");

    CDS_Map compact(1);  // one bucket: the text's order
    EXPECT_TRUE(compact.Read("1:41,0000000000000000"));
    EXPECT_EQ(Pairs(compact), "s:A=n:0");
    // Both strings, then a number key of 1.0 (3FF0 then zeros) with a string value.
    EXPECT_TRUE(compact.Read("3:4142,43,2:3FF0,44"));
    EXPECT_EQ(Pairs(compact), "s:AB=s:C n:1=s:D");
    // Digits past the sixteenth are dropped; keys are not checked for duplicates.
    EXPECT_TRUE(compact.Read("0:4008,3FF00000000000000000FF,0:4008,0"));
    EXPECT_EQ(Pairs(compact), "n:3=n:1 n:3=n:0");
}

TEST_F(DsTextTest, UnsupportedKindsDegradeWithAConsoleLine) {
    CDS_List list, back;
    Val vec("v");
    list.Add(&vec);
    const std::string text = Take(list.Write());
    EXPECT_EQ(text, "2E0100000100000004000000");
    EXPECT_EQ(console.lines, std::vector<std::string>{"Attempting to WriteValue for unsupported type 4\n"});
    console.lines.clear();
    EXPECT_TRUE(back.Read(text.c_str(), false));
    EXPECT_EQ(Contents(back), "u");
    EXPECT_EQ(console.lines, std::vector<std::string>{"Attempting to ReadValue for unsupported type 4\n"});
    // An unknown kind from an older text, or one whose payload would be a pointer, becomes
    // undefined rather than a value nothing handles.
    for (const char* older : {"2D0100000100000063000000", "2D0100000100000006000000", "2D0100000100000003000000"}) {
        EXPECT_TRUE(back.Read(older, false)) << older;
        EXPECT_EQ(Contents(back), "u") << older;
    }
    // A pointer record's number never becomes a pointer.
    EXPECT_TRUE(back.Read("2E01000001000000030000002A00000000000000", false));
    EXPECT_EQ(Contents(back), "l:42");
}

// Texts no reader may take: wrong headers, counts the text cannot hold, broken hex.
TEST_F(DsTextTest, BadTextsFailWithoutChangingAnything) {
    const char* bad[] = {
        "",
        "zz",
        "2F01000000000000",                      // another header
        "2E010000E8030000",                      // 1000 elements, no bytes for them
        "2E010000FFFFFF7F",                      // 2^31 - 1 elements
        "2E010000FFFFFFFF",                      // a negative count
        "2E0100000100000002000000FFFFFF7F",      // an array of 2^31 - 1 rows
        "2E010000010000000200000001000000FFFFFF7F",  // a row of 2^31 - 1 elements
        "2E0100000100000001000000FFFFFF7F41",    // a string longer than the text: fine, see below
    };
    for (size_t i = 0; i + 1 < std::size(bad); ++i) {
        CDS_List list;
        ListOf(&list, {"s:kept"});
        EXPECT_FALSE(list.Read(bad[i], false)) << bad[i];
        const bool arrayFault = i == 6 || i == 7;  // found inside a record: the list is empty
        EXPECT_EQ(Contents(list), arrayFault ? "" : "s:kept") << bad[i];
    }
    CDS_List list;
    EXPECT_TRUE(list.Read(bad[std::size(bad) - 1], false));  // a text reads what is there
    EXPECT_EQ(Contents(list), "s:A");
    EXPECT_FALSE(list.Read(nullptr, false));
    EXPECT_TRUE(list.Read("2E010000", false));  // a missing count reads as 0
    EXPECT_TRUE(list.Empty());

    CDS_Queue queue;
    EXPECT_FALSE(queue.Read("CA0000000500000001000000020000000000000000000000000000000000000000000000", false));  // end past the slots
    EXPECT_FALSE(queue.Read("CA000000010000000200000002000000", false));  // head past the end
    EXPECT_FALSE(queue.Read("CA00000000000000000000FFFFFF7F", false));
    CDS_Grid grid(1, 1);
    EXPECT_FALSE(grid.Read("5A020000FFFF0000FFFF0000", false));  // 65535 x 65535 cells, no bytes
    EXPECT_FALSE(grid.Read("5A020000FFFFFFFF01000000", false));  // negative width
    EXPECT_EQ(grid.Width(), 1);
    CDS_Stack stack;
    EXPECT_FALSE(stack.Read("66000000FFFFFF7F", false));
    CDS_Priority priority;
    EXPECT_FALSE(priority.Read("F60100000100000000000000", false));  // one pair needs two records

    CDS_Map map;
    Val k("s:k"), v("n:1");
    map.Add(&k, &v);
    EXPECT_FALSE(map.Read("2E01000000000000"));
    EXPECT_TRUE(map.Empty());  // a map is emptied first
    map.Add(&k, &v);
    EXPECT_FALSE(map.Read("92010000FFFFFF7F"));
    EXPECT_TRUE(map.Empty());
    EXPECT_FALSE(map.Read("9"));
    EXPECT_FALSE(map.Read(nullptr));
}

TEST_F(DsTextTest, SecureFilesAreBoundToTheMachine) {
    char* signature = DsSecure_MachineSignature();
    ASSERT_EQ(std::strlen(signature), DS_SECURE_SIGNATURE_LENGTH);
    EXPECT_EQ(std::strspn(signature, "0123456789abcdef"), DS_SECURE_SIGNATURE_LENGTH);
    EXPECT_TRUE(DsSecure_CheckSignature(signature));
    MemoryManager_Free(signature);

    const std::string file = Take(DsSecure_Encode("{ \"a\": 1 }"));
    EXPECT_EQ(file.substr(DS_SECURE_SIGNATURE_LENGTH), "eyAiYSI6IDEgfQA=");  // the zero byte included
    EXPECT_EQ(Take(DsSecure_Decode(reinterpret_cast<const uint8_t*>(file.data()), file.size())), "{ \"a\": 1 }");
    EXPECT_EQ(Take(DsSecure_Encode(nullptr)).substr(DS_SECURE_SIGNATURE_LENGTH), "eyB9AA==");

    // Signed on another machine, cut short, or no file at all.
    const std::string elsewhere = Take(DsSecure_SignatureFor("another-machine")) + file.substr(DS_SECURE_SIGNATURE_LENGTH);
    EXPECT_EQ(DsSecure_Decode(reinterpret_cast<const uint8_t*>(elsewhere.data()), elsewhere.size()), nullptr);
    EXPECT_EQ(DsSecure_Decode(reinterpret_cast<const uint8_t*>(file.data()), 79), nullptr);
    EXPECT_EQ(DsSecure_Decode(nullptr, 0), nullptr);
    // A body that stops early still decodes into its own bounds.
    EXPECT_EQ(Take(DsSecure_Decode(reinterpret_cast<const uint8_t*>(file.data()), DS_SECURE_SIGNATURE_LENGTH)), "");

    EXPECT_NE(Take(DsSecure_SignatureFor("one")), Take(DsSecure_SignatureFor("two")));
    EXPECT_EQ(Take(DsSecure_SignatureFor("")), Take(DsSecure_SignatureFor("NOT SUPPORTED")));
}

}  // namespace
