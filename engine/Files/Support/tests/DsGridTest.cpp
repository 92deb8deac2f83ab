#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Support/DataStructures/DsGrid.h"
#include "engine/Files/Support/tests/DsTestSupport.h"

namespace {

using dstest::DsTest;
using dstest::Show;
using dstest::Val;

// Numbers without their kind, rows joined by '|': "1 0|0 1".
std::string Cells(const CDS_Grid& grid) {
    std::string text;
    for (int32_t y = 0; y < grid.Height(); ++y) {
        if (y) text += "|";
        for (int32_t x = 0; x < grid.Width(); ++x) {
            const std::string cell = Show(grid.Cell(x, y));
            text += (x ? " " : "") + (cell.rfind("n:", 0) == 0 ? cell.substr(2) : cell);
        }
    }
    return text;
}

// Row y holds y * 10 + x.
void Number(CDS_Grid* grid) {
    for (int32_t y = 0; y < grid->Height(); ++y) {
        for (int32_t x = 0; x < grid->Width(); ++x) {
            Val v("n:0");
            v.v.real = y * 10 + x;
            CDS_Grid::ApplyToCell(DS_GRID_SET, grid->Cell(x, y), &v);
        }
    }
}

class DsGridTest : public DsTest {};

struct AreaCase {
    const char* name;
    bool disk;
    DsGridOp op;
    double a, b, c, d;  // x1 y1 x2 y2, or centre x, centre y, radius
    const char* value;
    const char* expected;  // on a 5 x 4 grid of zeros, or of y * 10 + x for add and multiply
};

TEST_F(DsGridTest, RegionsAndDiscsCoverTheirClippedCells) {
    const AreaCase cases[] = {
        {"rectangle", false, DS_GRID_SET, 1, 1, 3, 2, "n:1", "0 0 0 0 0|0 1 1 1 0|0 1 1 1 0|0 0 0 0 0"},
        {"corners either way", false, DS_GRID_SET, 3, 2, 1, 1, "n:1", "0 0 0 0 0|0 1 1 1 0|0 1 1 1 0|0 0 0 0 0"},
        {"clipped at the edges", false, DS_GRID_SET, -5, -5, 1, 0, "n:1", "1 1 0 0 0|0 0 0 0 0|0 0 0 0 0|0 0 0 0 0"},
        {"wholly outside", false, DS_GRID_SET, 7, 0, 9, 3, "n:1", "0 0 0 0 0|0 0 0 0 0|0 0 0 0 0|0 0 0 0 0"},
        {"disc of radius 0", true, DS_GRID_SET, 2, 3, 0, 0, "n:1", "0 0 0 0 0|0 0 0 0 0|0 0 0 0 0|0 0 1 0 0"},
        {"disc of radius 1", true, DS_GRID_SET, 2, 1, 1, 0, "n:1", "0 0 1 0 0|0 1 1 1 0|0 0 1 0 0|0 0 0 0 0"},
        {"disc off a corner", true, DS_GRID_SET, -0.5, -0.5, 1.6, 0, "n:1", "1 1 0 0 0|1 0 0 0 0|0 0 0 0 0|0 0 0 0 0"},
        {"disc far away", true, DS_GRID_SET, 1e300, -1e300, 5, 0, "n:1", "0 0 0 0 0|0 0 0 0 0|0 0 0 0 0|0 0 0 0 0"},
        {"add", false, DS_GRID_ADD, 0, 0, 1, 1, "n:100", "100 101 2 3 4|110 111 12 13 14|20 21 22 23 24|30 31 32 33 34"},
        {"multiply", true, DS_GRID_MULTIPLY, 4, 3, 0, 0, "n:-1", "0 1 2 3 4|10 11 12 13 14|20 21 22 23 24|30 31 32 33 -34"},
    };
    for (const AreaCase& c : cases) {
        CDS_Grid grid(5, 4);
        if (c.op != DS_GRID_SET) Number(&grid);
        Val v(c.value);
        if (c.disk) {
            grid.ApplyDisk(c.op, c.a, c.b, c.c, &v);
        } else {
            grid.ApplyRegion(c.op, static_cast<int32_t>(c.a), static_cast<int32_t>(c.b), static_cast<int32_t>(c.c),
                             static_cast<int32_t>(c.d), &v);
        }
        EXPECT_EQ(Cells(grid), c.expected) << c.name;
    }
}

TEST_F(DsGridTest, GridRegionsCopyOntoThemselvesWithoutSmearing) {
    struct Case {
        int32_t x1, y1, x2, y2, dx, dy;
        const char* expected;  // of a 5 x 2 grid of y * 10 + x
    } cases[] = {
        {0, 0, 3, 0, 1, 0, "0 0 1 2 3|10 11 12 13 14"},
        {1, 0, 4, 0, 0, 0, "1 2 3 4 4|10 11 12 13 14"},
        {0, 0, 4, 0, 0, 1, "0 1 2 3 4|0 1 2 3 4"},
        {0, 1, 4, 1, 0, 0, "10 11 12 13 14|10 11 12 13 14"},
        {-3, -3, 1, 0, 3, 1, "0 1 2 3 4|10 11 12 0 1"},  // clipped source, clipped destination
    };
    for (const Case& c : cases) {
        CDS_Grid grid(5, 2);
        Number(&grid);
        grid.ApplyGridRegion(DS_GRID_SET, &grid, c.x1, c.y1, c.x2, c.y2, c.dx, c.dy);
        EXPECT_EQ(Cells(grid), c.expected) << c.x1 << "," << c.y1 << " to " << c.dx << "," << c.dy;
    }
}

TEST_F(DsGridTest, CellArithmeticTreatsStringsApart) {
    struct Case {
        DsGridOp op;
        const char* cell;
        const char* value;
        const char* expected;
    } cases[] = {
        {DS_GRID_ADD, "s:ab", "s:cd", "s:abcd"},
        {DS_GRID_ADD, "s:ab", "n:5", "n:5"},
        {DS_GRID_ADD, "n:5", "s:ab", "s:ab"},
        {DS_GRID_ADD, "i:2", "n:0.5", "n:2.5"},
        {DS_GRID_MULTIPLY, "s:ab", "n:5", "s:ab"},
        {DS_GRID_MULTIPLY, "n:3", "s:ab", "n:3"},
        {DS_GRID_MULTIPLY, "n:3", "i:4", "n:12"},
    };
    for (const Case& c : cases) {
        Val cell(c.cell), value(c.value);
        CDS_Grid::ApplyToCell(c.op, &cell, &value);
        EXPECT_EQ(cell.Show(), c.expected) << c.cell << " " << c.value;
    }
    // No fixed buffer limits a joined text.
    Val cell(std::string("s:") + std::string(2000, 'a')), more(std::string("s:") + std::string(2000, 'b'));
    CDS_Grid::ApplyToCell(DS_GRID_ADD, &cell, &more);
    EXPECT_EQ(std::strlen(ScriptValue_GetText(&cell)), 4000u);
}

TEST_F(DsGridTest, OutOfRangeCellsOnlyWriteTheConsoleLine) {
    CDS_Grid grid(3, 2);
    Val v("n:5");
    grid.ApplyAt(7, DS_GRID_ADD, 0, 2, &v);
    grid.ApplyAt(7, DS_GRID_SET, -1, 0, &v);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"Grid 7, index out of bounds writing [0,2] - size is [3,2]\n",
                                                       "Grid 7, index out of bounds writing [-1,0] - size is [3,2]\n"}));
    grid.ApplyAt(7, DS_GRID_ADD, 2, 1, &v);
    EXPECT_EQ(Cells(grid), "0 0 0|0 0 5");
    EXPECT_EQ(grid.CellChecked(3, 0), nullptr);
    EXPECT_EQ(grid.CellChecked(0, -1), nullptr);
}

