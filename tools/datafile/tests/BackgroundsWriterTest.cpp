#include "tools/datafile/BackgroundsWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/tests/ResourceGolden.h"

namespace datafile {
namespace {

using datafile_test::Golden;

TEST(BackgroundsTest, GoldenBytesWithTileSetAndEmptySlot) {
    DataFileWriter w;
    std::vector<Label> entries = WriteTexturePageEntries(w, {{0, 0, 48, 16, 0, 0, 48, 16, 48, 16, 0}});
    BackgroundDef b;
    b.name = "b";
    b.transparent = true;
    b.preload = true;
    b.entry = 0;
    b.tileSet = {2, 16, 8, 2, 1, 3, 2, 2, 7, 9, {0, 1, 2, 3}};
    BackgroundDef empty;
    empty.absent = true;
    WriteBackgrounds(w, {b, empty}, entries);

    Golden g;
    g.Tag("FORM").U32(160);
    g.Tag("TPAG").U32(30).U32(1).U32(24);
    g.I16(0).I16(0).I16(48).I16(16).I16(0).I16(0).I16(48).I16(16).I16(48).I16(16).I16(0);
    EXPECT_EQ(g.Size(), 46u);
    g.Tag("BGND").U32(92);
    g.U32(2).U32(66).U32(0);
    g.U32(166).U32(1).U32(0).U32(1).U32(24).U32(2);
    g.U32(16).U32(8).U32(2).U32(1).U32(3).U32(2).U32(2).U32(0).U32(7).U32(9);
    g.U32(0).U32(1).U32(2).U32(3);
    EXPECT_EQ(g.Size(), 146u);
    g.Tag("STRG").U32(14).U32(1).U32(162).U32(1).Text("b");
    EXPECT_EQ(w.Finish(), g.Bytes());
}

TEST(BackgroundsTest, DefinitionsTheRecordCannotHoldAreRefused) {
    BackgroundDef shortTiles;
    shortTiles.tileSet.tileCount = 2;
    shortTiles.tileSet.framesPerTile = 2;
    shortTiles.tileSet.tiles = {1, 2, 3};
    BackgroundDef badEntry;
    badEntry.entry = 1;
    for (const BackgroundDef& b : {shortTiles, badEntry}) {
        DataFileWriter w;
        EXPECT_THROW(WriteBackgrounds(w, {b}, {w.NewLabel()}), std::invalid_argument);
    }
}

}  // namespace
}  // namespace datafile
