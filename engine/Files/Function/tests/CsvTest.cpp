// load_csv: lines and fields into a new grid, the quoting rules, the files it reads and the
// grids it refuses to make.
#include <string>

#include "engine/Files/Function/Csv.h"
#include "engine/Files/Function/tests/FileFormatTestSupport.h"
#include "engine/Files/Support/DataStructures/DsGrid.h"

namespace fileformattest {
namespace {

class Csv : public FileFormatTest {
protected:
    // Rows joined by " / ", cells by "|"; a string cell as its text, anything else shown.
    static std::string Grid(int32_t index) {
        const CDS_Grid* grid = DsGrid_Get(index);
        if (!grid) return "(no grid)";
        std::string text;
        for (int32_t y = 0; y < grid->Height(); ++y) {
            if (y) text += " / ";
            for (int32_t x = 0; x < grid->Width(); ++x) {
                const ScriptValue* cell = grid->Cell(x, y);
                text += (x ? "|" : "") + (cell->Kind() == VALUE_STRING ? Show(cell).substr(2) : Show(cell));
            }
        }
        return text;
    }
    static std::string Load(const std::string& name) {
        const std::string shown = Call("load_csv", {"s:" + name});
        const int32_t grid = Number(shown);
        return grid >= 0 ? Grid(grid) : shown;
    }
};

TEST_F(Csv, LinesAndFieldsBecomeCells) {
    struct Case {
        const char* text;
        const char* grid;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", "a|b / c|d"},
        {"a,b\nc,d\n", "a|b / c|d"},
        {"a,b\rc,d", "a|b / c|d"},
        {"a\r\r\n\nb", "a / b"},
        {"a\n\nb\n", "a /  / b"},
        {"\nb", " / b"},
        {"a,\"b,c\",d", "a|b,c|d"},
        {"\"say \"\"hi\"\"\",x", "say \"hi\"|x"},
        {"\"\"\"\",\"\"", "\"|"},
        {"a,b\nc,d,e,f\ng", "a|b / c|d / g|n:0"},
        {"a,\"open,b\nc,d", "a|open,b / c|d"},
        {"x\"y,\"z\"", "xy|z"},
        {",,", "||"},
    };
    for (const Case& c : cases) {
        WriteFile(Save() + "t.csv", c.text);
        EXPECT_EQ(Load("t.csv"), c.grid) << c.text;
    }
}

TEST_F(Csv, CountsAgreeWithTheSplit) {
    struct Case {
        const char* text;
        int32_t lines;
        int32_t fields;
    };
    const Case cases[] = {
        {"", 0, 0}, {"a", 1, 1}, {"a\r\n\r\nb", 2, 1}, {"a\n\r\nb", 3, 1}, {"\"a,b\",c\nd", 2, 2}, {"\"a\"\"\",b", 1, 2},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Csv_CountLines(text.data()), c.lines) << c.text;
        char** lines = Csv_SplitLines(text.data(), c.lines);
        EXPECT_EQ(lines ? Csv_CountFields(lines[0]) : 0, c.fields) << c.text;
        MemoryManager_Free(lines);
    }
}

TEST_F(Csv, ReadsTheSaveAreaFirstThenTheBundle) {
    WriteFile(Bundle() + "data.csv", "bundle");
    EXPECT_EQ(Load("data.csv"), "bundle");
    WriteFile(Save() + "data.csv", "save");
    EXPECT_EQ(Load("data.csv"), "save");
}

TEST_F(Csv, RefusalsMakeNoGrid) {
    EXPECT_EQ(Load("missing.csv"), "n:-1");
    WriteFile(Save() + "empty.csv", "");
    EXPECT_EQ(Load("empty.csv"), "n:-1");
    // 6001 x 6001 cells is past the cap.
    std::string wide(6000, ',');
    for (int i = 0; i < 6000; ++i) wide += "\n";
    wide += "x";
    WriteFile(Save() + "wide.csv", wide);
    EXPECT_EQ(Load("wide.csv"), "n:-1");
    EXPECT_EQ(Load("../outside.csv"), "n:-1");
    EXPECT_EQ(Call("load_csv", {"n:3"}), "n:-1");
    EXPECT_TRUE(Reported("load_csv - parameter should be a filename"));
    EXPECT_EQ(DsTable_LiveCount(DS_KIND_GRID), 0);
}

}  // namespace
}  // namespace fileformattest
