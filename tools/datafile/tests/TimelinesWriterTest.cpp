#include "tools/datafile/TimelinesWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/datafile/tests/ResourceGolden.h"

namespace datafile {
namespace {

using datafile_test::Golden;

// Moments with code 5, no event, and code 0 (a real index, not "none").
TEST(TimelinesTest, GoldenBytes) {
    DataFileWriter w;
    WriteTimelines(w, {TimelineDef{true, "", {}}, TimelineDef{false, "t", {{0, 5}, {10, -1}, {30, 0}}}});

    Golden g;
    g.Tag("FORM").U32(162);
    g.Tag("TMLN").U32(132);
    g.U32(2).U32(0).U32(28);
    g.U32(168).U32(3);
    g.I32(0).U32(60).I32(10).U32(0).I32(30).U32(104);
    EXPECT_EQ(g.Size(), 60u);
    g.U32(1).U32(68).Zeros(32).I32(5);
    g.U32(1).U32(112).Zeros(32).I32(0);
    EXPECT_EQ(g.Size(), 148u);
    g.Tag("STRG").U32(14).U32(1).U32(164).U32(1).Text("t");
    EXPECT_EQ(w.Finish(), g.Bytes());
}

TEST(TimelinesTest, MomentsOutOfTimeOrderAreRefused) {
    DataFileWriter w;
    EXPECT_THROW(WriteTimelines(w, {TimelineDef{false, "t", {{10, 1}, {5, 2}}}}), std::invalid_argument);
}

}  // namespace
}  // namespace datafile
