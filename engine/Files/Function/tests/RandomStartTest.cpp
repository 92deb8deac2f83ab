// The generator is reseeded with 0 when the game starts and when it restarts, so a game that
// never seeds it replays the same sequence.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Files/Function/Random.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/RunState.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

std::vector<uint8_t> OneRoomGame() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.projectName = "Seeds";
    header.roomOrder = {0};
    datafile::WriteHeader(w, header);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = "rmOnly";
    datafile::WriteRooms(w, rooms, header.version);
    return w.Finish();
}

TEST(RandomAtGameStart, StartAndRestartReseedWithZeroAndKeepTheMask) {
    Random_SetOldVersion(true);
    Random_SetSeed(77);
    Random_Next32();
    const std::vector<uint8_t> image = OneRoomGame();
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_MessageText();
    EXPECT_EQ(Random_GetSeed(), 0u);
    EXPECT_EQ(Random_Next32(), 3451936207u);
    EXPECT_EQ(g_RandomState.mask, RANDOM_MASK_OLD);

    Random_SetSeed(5);
    g_NewRoomRequest = ROOM_REQUEST_RESTART;
    Harness_RunFrames(1);
    EXPECT_EQ(Random_GetSeed(), 0u);
    EXPECT_EQ(Random_Next32(), 3451936207u);
    Harness_Stop();
    Random_SetOldVersion(false);
    Random_SetSeed(0);
}

}  // namespace
