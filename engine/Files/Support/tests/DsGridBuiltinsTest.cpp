// The grid built-ins: a table of region, disc and grid-region operations with the cells they
// leave, the statistics and searches, and the checked and unchecked accessors.
#include "engine/Files/Support/tests/DsBuiltinsTestSupport.h"

namespace dstest {
namespace {

using DsGridBuiltins = DsBuiltinTest;

// Grid 0's cells, row by row ("/" between rows), numbers without their tag.
std::string Cells() {
    const CDS_Grid* grid = DsGrid_Get(0);
    std::string text;
    for (int32_t y = 0; y < grid->Height(); ++y) {
        if (y) text += "/";
        for (int32_t x = 0; x < grid->Width(); ++x) {
            const std::string cell = Show(grid->Cell(x, y));
            text += (x ? " " : "") + (cell.rfind("n:", 0) == 0 ? cell.substr(2) : cell);
        }
    }
    return text;
}

TEST_F(DsGridBuiltins, RegionAndDiskOperationsLeaveTheirCells) {
    struct Case {
        const char* what;
        std::vector<CallCase> calls;  // on a fresh 5 x 4 grid 0 (and 3 x 1 grid 1 holding 1 2 3)
        const char* cells;
    };
    const Case cases[] = {
        {"set region", {{"ds_grid_set_region", {"n:0", "n:1", "n:1", "n:3", "n:2", "n:7"}, "u"}},
         "0 0 0 0 0/0 7 7 7 0/0 7 7 7 0/0 0 0 0 0"},
        {"corners in either order, clipped",
         {{"ds_grid_set_region", {"n:0", "n:1", "n:9", "n:-5", "n:2", "n:3"}, "u"}},
         "0 0 0 0 0/0 0 0 0 0/3 3 0 0 0/3 3 0 0 0"},
        {"region wholly outside", {{"ds_grid_set_region", {"n:0", "n:5", "n:0", "n:9", "n:3", "n:3"}, "u"}},
         "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"add and multiply regions",
         {{"ds_grid_add_region", {"n:0", "n:0", "n:0", "n:1", "n:1", "n:2"}, "u"},
          {"ds_grid_multiply_region", {"n:0", "n:1", "n:0", "n:2", "n:0", "n:5"}, "u"}},
         "2 10 0 0 0/2 2 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"disc of radius 1: the cell and its four neighbours",
         {{"ds_grid_set_disk", {"n:0", "n:2", "n:1", "n:1", "n:1"}, "u"}},
         "0 0 1 0 0/0 1 1 1 0/0 0 1 0 0/0 0 0 0 0"},
        {"disc of radius 0", {{"ds_grid_set_disk", {"n:0", "n:2", "n:3", "n:0", "n:4"}, "u"}},
         "0 0 0 0 0/0 0 0 0 0/0 0 0 0 0/0 0 4 0 0"},
        {"disc over the corner, added and multiplied",
         {{"ds_grid_add_disk", {"n:0", "n:0", "n:0", "n:1.5", "n:3"}, "u"},
          {"ds_grid_multiply_disk", {"n:0", "n:0", "n:0", "n:1", "n:2"}, "u"}},
         "6 6 0 0 0/6 3 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"a row copied onto itself one to the right",
         {{"ds_grid_set_region", {"n:0", "n:0", "n:0", "n:0", "n:0", "n:1"}, "u"},
          {"ds_grid_set_region", {"n:0", "n:1", "n:0", "n:1", "n:0", "n:2"}, "u"},
          {"ds_grid_set_region", {"n:0", "n:2", "n:0", "n:2", "n:0", "n:3"}, "u"},
          {"ds_grid_set_region", {"n:0", "n:3", "n:0", "n:3", "n:0", "n:4"}, "u"},
          {"ds_grid_set_grid_region", {"n:0", "n:0", "n:0", "n:0", "n:3", "n:0", "n:1", "n:0"}, "u"}},
         "1 1 2 3 4/0 0 0 0 0/0 0 0 0 0/0 0 0 0 0"},
        {"another grid added and multiplied in, clipped at the edge",
         {{"ds_grid_add_grid_region", {"n:0", "n:1", "n:0", "n:0", "n:2", "n:0", "n:3", "n:3"}, "u"},
          {"ds_grid_add_grid_region", {"n:0", "n:1", "n:0", "n:0", "n:2", "n:0", "n:0", "n:0"}, "u"},
          {"ds_grid_multiply_grid_region", {"n:0", "n:1", "n:-4", "n:-4", "n:9", "n:9", "n:0", "n:0"}, "u"}},
         "1 4 9 0 0/0 0 0 0 0/0 0 0 0 0/0 0 0 1 2"},
        {"clear, add and multiply single cells",
         {{"ds_grid_clear", {"n:0", "s:a"}, "u"},
          {"ds_grid_add", {"n:0", "n:0", "n:0", "s:b"}, "u"},
          {"ds_grid_add", {"n:0", "n:1", "n:0", "n:5"}, "u"},
          {"ds_grid_multiply", {"n:0", "n:1", "n:0", "n:3"}, "u"},
          {"ds_grid_multiply", {"n:0", "n:2", "n:0", "n:3"}, "u"}},
         "s:ab 15 s:a s:a s:a/s:a s:a s:a s:a s:a/s:a s:a s:a s:a s:a/s:a s:a s:a s:a s:a"},
    };
    for (const Case& c : cases) {
        Call("ds_grid_create", {"n:5", "n:4"});
        Call("ds_grid_create", {"n:3", "n:1"});
        for (int32_t x = 0; x < 3; ++x) Call("ds_grid_set", {"n:1", "n:" + std::to_string(x), "n:0", "n:" + std::to_string(x + 1)});
        Run(c.calls);
        EXPECT_EQ(Cells(), c.cells) << c.what;
        DS_DestroyAll();
    }
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(DsGridBuiltins, StatisticsAndSearches) {
    // 3 x 2:   1 5 s:x
    //          4 5 2
    Call("ds_grid_create", {"n:3", "n:2"});
    const char* const cells[] = {"n:1", "n:5", "s:x", "n:4", "n:5", "n:2"};
    for (int32_t i = 0; i < 6; ++i)
        Call("ds_grid_set", {"n:0", "n:" + std::to_string(i % 3), "n:" + std::to_string(i / 3), cells[i]});
    Run({
        {"ds_grid_get_sum", {"n:0", "n:0", "n:0", "n:1", "n:1"}, "n:15"},
        {"ds_grid_get_mean", {"n:0", "n:0", "n:0", "n:2", "n:1"}, "n:3.4"},
        {"ds_grid_get_max", {"n:0", "n:0", "n:0", "n:1", "n:1"}, "n:5"},
        {"ds_grid_get_min", {"n:0", "n:1", "n:0", "n:0", "n:1"}, "n:1"},
        {"ds_grid_get_max", {"n:0", "n:5", "n:5", "n:9", "n:9"}, "u"},
        {"ds_grid_get_sum", {"n:0", "n:5", "n:5", "n:9", "n:9"}, "n:0"},
        {"ds_grid_get_disk_sum", {"n:0", "n:2", "n:0", "n:1"}, "n:7"},  // the string is skipped
        {"ds_grid_get_disk_mean", {"n:0", "n:2", "n:0", "n:1"}, "n:3.5"},
        {"ds_grid_get_disk_max", {"n:0", "n:0", "n:0", "n:1"}, "n:5"},
        {"ds_grid_get_disk_min", {"n:0", "n:0", "n:0", "n:1"}, "n:1"},
        {"ds_grid_get_disk_max", {"n:0", "n:-9", "n:-9", "n:1"}, "u"},
        {"ds_grid_value_exists", {"n:0", "n:0", "n:0", "n:2", "n:1", "n:2"}, "n:1"},
        {"ds_grid_value_exists", {"n:0", "n:0", "n:0", "n:1", "n:1", "n:2"}, "n:0"},
        {"ds_grid_value_x", {"n:0", "n:0", "n:0", "n:2", "n:1", "n:5"}, "n:1"},
        {"ds_grid_value_y", {"n:0", "n:0", "n:0", "n:2", "n:1", "n:5"}, "n:0"},
        {"ds_grid_value_x", {"n:0", "n:0", "n:0", "n:2", "n:1", "n:9"}, "n:-1"},
        {"ds_grid_value_disk_exists", {"n:0", "n:2", "n:1", "n:1", "s:x"}, "n:1"},
        {"ds_grid_value_disk_x", {"n:0", "n:0", "n:1", "n:1", "n:5"}, "n:1"},
        {"ds_grid_value_disk_y", {"n:0", "n:0", "n:1", "n:1", "n:5"}, "n:1"},
        {"ds_grid_value_disk_y", {"n:0", "n:0", "n:1", "n:0", "n:5"}, "n:-1"},
    });
    // The string against numbers (it reads as 0): the warning once.
    EXPECT_EQ(Call("ds_grid_get_max", {"n:0", "n:0", "n:0", "n:2", "n:0"}), "n:5");
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"});
    // A cell that reads as no number stops the sum with the reader's error.
    Call("ds_grid_get_sum", {"n:0", "n:2", "n:0", "n:2", "n:0"});
    EXPECT_NE(TakeErrors(), "");
}

TEST_F(DsGridBuiltins, CheckedAndUncheckedAccessors) {
    Run({
        {"ds_grid_create", {"n:3", "n:2"}, "n:0"},
        {"ds_grid_width", {"n:0"}, "n:3"},
        {"ds_grid_height", {"n:0"}, "n:2"},
        {"ds_grid_get", {"n:0", "n:2", "n:1"}, "n:0"},
        {"ds_grid_set", {"n:0", "n:1", "n:1", "n:5"}, "u"},
        {"ds_grid_set_post", {"n:0", "n:1", "n:1", "n:7"}, "n:5"},
        {"ds_grid_set_pre", {"n:0", "n:1", "n:1", "n:8"}, "n:8"},
        {"ds_grid_get", {"n:0", "n:1", "n:1"}, "n:8"},
        {"ds_grid_get", {"n:0", "n:3", "n:0"}, "u"},
        {"ds_grid_set", {"n:0", "n:0", "n:2", "n:9"}, "u"},
        {"ds_grid_set_post", {"n:0", "n:-1", "n:0", "n:9"}, "u"},
        {"ds_grid_add", {"n:0", "n:0", "n:9", "n:9"}, "u"},
    });
    EXPECT_EQ(console.lines, (std::vector<std::string>{
                                 "Grid 0, index out of bounds reading [3,0] - size is [3,2]\n",
                                 "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n",
                                 "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n",
                                 "Grid 0, index out of bounds writing [0,9] - size is [3,2]\n",
                             }));
    console.lines.clear();

    // Release mode: no checks, but nothing outside the table or the cells either.
    Val result("u"), value("n:4");
    Run({
        {"tsl_release_mode", {"n:1"}, "u"},
        {"ds_grid_get", {"n:0", "n:3", "n:0"}, "u"},
        {"ds_grid_get", {"n:7", "n:0", "n:0"}, "u"},
        {"ds_grid_set", {"n:7", "n:0", "n:0", "n:1"}, "u"},
        {"ds_grid_set", {"n:0", "n:2", "n:0", "n:6"}, "u"},
        {"ds_grid_get", {"n:0", "n:2", "n:0"}, "n:6"},
        // Short calls read undefined, never past the arguments given: the readers' errors, then
        // cell 0 as the failed readers' 0.
        {"ds_grid_get", {"n:0"}, "n:0"},
        {"ds_grid_set", {"n:0", "n:0"}, "u"},
    });
    EXPECT_NE(TakeErrors(), "");
    EXPECT_FALSE(g_DsRuntimeChecks);
    EXPECT_EQ(Show(F_DsGridGet_Direct(&result, 0, -1, 0)), "u");
    F_DsGridSet_Direct(0, 0, 5, &value);
    EXPECT_TRUE(console.lines.empty());
    EXPECT_FALSE(Reported(kDsNoSuchStructure));

    Call("tsl_release_mode", {"n:0.4"});
    EXPECT_TRUE(g_DsRuntimeChecks);
    EXPECT_EQ(Show(F_DsGridGet_Direct(&result, 0, -1, 0)), "u");
    F_DsGridSet_Direct(0, 0, 0, &value);
    EXPECT_EQ(Show(F_DsGridGet_Direct(&result, 0, 0, 0)), "n:4");
    F_DsGridSet_Direct(3, 0, 0, &value);
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
    EXPECT_EQ(console.lines, std::vector<std::string>{"Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n"});
}

TEST_F(DsGridBuiltins, SizingSortShuffleAndText) {
    Run({
        {"ds_grid_create", {"n:2", "n:3"}, "n:0"},
        {"ds_grid_set", {"n:0", "n:0", "n:0", "n:3"}, "u"},
        {"ds_grid_set", {"n:0", "n:0", "n:1", "n:1"}, "u"},
        {"ds_grid_set", {"n:0", "n:0", "n:2", "n:2"}, "u"},
        {"ds_grid_set", {"n:0", "n:1", "n:0", "s:c"}, "u"},
        {"ds_grid_sort", {"n:0", "n:2", "b:1"}, "u"},  // a column outside: nothing
    });
    EXPECT_EQ(Cells(), "3 s:c/1 0/2 0");
    Call("ds_grid_sort", {"n:0", "n:0", "b:1"});
    EXPECT_EQ(Cells(), "1 0/2 0/3 s:c");
    Call("ds_grid_sort", {"n:0", "n:0", "n:0"});
    EXPECT_EQ(Cells(), "3 s:c/2 0/1 0");

    const std::string text = Call("ds_grid_write", {"n:0"});
    Run({
        {"ds_grid_create", {"n:0", "n:5"}, "n:1"},
        {"ds_grid_width", {"n:1"}, "n:0"},
        {"ds_grid_read", {"n:1", text}, "u"},
        {"ds_grid_get", {"n:1", "n:1", "n:0"}, "s:c"},
        {"ds_grid_resize", {"n:0", "n:1", "n:4"}, "u"},
    });
    EXPECT_EQ(Cells(), "3/2/1/0");
    Call("ds_grid_copy", {"n:0", "n:0"});  // onto itself: emptied before it is read
    EXPECT_EQ(Cells(), "0/0/0/0");
    Call("ds_grid_shuffle", {"n:1"});
    EXPECT_EQ(draws, 4 * 8 * 2 * 3);  // four draws per swap, 8 swaps per cell
    Run({
        {"ds_grid_destroy", {"n:1"}, "u"},
        {"ds_grid_width", {"n:1"}, "n:0"},
    });
    EXPECT_TRUE(Reported(kDsNoSuchStructure));
}

}  // namespace
}  // namespace dstest
