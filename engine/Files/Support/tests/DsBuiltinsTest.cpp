// The data-structure built-ins called by name: registration, tables of calls per kind with
// their results, the reports of bad handles and wrong kinds, and the direct entries.
#include <sstream>

#include "engine/Files/Support/DataStructures/DsSequence.h"
#include "engine/Files/Support/tests/DsBuiltinsTestSupport.h"

namespace dstest {
namespace {

using DsBuiltins = DsBuiltinTest;

// ---- Registration ---------------------------------------------------------------------------

TEST_F(DsBuiltins, RegistersTheFamilyInItsOrderWithItsCounts) {
    // The order and counts scripts are compiled against, kind by kind.
    const char* const expected =
        "ds_set_precision 1 ds_exists 2 "
        "ds_stack_create 0 ds_stack_destroy 1 ds_stack_clear 1 ds_stack_copy 2 ds_stack_size 1 ds_stack_empty 1 "
        "ds_stack_push -1 ds_stack_pop 1 ds_stack_top 1 ds_stack_write 1 ds_stack_read 2 "
        "ds_queue_create 0 ds_queue_destroy 1 ds_queue_clear 1 ds_queue_copy 2 ds_queue_size 1 ds_queue_empty 1 "
        "ds_queue_enqueue -1 ds_queue_dequeue 1 ds_queue_head 1 ds_queue_tail 1 ds_queue_write 1 ds_queue_read 2 "
        "ds_list_create 0 ds_list_destroy 1 ds_list_clear 1 ds_list_copy 2 ds_list_size 1 ds_list_empty 1 "
        "ds_list_add -1 ds_list_insert 3 ds_list_replace 3 ds_list_delete 2 ds_list_find_index 2 "
        "ds_list_find_value 2 ds_list_mark_as_list 2 ds_list_mark_as_map 2 ds_list_sort 2 ds_list_shuffle 1 "
        "ds_list_write 1 ds_list_read 2 ds_list_set 3 ds_list_set_post 3 ds_list_set_pre 3 "
        "ds_map_create 0 ds_map_destroy 1 ds_map_clear 1 ds_map_copy 2 ds_map_size 1 ds_map_empty 1 ds_map_add 3 "
        "ds_map_set 3 ds_map_set_pre 3 ds_map_set_post 3 ds_map_add_list 3 ds_map_add_map 3 ds_map_replace 3 "
        "ds_map_replace_list 3 ds_map_replace_map 3 ds_map_delete 2 ds_map_exists 2 ds_map_find_value 2 "
        "ds_map_find_previous 2 ds_map_find_next 2 ds_map_find_first 1 ds_map_find_last 1 ds_map_write 1 "
        "ds_map_read 2 ds_map_secure_save 2 ds_map_secure_load 1 ds_map_secure_load_buffer 1 "
        "ds_map_secure_save_buffer 2 "
        "ds_priority_create 0 ds_priority_destroy 1 ds_priority_clear 1 ds_priority_copy 2 ds_priority_size 1 "
        "ds_priority_empty 1 ds_priority_add 3 ds_priority_change_priority 3 ds_priority_find_priority 2 "
        "ds_priority_delete_value 2 ds_priority_delete_min 1 ds_priority_find_min 1 ds_priority_delete_max 1 "
        "ds_priority_find_max 1 ds_priority_write 1 ds_priority_read 2 "
        "ds_grid_create 2 ds_grid_destroy 1 ds_grid_copy 2 ds_grid_resize 3 ds_grid_width 1 ds_grid_height 1 "
        "ds_grid_clear 2 ds_grid_set 4 ds_grid_set_pre 4 ds_grid_set_post 4 ds_grid_add 4 ds_grid_multiply 4 "
        "ds_grid_set_region 6 ds_grid_add_region 6 ds_grid_multiply_region 6 ds_grid_set_disk 5 "
        "ds_grid_add_disk 5 ds_grid_multiply_disk 5 ds_grid_set_grid_region 8 ds_grid_add_grid_region 8 "
        "ds_grid_multiply_grid_region 8 ds_grid_get 3 ds_grid_get_sum 5 ds_grid_get_max 5 ds_grid_get_min 5 "
        "ds_grid_get_mean 5 ds_grid_get_disk_sum 4 ds_grid_get_disk_max 4 ds_grid_get_disk_min 4 "
        "ds_grid_get_disk_mean 4 ds_grid_value_exists 6 ds_grid_value_x 6 ds_grid_value_y 6 "
        "ds_grid_value_disk_exists 5 ds_grid_value_disk_x 5 ds_grid_value_disk_y 5 ds_grid_shuffle 1 "
        "ds_grid_write 1 ds_grid_read 2 ds_grid_sort 3 "
        "tsl_release_mode 1";
    std::istringstream in(expected);
    std::string name;
    int32_t count = 0, index = 0;
    while (in >> name >> count) {
        BuiltinFunctionEntry* entry = nullptr;
        Builtin_GetEntry(index, &entry, nullptr, nullptr);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->name, name) << index;
        EXPECT_EQ(entry->argumentCount, count) << name;
        ++index;
    }
    EXPECT_EQ(index, 131);
    EXPECT_EQ(Builtin_Count(), 131);
}

// ---- Stacks, queues, priority queues --------------------------------------------------------

TEST_F(DsBuiltins, StacksAndQueuesGiveTheirElementsInOrder) {
    Run({
        {"ds_stack_create", {}, "n:0"},
        {"ds_queue_create", {}, "n:0"},  // stack 0 and queue 0 live side by side
        {"ds_stack_push", {"n:0", "n:1", "s:two", "i:3"}, "u"},
        {"ds_stack_size", {"n:0"}, "n:3"},
        {"ds_stack_top", {"n:0"}, "i:3"},
        {"ds_stack_pop", {"n:0"}, "i:3"},
        {"ds_stack_pop", {"n:0"}, "s:two"},
        {"ds_stack_pop", {"n:0"}, "n:1"},
        {"ds_stack_pop", {"n:0"}, "u"},
        {"ds_stack_empty", {"n:0"}, "n:1"},
        {"ds_queue_enqueue", {"n:0", "n:1", "n:2", "n:3"}, "u"},
        {"ds_queue_enqueue", {"n:0"}, "u"},  // nothing to add, nothing reported
        {"ds_queue_head", {"n:0"}, "n:1"},
        {"ds_queue_tail", {"n:0"}, "n:3"},
        {"ds_queue_size", {"n:0"}, "n:3"},
        {"ds_queue_dequeue", {"n:0"}, "n:1"},
        {"ds_queue_dequeue", {"n:0"}, "n:2"},
        {"ds_queue_dequeue", {"n:0"}, "n:3"},
        {"ds_queue_dequeue", {"n:0"}, "u"},
        {"ds_queue_empty", {"n:0"}, "n:1"},
        {"ds_queue_destroy", {"n:0"}, "u"},
        {"ds_exists", {"n:0", "n:4"}, "n:0"},
        {"ds_exists", {"n:0", "n:3"}, "n:1"},
        {"ds_exists", {"n:0", "n:7"}, "n:0"},
        {"ds_exists", {"n:-1", "n:3"}, "n:0"},
    });
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
}

TEST_F(DsBuiltins, ADequeuedValueSurvivesTheQueuesCompaction) {
    Call("ds_queue_create", {});
    for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {"n:0", "s:v" + std::to_string(i)});
    for (int i = 0; i < 17; ++i) EXPECT_EQ(Call("ds_queue_dequeue", {"n:0"}), "s:v" + std::to_string(i));
    EXPECT_EQ(Call("ds_queue_head", {"n:0"}), "s:v17");
    EXPECT_EQ(Call("ds_queue_size", {"n:0"}), "n:3");
}

