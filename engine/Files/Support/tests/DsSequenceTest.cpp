#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/Files/Support/DataStructures/DsList.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace {

using dstest::DsTest;
using dstest::Contents;
using dstest::Show;
using dstest::Val;

class DsSequenceTest : public DsTest {};

// Each step: an operation, a position and a value in the value notation.
struct ListStep {
    const char* op;
    int32_t position;
    const char* value;
};
struct ListCase {
    const char* name;
    std::vector<ListStep> steps;
    const char* expected;
};

TEST_F(DsSequenceTest, ListOperationsGiveTheirContents) {
    const ListCase cases[] = {
        {"add keeps order", {{"add", 0, "n:1"}, {"add", 0, "s:a"}, {"add", 0, "i:3"}}, "n:1 s:a i:3"},
        {"insert at count appends", {{"add", 0, "n:1"}, {"insert", 1, "n:2"}}, "n:1 n:2"},
        {"insert at 0 goes first", {{"add", 0, "n:1"}, {"insert", 0, "n:2"}}, "n:2 n:1"},
        {"insert past count or at -1 ignored", {{"add", 0, "n:1"}, {"insert", 2, "n:2"}, {"insert", -1, "n:3"}}, "n:1"},
        {"replace inside only", {{"add", 0, "n:1"}, {"replace", 0, "s:x"}, {"replace", 1, "n:9"}}, "s:x"},
        {"delete closes the gap", {{"add", 0, "n:1"}, {"add", 0, "n:2"}, {"add", 0, "n:3"}, {"delete", 1, ""}}, "n:1 n:3"},
        {"delete outside ignored", {{"add", 0, "n:1"}, {"delete", 1, ""}, {"delete", -1, ""}}, "n:1"},
        {"delete on empty ignored", {{"delete", 0, ""}}, ""},
        {"set past the end grows", {{"set", 5, "n:7"}}, "n:0 n:0 n:0 n:0 n:0 n:7"},
        {"set after clear reads zeros, not old elements",
         {{"add", 0, "s:old"}, {"add", 0, "s:older"}, {"clear", 0, ""}, {"set", 2, "n:1"}},
         "n:0 n:0 n:1"},
        {"set after delete reads zeros", {{"add", 0, "s:a"}, {"add", 0, "s:b"}, {"delete", 1, ""}, {"set", 2, "n:1"}}, "s:a n:0 n:1"},
    };
    for (const ListCase& c : cases) {
        CDS_List list;
        for (const ListStep& s : c.steps) {
            Val v(s.value[0] ? s.value : "u");
            const std::string op = s.op;
            if (op == "add") list.Add(&v);
            if (op == "insert") list.Insert(s.position, &v);
            if (op == "replace") list.Replace(s.position, &v);
            if (op == "delete") list.Delete(s.position);
            if (op == "set") list.Set(s.position, &v);
            if (op == "clear") list.Clear();
        }
        EXPECT_EQ(Contents(list), c.expected) << c.name;
    }
}

TEST_F(DsSequenceTest, ListSetHandsBackThePreviousValueAndRefusesNegativePositions) {
    CDS_List list;
    Val a("s:first"), b("n:2");
    list.Add(&a);
    Val previous("u");
    list.Set(0, &b, &previous);
    EXPECT_EQ(previous.Show(), "s:first");
    list.Set(-1, &a);
    EXPECT_EQ(TakeErrors(), " !DS_LIST index is negative (-1)\n");
    EXPECT_EQ(Contents(list), "n:2");
}

TEST_F(DsSequenceTest, FindsCompareWithThePrecision) {
    CDS_List list;
    Val one("n:1.000000001"), other("n:1");
    list.Add(&other);
    list.Add(&one);
    Val probe("n:1.000000001");
    EXPECT_EQ(list.FindIndex(&probe), 0);  // within 1e-8 of the first
    DS_SetPrecision(-1e-12);
    EXPECT_EQ(DS_Precision, 1e-12);
    EXPECT_EQ(list.FindIndex(&probe), 1);
    Val absent("s:zz");
    EXPECT_EQ(list.FindIndex(&absent), -1);
    CDS_List empty;
    EXPECT_EQ(empty.FindIndex(&probe), -1);
}

