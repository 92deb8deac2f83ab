#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Script/Script.h"

namespace {

// An image laid out by hand: the payload at 0 (count, offsets), entries at 16 and 24, names
// from 32. Slot 1 has no script.
//   0: 03 00 00 00  10 00 00 00  00 00 00 00  18 00 00 00
//  16: 20 00 00 00  05 00 00 00  26 00 00 00  02 00 00 00
//  32: "Alpha\0" "Beta\0"
std::vector<uint8_t> Image() {
    const uint32_t words[] = {3, 16, 0, 24, 32, 5, 38, 2};
    std::vector<uint8_t> image(sizeof words);
    std::memcpy(image.data(), words, sizeof words);
    for (const char* name : {"Alpha", "Beta"}) image.insert(image.end(), name, name + std::strlen(name) + 1);
    return image;
}

class ScriptResources : public testing::Test {
protected:
    void TearDown() override {
        Script_Free();
        Code_BindBodies(nullptr, 0);
    }
};

TEST_F(ScriptResources, SlotsKeepTheirNamesAndCodeIndexes) {
    const std::vector<uint8_t> image = Image();
    const char* damage = nullptr;
    ASSERT_TRUE(Script_Load(image.data(), 16, image.data(), image.size(), &damage));
    ASSERT_EQ(Script_ResourceCount(), 3);
    EXPECT_STREQ(Script_Resource(0)->name, "Alpha");
    EXPECT_EQ(Script_Resource(0)->codeIndex, 5);
    EXPECT_FALSE(Script_Resource(1)->present);
    EXPECT_STREQ(Script_Resource(2)->name, "Beta");
    EXPECT_EQ(Script_Resource(3), nullptr);
    EXPECT_EQ(Script_Resource(-1), nullptr);
}

TEST_F(ScriptResources, DamageIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        size_t at;       // word to change
        uint32_t value;
        size_t payload;  // payload size
        const char* damage;
    };
    const Case cases[] = {
        {"payload without a count", 0, 3, 2, "no script count"},
        {"count past the payload", 0, 9, 16, "script count larger than the chunk"},
        {"entry past the image", 1, 60, 16, "script entry outside the file"},
        {"name past the image", 4, 400, 16, "script name outside the file"},
        {"name without its end", 6, 43, 16, "script name outside the file"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = Image();
        std::memcpy(image.data() + 4 * c.at, &c.value, 4);
        if (std::strcmp(c.what, "name without its end") == 0) image.back() = 'x';
        const char* damage = nullptr;
        EXPECT_FALSE(Script_Load(image.data(), c.payload, image.data(), image.size(), &damage)) << c.what;
        EXPECT_STREQ(damage, c.damage) << c.what;
        EXPECT_EQ(Script_ResourceCount(), 0) << c.what;
    }
}

ScriptValue* Body(CInstance*, CInstance*, ScriptValue* result, int32_t, ScriptValue**) { return result; }

TEST_F(ScriptResources, PrepareBindsEachSlotToItsCompiledBody) {
    const std::vector<uint8_t> image = Image();
    ASSERT_TRUE(Script_Load(image.data(), 16, image.data(), image.size(), nullptr));
    static const ScriptTableEntry alpha{"tsl_Script_Alpha", Body, nullptr};
    static const ScriptTableEntry beta{"tsl_Script_Beta", Body, nullptr};
    const ScriptTableEntry* bodies[6] = {nullptr, nullptr, &beta, nullptr, nullptr, &alpha};
    Code_BindBodies(bodies, 6);
    EXPECT_TRUE(Script_Prepare());
    ASSERT_GE(Script_Find("Alpha"), 0);
    EXPECT_EQ(Script_Get(Script_Find("Alpha"))->compiled, &alpha);
    EXPECT_EQ(Script_Get(Script_Find("Beta"))->compiled, &beta);

    // A code entry without a compiled script stops the start.
    bodies[5] = nullptr;
    Script_Reset();
    g_Headless = true;
    EXPECT_FALSE(Script_Prepare());
    ASSERT_NE(g_ErrorLastText, nullptr);
    EXPECT_STREQ(g_ErrorLastText->text, "COMPILATION ERROR in Script: Alpha\nno compiled script for its code entry");
    EXPECT_TRUE(g_ErrorGameEnding);
    g_ErrorGameEnding = false;
    g_ErrorOccurred = false;
    g_NewRoomRequest = 0;
    ScriptString_Release(g_ErrorLastText);
    g_ErrorLastText = nullptr;
    g_Headless = false;
}

}  // namespace