TEST_F(DsBuiltins, PriorityQueuesTakeTheEarliestOfEqualPriorities) {
    Run({
        {"ds_priority_create", {}, "n:0"},
        {"ds_priority_add", {"n:0", "s:a", "n:5"}, "u"},
        {"ds_priority_add", {"n:0", "s:b", "n:9"}, "u"},
        {"ds_priority_add", {"n:0", "s:c", "n:9"}, "u"},
        {"ds_priority_find_max", {"n:0"}, "s:b"},
        {"ds_priority_find_min", {"n:0"}, "s:a"},
        {"ds_priority_delete_min", {"n:0"}, "s:a"},
        {"ds_priority_size", {"n:0"}, "n:2"},
        {"ds_priority_find_priority", {"n:0", "s:c"}, "n:9"},
        {"ds_priority_find_priority", {"n:0", "s:z"}, "u"},
        // The last pair filled the hole: c now comes first.
        {"ds_priority_delete_max", {"n:0"}, "s:c"},
        {"ds_priority_delete_value", {"n:0", "s:b"}, "u"},
        {"ds_priority_delete_max", {"n:0"}, "n:0"},  // empty: the real 0
        {"ds_priority_find_max", {"n:0"}, "u"},
        // A value stored twice: only the first pair changes.
        {"ds_priority_add", {"n:0", "s:x", "n:1"}, "u"},
        {"ds_priority_add", {"n:0", "s:x", "n:2"}, "u"},
        {"ds_priority_change_priority", {"n:0", "s:x", "n:7"}, "u"},
        {"ds_priority_find_max", {"n:0"}, "s:x"},
        {"ds_priority_delete_max", {"n:0"}, "s:x"},
        {"ds_priority_find_priority", {"n:0", "s:x"}, "n:2"},
        // The precision is kept as its absolute value.
        {"ds_priority_add", {"n:0", "n:1", "s:one"}, "u"},
        {"ds_priority_find_priority", {"n:0", "n:1.0005"}, "u"},
        {"ds_set_precision", {"n:-0.001"}, "u"},
        {"ds_priority_find_priority", {"n:0", "n:1.0005"}, "s:one"},
    });
}