TEST_F(DsSequenceTest, SortIsStableUpAndReversesEqualsDown) {
    // Three numbers equal within the precision, told apart by their last digits.
    const char* equal[] = {"n:1", "n:1.000000001", "n:1.000000002"};
    for (bool ascending : {true, false}) {
        CDS_List list;
        Val low("n:0");
        for (const char* e : equal) {
            Val v(e);
            list.Add(&v);
        }
        list.Add(&low);
        list.Sort(ascending);
        EXPECT_EQ(Contents(list), ascending ? "n:0 n:1 n:1.000000001 n:1.000000002" : "n:1.000000002 n:1.000000001 n:1 n:0");
    }
}

// The order the scripts' insertion sort gives, step by step.
std::vector<double> InsertionSorted(std::vector<double> v, bool ascending) {
    for (size_t i = 1; i < v.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            ScriptValue left{}, right{};
            ScriptValue_SetReal(&left, v[j - 1]);
            ScriptValue_SetReal(&right, v[j]);
            if ((DsValue_Compare(&left, &right) > 0) != ascending) break;
            std::swap(v[j - 1], v[j]);
        }
    }
    return v;
}

TEST_F(DsSequenceTest, SortMatchesInsertionSortOnManyNearEqualNumbers) {
    std::mt19937 random(7);
    std::vector<double> numbers;
    for (int i = 0; i < 400; ++i) numbers.push_back(static_cast<int>(random() % 20) + (random() % 3) * 1e-9);
    for (bool ascending : {true, false}) {
        CDS_List list;
        for (double d : numbers) {
            Val v("n:0");
            v.v.real = d;
            list.Add(&v);
        }
        list.Sort(ascending);
        const std::vector<double> expected = InsertionSorted(numbers, ascending);
        for (int32_t i = 0; i < list.Size(); ++i) ASSERT_EQ(list.GetItem(i)->real, expected[i]) << i << " ascending " << ascending;
    }
}

int32_t g_draws = 0;
int32_t CountingDraw(int32_t n) { return g_draws++ % n; }

TEST_F(DsSequenceTest, ShuffleDrawsSixteenTimesTheCountAndKeepsEveryElement) {
    CDS_List list;
    g_draws = 0;
    list.Shuffle(CountingDraw);
    EXPECT_EQ(g_draws, 0);  // an empty list is left alone
    for (int i = 0; i < 5; ++i) {
        Val v("n:0");
        v.v.real = i;
        list.Add(&v);
    }
    list.Shuffle(CountingDraw);
    EXPECT_EQ(g_draws, 80);
    std::vector<double> seen;
    for (int32_t i = 0; i < list.Size(); ++i) seen.push_back(list.GetItem(i)->real);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(DsSequenceTest, ListCopyTakesElementsWithTheirMarks) {
    CDS_List source, copy;
    Val a("n:4"), b("s:x");
    source.Add(&a);
    source.Add(&b);
    source.GetItem(0)->kind |= DS_MARK_MAP;
    copy.Add(&b);
    copy.Copy(&source);
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(copy.GetItem(0)->kind, VALUE_REAL | DS_MARK_MAP);
    EXPECT_EQ(Show(copy.GetItem(1)), "s:x");
    copy.Copy(nullptr);
    EXPECT_TRUE(copy.Empty());
    source.GetItem(0)->kind &= ~DS_MARK_MAP;  // map 4 does not exist: nothing to destroy
}

TEST_F(DsSequenceTest, StackPopsInReverseAndKeepsThePoppedSlot) {
    CDS_Stack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.Top(), nullptr);
    for (const char* n : {"n:1", "n:2", "s:three"}) {
        Val v(n);
        stack.Push(&v);
    }
    EXPECT_EQ(Show(stack.Top()), "s:three");
    std::string popped;
    while (ScriptValue* slot = stack.Pop()) popped += Show(slot) + " ";
    EXPECT_EQ(popped, "s:three n:2 n:1 ");
    EXPECT_TRUE(stack.Empty());
    Val again("n:9");
    stack.Push(&again);  // overwrites a popped slot, releasing its old value
    CDS_Stack copy;
    copy.Copy(&stack);
    EXPECT_EQ(copy.Size(), 1);
    EXPECT_EQ(Show(copy.Top()), "n:9");
    stack.Clear();
    EXPECT_EQ(stack.Size(), 0);
}

