#include <gtest/gtest.h>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PathsWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"
#include "tools/datafile/tests/WorldChunkCheck.h"

namespace datafile {
namespace {

using datafile_test::ChunkSpan;
using datafile_test::CheckedChunk;
using datafile_test::Golden;
using datafile_test::CheckedText;
using datafile_test::CheckedWord;

std::vector<uint8_t> Write(const std::vector<PathDef>& paths) {
    DataFileWriter w;
    WritePaths(w, paths);
    return w.Finish();
}

TEST(PathsWriter, MatchesHandWorkedBytes) {
    PathDef smooth;
    smooth.name = "pA";
    smooth.kind = 1;
    smooth.closed = true;
    smooth.points = {{1.0f, 2.0f, 100.0f}, {3.5f, -1.0f, 50.0f}};
    PathDef gap;
    gap.absent = true;

    Golden g;
    g.Tag("FORM").U32(87);
    g.Tag("PATH").U32(56);
    g.U32(2).U32(28).U32(0);                   // 16: two slots, the second free
    g.U32(92).U32(1).U32(1).U32(4).U32(2);     // 28: name, kind, closed, precision, M
    g.U32(0x3F800000).U32(0x40000000).U32(0x42C80000);  // 48: 1, 2, 100
    g.U32(0x40600000).U32(0xBF800000).U32(0x42480000);  // 60: 3.5, -1, 50
    g.Tag("STRG").U32(15);
    g.U32(1).U32(88).U32(2).Text("pA");        // text at 92
    EXPECT_EQ(Write({smooth, gap}), g.Bytes());
}

TEST(PathsWriter, RecordsLieInsideTheChunk) {
    std::vector<PathDef> paths(4);
    paths[0].name = "pathA";
    paths[1].name = "pathB";
    paths[1].points.assign(7, PathPointDef{});
    paths[2].absent = true;
    paths[3].points.assign(1, PathPointDef{});  // no name

    const std::vector<uint8_t> file = Write(paths);
    const ChunkSpan chunk = CheckedChunk(file, "PATH");
    ASSERT_EQ(CheckedWord(file, chunk.begin), paths.size());
    for (uint32_t i = 0; i < paths.size(); ++i) {
        const uint32_t record = CheckedWord(file, chunk.begin + 4 + 4 * i);
        if (paths[i].absent) {
            EXPECT_EQ(record, 0u);
            continue;
        }
        ASSERT_TRUE(chunk.Contains(record, 20)) << "path " << i;
        const uint32_t points = CheckedWord(file, record + 16);
        EXPECT_EQ(points, paths[i].points.size());
        EXPECT_TRUE(chunk.Contains(record + 20, points * 12)) << "path " << i;
        const uint32_t name = CheckedWord(file, record);
        if (paths[i].name.empty()) {
            EXPECT_EQ(name, 0u);
        } else {
            EXPECT_EQ(CheckedText(file, name), paths[i].name);
        }
    }
}

}  // namespace
}  // namespace datafile