TEST_F(DsBuiltins, WriteReadAndCopyCarryTheContents) {
    Run({
        {"ds_stack_create", {}, "n:0"},
        {"ds_stack_create", {}, "n:1"},
        {"ds_stack_push", {"n:0", "n:1", "s:A"}, "u"},
    });
    const std::string text = Call("ds_stack_write", {"n:0"});
    Run({
        {"ds_stack_read", {"n:1", text}, "u"},
        {"ds_stack_pop", {"n:1"}, "s:A"},
        {"ds_stack_copy", {"n:1", "n:0"}, "u"},
        {"ds_stack_size", {"n:1"}, "n:2"},
        {"ds_queue_create", {}, "n:0"},
        {"ds_queue_enqueue", {"n:0", "n:4"}, "u"},
        {"ds_queue_create", {}, "n:1"},
        {"ds_queue_copy", {"n:1", "n:0"}, "u"},
        {"ds_queue_head", {"n:1"}, "n:4"},
        {"ds_priority_create", {}, "n:0"},
        {"ds_priority_add", {"n:0", "s:v", "n:3"}, "u"},
        {"ds_priority_create", {}, "n:1"},
    });
    Run({
        {"ds_priority_read", {"n:1", Call("ds_priority_write", {"n:0"})}, "u"},
        {"ds_priority_find_priority", {"n:1", "s:v"}, "n:3"},
        {"ds_list_create", {}, "n:0"},
        {"ds_list_write", {"n:0"}, "s:2E01000000000000"},
        {"ds_list_add", {"n:0", "n:1"}, "u"},
        {"ds_list_write", {"n:0"}, "s:2E0100000100000000000000000000000000F03F"},
    });
    EXPECT_EQ(text.substr(0, 2), "s:");
}