TEST_F(DsGridTest, StatisticsAndSearches) {
    CDS_Grid grid(3, 2);
    Number(&grid);  // 0 1 2 | 10 11 12
    Val out("u");
    grid.RegionSum(0, 0, 2, 1, &out);
    EXPECT_EQ(out.Show(), "n:36");
    grid.RegionMean(1, 0, 1, 1, &out);
    EXPECT_EQ(out.Show(), "n:6");
    grid.RegionMax(0, 0, 2, 1, &out);
    EXPECT_EQ(out.Show(), "n:12");
    grid.RegionMin(2, 1, 0, 0, &out);
    EXPECT_EQ(out.Show(), "n:0");
    grid.DiskSum(0, 0, 1, &out);  // (0,0) (1,0) (0,1)
    EXPECT_EQ(out.Show(), "n:11");
    grid.DiskMax(0, 0, 1, &out);
    EXPECT_EQ(out.Show(), "n:10");

    // Outside the grid: sums are 0, the maximum leaves the result alone.
    Val untouched("s:keep");
    grid.RegionMax(5, 5, 9, 9, &untouched);
    EXPECT_EQ(untouched.Show(), "s:keep");
    grid.RegionSum(5, 5, 9, 9, &out);
    EXPECT_EQ(out.Show(), "n:0");

    // Columns come first: 7 at (2, 0) and (0, 1) is found at x 0.
    Val seven("n:7");
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(2, 0), &seven);
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(0, 1), &seven);
    grid.RegionValueX(0, 0, 2, 1, &seven, &out);
    EXPECT_EQ(out.Show(), "n:0");
    grid.RegionValueY(0, 0, 2, 1, &seven, &out);
    EXPECT_EQ(out.Show(), "n:1");
    grid.DiskValueExists(2, 0, 0, &seven, &out);
    EXPECT_EQ(out.Show(), "n:1");
    Val absent("n:99");
    grid.RegionValueExists(0, 0, 2, 1, &absent, &out);
    EXPECT_EQ(out.Show(), "n:0");
    grid.DiskValueX(1, 1, 5, &absent, &out);
    EXPECT_EQ(out.Show(), "n:-1");
}