TEST_F(DsSequenceTest, QueueCompactsWithoutLosingTheDequeuedValue) {
    CDS_Queue queue;
    EXPECT_EQ(queue.Dequeue(), nullptr);
    for (int i = 0; i < 20; ++i) {
        Val v(("s:item" + std::to_string(i)).c_str());
        queue.Enqueue(&v);
    }
    EXPECT_EQ(Show(queue.Head()), "s:item0");
    EXPECT_EQ(Show(queue.Tail()), "s:item19");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Show(queue.Dequeue()), "s:item" + std::to_string(i));
    // The 17th: head 17 > 16 and > 20 / 2, so the three left move to the front.
    ScriptValue* slot = queue.Dequeue();
    EXPECT_EQ(Show(slot), "s:item16");
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(Show(queue.Head()), "s:item17");
    EXPECT_EQ(Show(queue.Tail()), "s:item19");
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    Val v("n:1");
    queue.Enqueue(&v);
    EXPECT_EQ(Show(queue.Head()), "n:1");
}

TEST_F(DsSequenceTest, PriorityQueueTakesTheEarliestOfEqualPriorities) {
    CDS_Priority queue;
    Val out("u");
    queue.DeleteMax(&out);
    EXPECT_EQ(out.Show(), "n:0");
    EXPECT_EQ(queue.FindMax(), nullptr);
    const char* pairs[][2] = {{"s:a", "n:5"}, {"s:b", "n:9"}, {"s:c", "n:9"}, {"s:a", "n:1"}};
    for (auto& p : pairs) {
        Val value(p[0]), priority(p[1]);
        queue.Add(&value, &priority);
    }
    EXPECT_EQ(Show(queue.FindMax()), "s:b");
    EXPECT_EQ(Show(queue.FindMin()), "s:a");
    Val a("s:a"), two("n:2");
    EXPECT_EQ(Show(queue.FindPriority(&a)), "n:5");
    queue.ChangePriority(&a, &two);  // the first 'a' only
    EXPECT_EQ(Show(queue.FindPriority(&a)), "n:2");
    queue.DeleteMin(&out);  // the second 'a', priority 1
    EXPECT_EQ(out.Show(), "s:a");
    EXPECT_EQ(queue.Size(), 3);
    queue.DeleteValue(&a);
    EXPECT_EQ(queue.Size(), 2);
    EXPECT_EQ(queue.FindPriority(&a), nullptr);
    // The last pair filled the hole, so 'c' is stored before 'b' now.
    queue.DeleteMax(&out);
    EXPECT_EQ(out.Show(), "s:c");
    CDS_Priority copy;
    copy.Copy(&queue);
    EXPECT_EQ(Show(copy.FindMax()), "s:b");
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
}

}  // namespace

namespace {

TEST_F(DsSequenceTest, AnArrayOwnedByASlotFollowsItWhenTheStorageMoves) {
    CDS_List list;
    {
        Val array("a");
        list.Add(&array);
    }  // the variable went: the slot is the array's only holder
    Val out("u");
    DsValue_CopyOut(&out, list.GetItem(0));  // a copy out makes the slot the owner
    ASSERT_EQ(list.GetItem(0)->arr->owner, list.GetItem(0));
    for (int i = 0; i < 100; ++i) list.Add(&out);  // the storage moves
    EXPECT_EQ(list.GetItem(0)->arr->owner, list.GetItem(0));
}

}  // namespace