// ---- Lists ----------------------------------------------------------------------------------

TEST_F(DsBuiltins, ListCallsGiveTheirResultsAndContents) {
    Run({
        {"ds_list_create", {}, "n:0"},
        {"ds_list_add", {"n:0", "n:1", "n:2", "n:3"}, "u"},
        {"ds_list_insert", {"n:0", "n:3", "s:end"}, "u"},  // at the size: appends
        {"ds_list_insert", {"n:0", "n:5", "s:x"}, "u"},    // past it: ignored
        {"ds_list_replace", {"n:0", "n:0", "s:first"}, "u"},
        {"ds_list_replace", {"n:0", "n:-1", "s:x"}, "u"},
        {"ds_list_delete", {"n:0", "n:1"}, "u"},
        {"ds_list_find_index", {"n:0", "n:3"}, "n:1"},
        {"ds_list_find_index", {"n:0", "s:none"}, "n:-1"},
        {"ds_list_find_value", {"n:0", "n:2"}, "s:end"},
        {"ds_list_find_value", {"n:0", "n:-1"}, "u"},
        {"ds_list_find_value", {"n:0", "n:3"}, "u"},
        {"ds_list_size", {"n:0"}, "n:3"},
        {"ds_list_empty", {"n:0"}, "n:0"},
        {"ds_list_set_post", {"n:0", "n:1", "n:30"}, "n:3"},
        {"ds_list_set_pre", {"n:0", "n:1", "n:31"}, "n:31"},
        {"ds_list_set", {"n:0", "n:5", "s:far"}, "u"},  // extends to six elements
        {"ds_list_size", {"n:0"}, "n:6"},
        {"ds_list_find_value", {"n:0", "n:4"}, "n:0"},
    });
    EXPECT_EQ(Contents(*DsList_Get(0)), "s:first n:31 s:end n:0 n:0 s:far");
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(DsBuiltins, ListSortShuffleAndTheNegativePositions) {
    Call("ds_list_create", {});
    Call("ds_list_add", {"n:0", "n:3", "n:1", "n:2"});
    Call("ds_list_sort", {"n:0", "b:1"});
    EXPECT_EQ(Contents(*DsList_Get(0)), "n:1 n:2 n:3");
    Call("ds_list_sort", {"n:0", "n:0"});
    EXPECT_EQ(Contents(*DsList_Get(0)), "n:3 n:2 n:1");
    Call("ds_list_shuffle", {"n:0"});
    EXPECT_EQ(draws, 2 * 8 * 3);  // two positions per swap, 8 swaps per element

    // ds_list_set prints and changes nothing; the _pre and _post forms raise.
    EXPECT_EQ(Call("ds_list_set", {"n:0", "n:-1", "n:9"}), "u");
    EXPECT_EQ(console.lines, std::vector<std::string>{"LIST 0 index is negative (-1)\n"});
    Call("ds_list_set_post", {"n:0", "n:-2", "n:9"});
    Call("ds_list_set_pre", {"n:0", "n:-3", "n:9"});
    EXPECT_EQ(TakeErrors(), " !DS_LIST index is negative (-2)\n !DS_LIST index is negative (-3)\n");
    EXPECT_EQ(Contents(*DsList_Get(0)), "n:3 n:2 n:1");
}

TEST_F(DsBuiltins, MarkedElementsComeBackPlainAndDieWithTheirOwner) {
    Run({
        {"ds_list_create", {}, "n:0"},
        {"ds_list_create", {}, "n:1"},
        {"ds_map_create", {}, "n:0"},
        {"ds_list_add", {"n:0", "n:1", "n:0"}, "u"},
        {"ds_list_mark_as_list", {"n:0", "n:0"}, "n:1"},
        {"ds_list_mark_as_map", {"n:0", "n:1"}, "n:0"},
        {"ds_list_mark_as_map", {"n:0", "n:2"}, "n:-1"},
        {"ds_list_mark_as_map", {"n:9", "n:0"}, "n:-1"},
    });
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    EXPECT_EQ(DsList_Get(0)->GetItem(0)->kind, VALUE_REAL | DS_MARK_LIST);
    valuetest::Var result;
    ScriptValue args[2];
    ScriptValue_SetReal(&args[0], 0);
    ScriptValue_SetReal(&args[1], 1);
    ScriptValue* pointers[] = {&args[0], &args[1]};
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, builtintest::BuiltinIndex("ds_list_find_value"), pointers);
    EXPECT_EQ(result.v.kind, VALUE_REAL);  // the mark stays in the list
    Run({
        {"ds_list_destroy", {"n:0"}, "u"},
        {"ds_exists", {"n:1", "n:2"}, "n:0"},
        {"ds_exists", {"n:0", "n:1"}, "n:0"},
    });
}