TEST_F(DsGridTest, SumsReadCellsAsArgumentsWhileDiscSumsSkipThem) {
    CDS_Grid grid(2, 1);
    Val text("s:abc"), three("n:3");
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(0, 0), &text);
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(1, 0), &three);
    Val out("u");
    grid.DiskSum(0, 0, 5, &out);
    EXPECT_EQ(out.Show(), "n:3");
    grid.DiskMean(0, 0, 5, &out);
    EXPECT_EQ(out.Show(), "n:3");
    EXPECT_EQ(TakeErrors(), "");
    grid.RegionSum(0, 0, 1, 0, &out);
    EXPECT_NE(TakeErrors(), "");  // the argument reader's conversion error
}

TEST_F(DsGridTest, MaximumWarnsOnceAboutMixedKinds) {
    CDS_Grid grid(3, 1);
    Val three("n:3"), text("s:x"), five("n:5");
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(0, 0), &three);
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(1, 0), &text);
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(2, 0), &five);
    Val out("u");
    grid.RegionMax(0, 0, 2, 0, &out);
    EXPECT_EQ(console.lines, std::vector<std::string>{"Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"});
    console.lines.clear();
    grid.DiskMin(1, 0, 2, &out);
    EXPECT_EQ(console.lines, std::vector<std::string>{"Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n"});
    console.lines.clear();
    g_DsRuntimeChecks = false;
    grid.RegionMin(0, 0, 2, 0, &out);
    g_DsRuntimeChecks = true;
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(DsGridTest, SortMovesWholeRows) {
    CDS_Grid grid(2, 4);
    const double keys[] = {3, 1, 2, 1};
    for (int32_t y = 0; y < 4; ++y) {
        Val k("n:0"), tag("n:0");
        k.v.real = keys[y];
        tag.v.real = y;
        CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(0, y), &k);
        CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(1, y), &tag);
    }
    grid.Sort(2, 1);  // the column equal to the width
    EXPECT_EQ(Cells(grid), "3 0|1 1|2 2|1 3");
    grid.Sort(0, 1);
    EXPECT_EQ(Cells(grid), "1 1|1 3|2 2|3 0");
    grid.Sort(0, -1);
    EXPECT_EQ(Cells(grid), "3 0|2 2|1 1|1 3");
}

TEST_F(DsGridTest, SizesAndCopies) {
    CDS_Grid grid(3, 2);
    Number(&grid);
    Val text("s:dropped");
    CDS_Grid::ApplyToCell(DS_GRID_SET, grid.Cell(2, 0), &text);
    grid.Resize(2, 4);
    EXPECT_EQ(Cells(grid), "0 1|10 11|0 0|0 0");
    CDS_Grid copy(1, 1);
    copy.Copy(&grid);
    EXPECT_EQ(Cells(copy), Cells(grid));
    grid.Copy(&grid);  // the destination is emptied before the source is read
    EXPECT_EQ(Cells(grid), "0 0|0 0|0 0|0 0");
    Val v("n:4");
    grid.Fill(&v);
    EXPECT_EQ(Cells(grid), "4 4|4 4|4 4|4 4");

    CDS_Grid empty(0, 5);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 5);
    empty.ApplyRegion(DS_GRID_SET, 0, 0, 9, 9, &v);
    empty.ApplyDisk(DS_GRID_SET, 0, 0, 9, &v);
    Val out("u");
    empty.RegionMax(0, 0, 9, 9, &out);
    EXPECT_EQ(out.Show(), "u");
    CDS_Grid negative(-3, 4);
    EXPECT_EQ(negative.Width(), 0);
    EXPECT_EQ(negative.CellChecked(0, 0), nullptr);
}

int32_t g_next = 0;
int32_t Cycle(int32_t n) { return g_next++ % n; }

TEST_F(DsGridTest, ShuffleKeepsEveryCell) {
    CDS_Grid grid(3, 3);
    Number(&grid);
    grid.Shuffle(Cycle);
    std::vector<double> seen;
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) seen.push_back(grid.Cell(x, y)->real);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 2, 10, 11, 12, 20, 21, 22}));
}

}  // namespace
