// The data file switches the object runtime on in its header and names its scripts in SCPT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Script/JSObject.h"
#include "engine/Files/Script/Script.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/ScriptsWriter.h"

namespace tsl::game {

// function Seven() { return 7; }
TSL_SCRIPT(Seven) { return 7; }

}  // namespace tsl::game

namespace {

constexpr uint32_t kObjectRuntimeFlag = 0x8000;

std::vector<uint8_t> Game(uint32_t flags, const std::vector<datafile::ScriptDef>& scripts) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = "Objects";
    header.roomOrder = {0};
    header.flags = flags;
    datafile::WriteHeader(w, header);
    datafile::WriteScripts(w, scripts);
    datafile::RoomDef room;
    room.name = "rmStart";
    datafile::WriteRooms(w, {room}, header.version);
    datafile::WriteCode(w, header.version, {datafile::CodeEntryDef{"tsl_Script_Seven", {}, 0, 0, -1}});
    return w.Finish();
}

class ObjectRuntimeLoad : public testing::Test {
protected:
    void SetUp() override { Harness_SetGame(tsl::RegisterGame()); }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
    }
    bool Start(uint32_t flags, const std::vector<datafile::ScriptDef>& scripts) {
        image_ = Game(flags, scripts);
        return Harness_Start(image_.data(), image_.size());
    }
    std::vector<uint8_t> image_;
};

TEST_F(ObjectRuntimeLoad, TheHeaderFlagStartsTheRuntime) {
    ASSERT_TRUE(Start(kObjectRuntimeFlag, {})) << Harness_MessageText();
    EXPECT_TRUE(JS_Runtime_IsOn());
    EXPECT_NE(g_JSObjectPrototype, nullptr);
    EXPECT_NE(JS_NewPlainObject()->prototype, nullptr);
    Harness_Stop();
    ASSERT_TRUE(Start(0, {})) << Harness_MessageText();
    EXPECT_FALSE(JS_Runtime_IsOn());
    EXPECT_EQ(g_JSObjectPrototype, nullptr);
}

TEST_F(ObjectRuntimeLoad, ScriptsAreBoundToTheirCodeEntriesBody) {
    datafile::ScriptDef renamed{false, "LuckyNumber", 0};
    datafile::ScriptDef empty{true, "", 0};
    ASSERT_TRUE(Start(0, {renamed, empty})) << Harness_MessageText();
    ASSERT_EQ(Script_ResourceCount(), 2);
    EXPECT_FALSE(Script_Resource(1)->present);
    const int32_t index = Script_Find("LuckyNumber");
    ASSERT_GE(index, 0);
    EXPECT_STREQ(Script_Get(index)->compiled->name, "tsl_Script_Seven");
}

TEST_F(ObjectRuntimeLoad, AScriptWithoutCompiledCodeStopsTheStart) {
    EXPECT_FALSE(Start(0, {datafile::ScriptDef{false, "Lost", 4}}));
    ASSERT_NE(g_ErrorLastText, nullptr);
    EXPECT_STREQ(g_ErrorLastText->text, "COMPILATION ERROR in Script: Lost\nno compiled script for its code entry");
}

}  // namespace