// ---- Maps -----------------------------------------------------------------------------------

TEST_F(DsBuiltins, MapCallsGiveTheirResultsAndContents) {
    Run({
        {"ds_map_create", {}, "n:0"},
        {"ds_map_add", {"n:0", "s:k", "n:1"}, "n:1"},
        {"ds_map_add", {"n:0", "s:k", "n:2"}, "n:0"},
        {"ds_map_find_value", {"n:0", "s:k"}, "n:1"},
        {"ds_map_replace", {"n:0", "s:k", "n:3"}, "n:1"},
        {"ds_map_replace", {"n:0", "s:j", "n:4"}, "n:0"},
        {"ds_map_set", {"n:0", "s:k", "n:5"}, "u"},
        {"ds_map_set_post", {"n:0", "s:k", "n:6"}, "n:5"},
        {"ds_map_set_post", {"n:0", "s:new", "n:7"}, "n:7"},
        {"ds_map_set_pre", {"n:0", "s:k", "n:8"}, "n:8"},
        {"ds_map_exists", {"n:0", "s:j"}, "n:1"},
        {"ds_map_delete", {"n:0", "s:j"}, "u"},
        {"ds_map_exists", {"n:0", "s:j"}, "n:0"},
        {"ds_map_find_value", {"n:0", "s:j"}, "u"},
        {"ds_map_size", {"n:0"}, "n:2"},
        {"ds_map_empty", {"n:0"}, "n:0"},
        // One bucket: the insertion order.
        {"ds_map_create", {"n:1"}, "n:1"},
        {"ds_map_add", {"n:1", "s:c", "n:0"}, "n:1"},
        {"ds_map_add", {"n:1", "n:5", "n:0"}, "n:1"},
        {"ds_map_add", {"n:1", "s:a", "n:0"}, "n:1"},
        {"ds_map_find_first", {"n:1"}, "s:c"},
        {"ds_map_find_next", {"n:1", "s:c"}, "n:5"},
        {"ds_map_find_next", {"n:1", "i:5"}, "s:a"},
        {"ds_map_find_next", {"n:1", "s:a"}, "u"},
        {"ds_map_find_previous", {"n:1", "s:a"}, "n:5"},
        {"ds_map_find_previous", {"n:1", "s:c"}, "u"},
        {"ds_map_find_last", {"n:1"}, "s:a"},
        {"ds_map_copy", {"n:0", "n:1"}, "u"},
        {"ds_map_size", {"n:0"}, "n:3"},
        {"ds_map_clear", {"n:1"}, "u"},
        {"ds_map_find_first", {"n:1"}, "u"},
    });
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
}

TEST_F(DsBuiltins, MapWriteAndReadKeepThePairs) {
    Run({
        {"ds_map_create", {}, "n:0"},
        {"ds_map_add", {"n:0", "i:5", "s:five"}, "n:1"},
        {"ds_map_create", {}, "n:1"},
    });
    Run({
        {"ds_map_read", {"n:1", Call("ds_map_write", {"n:0"})}, "u"},
        {"ds_map_find_first", {"n:1"}, "i:5"},
        {"ds_map_read", {"n:1", "s:1:41,0000000000000000", "n:1"}, "u"},
        {"ds_map_find_value", {"n:1", "s:A"}, "n:0"},
        {"ds_map_read", {"n:1", "s:nonsense"}, "u"},
        {"ds_map_size", {"n:1"}, "n:0"},  // emptied before the read failed
    });
}

