// Game code using the data structures as the game's scripts do: built-ins by name through
// their wrappers, and grid, list and map elements through the facade's direct access.
#include <gtest/gtest.h>

#include "GameNames.h"
#include "builtins/DataStructures.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/tests/WorldTestSupport.h"
#include "engine/Files/Support/DataStructures/DsBuiltins.h"
#include "engine/Files/Support/DataStructures/DsTables.h"

namespace tsl::game {

// How many cells of a grid hold the item; the count is kept under the item in totals.
// function CountItem(grid, item, totals) {
//     var n = 0;
//     for (var x = 0; x < ds_grid_width(grid); x++)
//         for (var y = 0; y < ds_grid_height(grid); y++)
//             if (grid[# x, y] == item) n++;
//     totals[? item] = n;
//     return n;
// }
TSL_SCRIPT(CountItem, grid, item, totals) {
    Value n = 0;
    for (Value x = 0; x < ds_grid_width(grid); x++)
        for (Value y = 0; y < ds_grid_height(grid); y++)
            if (GridAt(grid, x, y) == item) n++;
    MapAt(totals, item) = n;
    return n;
}

// Moves every cell of a grid's row into a new list, doubled; the row is left 0.
// function TakeRow(grid, row) {
//     var list = ds_list_create();
//     for (var x = 0; x < ds_grid_width(grid); x++) {
//         list[| x] = grid[# x, row] * 2;
//         grid[# x, row] = 0;
//     }
//     return list;
// }
TSL_SCRIPT(TakeRow, grid, row) {
    Value list = ds_list_create();
    for (Value x = 0; x < ds_grid_width(grid); x++) {
        ListAt(list, x) = GridAt(grid, x, row) * 2;
        GridAt(grid, x, row) = 0;
    }
    return list;
}

}  // namespace tsl::game

namespace {

class DsGameCode : public worldtest::World {
protected:
    void SetUp() override {
        World::SetUp();
        InitDataStructureFunctions();
        ASSERT_TRUE(codetest::LinkCode());
    }
    void TearDown() override {
        DS_DestroyAll();
        World::TearDown();
    }
};

TEST_F(DsGameCode, ScriptsReachGridsListsAndMaps) {
    using tsl::Value;
    const Value grid = tsl::ds_grid_create(3, 2);
    const Value totals = tsl::ds_map_create();
    tsl::GridAt(grid, 0, 0) = 5;
    tsl::GridAt(grid, 2, 1) = 5;
    tsl::GridAt(grid, 1, 1) = 3;
    tsl::GridAt(grid, 1, 0) += 4;

    EXPECT_EQ(tsl::game::CountItem(grid, 5, totals).Real(), 2);
    EXPECT_EQ(Value(tsl::MapAt(totals, 5)).Real(), 2);
    EXPECT_TRUE(tsl::MapAdd(totals, "fresh", 1.5));
    EXPECT_FALSE(tsl::MapAdd(totals, "fresh", 9));
    tsl::MapAt(totals, "fresh") += 1;
    EXPECT_EQ(Value(tsl::MapAt(totals, "fresh")).Real(), 2.5);
    EXPECT_EQ(Value(tsl::MapAt(totals, "absent")).Kind(), VALUE_UNDEFINED);

    const Value list = tsl::game::TakeRow(grid, 0);
    EXPECT_EQ(tsl::ds_list_size(list).Real(), 3);
    EXPECT_EQ(Value(tsl::ListAt(list, 0)).Real(), 10);
    EXPECT_EQ(Value(tsl::ListAt(list, 1)).Real(), 8);
    EXPECT_EQ(Value(tsl::ListAt(list, 5)).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Value(tsl::GridAt(grid, 0, 0)).Real(), 0);
    EXPECT_EQ(Value(tsl::GridAt(grid, 1, 1)).Real(), 3);
    tsl::MapAt(totals, "name") = "five";
    EXPECT_EQ(Value(tsl::MapAt(totals, "name")).Text(), std::string("five"));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(DsGameCode, ABadMapIndexInMapAddIsFatal) {
    EXPECT_FALSE(tsl::MapAdd(7, "k", 1));
    EXPECT_EQ(TakeErrors(), " !Data structure with index 7, does not exist");
}

}  // namespace
