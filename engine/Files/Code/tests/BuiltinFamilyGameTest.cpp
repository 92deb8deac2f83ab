// A running game calls built-ins of the families its data file's header registers, through
// the wrappers generated from the same tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "builtins/VertexFormat.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Graphics/Device/VertexFormat.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

// What the game's code left, read by the test.
tsl::Value g_format;

}  // namespace

namespace tsl::game {

// vertex_format_begin(); vertex_format_add_position(); vertex_format_add_colour();
// format = vertex_format_end();
TSL_EVENT(objFormat, Create, 0) {
    vertex_format_begin();
    vertex_format_add_position();
    vertex_format_add_colour();
    g_format = vertex_format_end();
}

}  // namespace tsl::game

namespace {

TEST(BuiltinFamilyGame, ARunningGameBuildsAVertexFormat) {
    const std::vector<uint8_t> image = codetest::OneInstanceGame("Formats", "objFormat", "rmFormats");
    Harness_SetGame(tsl::RegisterGame());
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_MessageText() << Harness_ErrorText();
    EXPECT_EQ(std::string(Harness_ErrorText()), "");
    const VertexFormat* made = VertexFormat_Find(g_format.Int32());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->elementCount, 2);
    EXPECT_EQ(made->stride, 12);  // a 2D position and a packed colour
    Harness_Stop();
    Harness_SetGame(nullptr);
    VertexFormat_FreeAll();
}

}  // namespace