TEST_F(DsBuiltins, NestedMapValuesAndTheirChecks) {
    Run({
        {"ds_map_create", {}, "n:0"},
        {"ds_map_create", {}, "n:1"},
        {"ds_list_create", {}, "n:0"},
        {"ds_map_add_list", {"n:0", "s:l", "i:0"}, "n:0"},  // an int32 is not a plain number
    });
    EXPECT_TRUE(Reported("Invalid list index for value"));
    Run({
        {"ds_map_add_list", {"n:0", "s:l", "n:0"}, "n:1"},
        {"ds_map_add_map", {"n:0", "s:m", "n:7"}, "n:0"},
    });
    EXPECT_TRUE(Reported("Invalid map index for value"));
    Run({
        {"ds_map_add_map", {"n:0", "s:self", "n:0"}, "n:1"},  // accepted
        {"ds_map_replace_map", {"n:0", "s:self", "n:0"}, "n:0"},
    });
    EXPECT_TRUE(Reported("Unable to use same map for replace"));
    Run({
        {"ds_map_delete", {"n:0", "s:self"}, "u"},
        {"ds_map_replace_map", {"n:0", "s:m", "i:1"}, "n:0"},  // added; an int32 is taken here
        {"ds_map_replace_list", {"n:0", "s:l", "n:9"}, "n:0"},
    });
    EXPECT_TRUE(Reported("Invalid list index for value"));
    EXPECT_EQ(Call("ds_map_find_value", {"n:0", "s:m"}), "i:1");  // kind kept, mark dropped
    Run({
        {"ds_map_destroy", {"n:0"}, "u"},
        {"ds_exists", {"n:1", "n:1"}, "n:0"},
        {"ds_exists", {"n:0", "n:2"}, "n:0"},
        {"ds_map_destroy", {"n:0"}, "u"},  // destroyed already: ignored
    });
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
}

// ---- Bad handles and wrong kinds ------------------------------------------------------------

TEST_F(DsBuiltins, BadHandlesReportAndLeaveTheirResults) {
    // Map 0 and grid 0 exist; list 0 was made and destroyed; nothing else exists, so an index
    // of one kind is no index of another.
    Call("ds_map_create", {});
    Call("ds_grid_create", {"n:2", "n:2"});
    Call("ds_list_create", {});
    Call("ds_list_destroy", {"n:0"});
    const CallCase cases[] = {
        {"ds_list_size", {"n:0"}, "n:0"},
        {"ds_list_empty", {"n:0"}, "u"},
        {"ds_list_add", {"n:0", "n:1"}, "u"},
        {"ds_list_find_value", {"n:-1", "n:0"}, "u"},
        {"ds_list_mark_as_list", {"n:0", "n:0"}, "n:-1"},
        {"ds_list_destroy", {"n:5"}, "u"},
        {"ds_map_size", {"n:1"}, "u"},
        {"ds_map_add", {"n:1", "s:k", "n:1"}, "n:0"},
        {"ds_map_set_pre", {"n:1", "s:k", "n:4"}, "n:4"},
        {"ds_map_find_value", {"n:2147483647", "s:k"}, "u"},
        {"ds_map_destroy", {"n:-1"}, "u"},
        {"ds_map_copy", {"n:0", "n:3"}, "u"},
        {"ds_grid_width", {"n:1"}, "n:0"},
        {"ds_grid_get_max", {"n:1", "n:0", "n:0", "n:1", "n:1"}, "u"},
        {"ds_grid_get", {"n:-1", "n:0", "n:0"}, "u"},
        {"ds_grid_copy", {"n:0", "n:1"}, "u"},
        {"ds_stack_size", {"n:0"}, "u"},
        {"ds_stack_pop", {"n:0"}, "u"},
        {"ds_queue_dequeue", {"n:0"}, "u"},
        {"ds_priority_delete_max", {"n:0"}, "u"},
        {"ds_priority_destroy", {"n:0"}, "u"},
    };
    for (const CallCase& c : cases) {
        EXPECT_EQ(Call(c.name, c.args), c.expect) << c.name;
        EXPECT_TRUE(Reported(kDsNoSuchStructure)) << c.name;
    }
    // A push without values reports even for a good stack.
    Call("ds_stack_create", {});
    Call("ds_stack_push", {"n:0"});
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    EXPECT_EQ(TakeErrors(), "");
}

// ---- Direct entries -------------------------------------------------------------------------

TEST_F(DsBuiltins, DirectEntriesForCompiledCode) {
    const int32_t stack = DsStack_Create();
    Val a("n:1"), b("s:b"), index("n:0");
    ScriptValue* push[] = {&index, &a, &b};
    F_DsStackPush_Direct(3, push);
    EXPECT_EQ(Show(F_DsStackPop_Direct(stack)), "s:b");
    EXPECT_EQ(Show(F_DsStackPop_Direct(stack)), "n:1");
    EXPECT_EQ(Show(F_DsStackPop_Direct(stack)), "u");  // empty: the shared undefined value
    EXPECT_EQ(F_DsStackPop_Direct(stack + 1), nullptr);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    F_DsStackPush_Direct(1, push);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));

    const int32_t map = DsMap_Create();
    EXPECT_TRUE(F_DsMapAdd_Direct(map, &b, &a));
    EXPECT_FALSE(F_DsMapAdd_Direct(map, &b, &b));
    DsMap_Destroy(map);
    EXPECT_FALSE(F_DsMapAdd_Direct(map, &b, &a));
    EXPECT_EQ(TakeErrors(), " !Data structure with index 0, does not exist");
}

TEST_F(DsBuiltins, EntriesForOtherSubsystems) {
    const int32_t map = DsMap_Create();
    const int32_t list = DsList_Create();
    EXPECT_TRUE(DsMapBuiltin_AddReal(map, "r", 1.5));
    EXPECT_TRUE(DsMapBuiltin_AddInt(map, "i", 2));
    EXPECT_TRUE(DsMapBuiltin_AddInt64(map, "l", 3));
    EXPECT_TRUE(DsMapBuiltin_AddString(map, "s", "t"));
    EXPECT_FALSE(DsMapBuiltin_AddString(map, "s", "again"));
    EXPECT_TRUE(DsMapBuiltin_AddList(map, "list", list));
    {
        DsMutexGuard guard;
        EXPECT_EQ(Show(&DsMap_Get(map)->FindText("l")->value), "l:3");
        EXPECT_EQ(Show(&DsMap_Get(map)->FindText("i")->value), "n:2");
        EXPECT_EQ(DsMap_Get(map)->FindText("list")->value.kind, VALUE_REAL | DS_MARK_LIST);
    }
    DsMapBuiltin_Clear(map);
    EXPECT_FALSE(DsTable_Get(DS_KIND_LIST, list));  // the marked list went with the entry

    const int32_t queue = DsQueue_Create();
    Val one("s:one");
    DsQueue_Get(queue)->Enqueue(&one);
    EXPECT_EQ(DsQueue_Size(queue), 1);
    EXPECT_EQ(DsQueue_Size(-1), 0);
    valuetest::Var out;
    DsQueue_Dequeue(-1, &out);
    EXPECT_EQ(Show(&out.v), "u");
    DsQueue_Dequeue(queue, &out);
    EXPECT_EQ(Show(&out.v), "s:one");
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
}

}  // namespace
}  // namespace dstest
