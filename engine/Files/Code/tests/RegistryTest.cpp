#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Script/Script.h"

namespace {

void BuiltinA(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void BuiltinB(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void BuiltinC(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        Builtin_Shutdown();
        Script_Reset();
    }
    void TearDown() override {
        Builtin_Shutdown();
        Script_Reset();
    }

    static BuiltinFunctionEntry* Entry(int32_t index) {
        BuiltinFunctionEntry* entry = nullptr;
        Builtin_GetEntry(index, &entry, nullptr, nullptr);
        return entry;
    }
    static int32_t Find(const char* name) {
        int32_t id = 12345;
        const bool found = Code_FindFunction(name, &id);
        EXPECT_EQ(found, id != -1) << name;
        return id;
    }
};

TEST_F(RegistryTest, GrowsByFiveHundredEntriesAndKeepsThem) {
    struct Case {
        int32_t registrations;
        int32_t capacity;
    };
    const Case cases[] = {{0, 0}, {1, 500}, {500, 500}, {501, 1000}, {1000, 1000}, {1001, 1500}};
    for (const Case& c : cases) {
        Builtin_Shutdown();
        for (int32_t i = 0; i < c.registrations; ++i) {
            Builtin_Register(("f" + std::to_string(i)).c_str(), BuiltinA, i % 4 - 1);
        }
        EXPECT_EQ(Builtin_Count(), c.registrations) << c.registrations;
        EXPECT_EQ(Builtin_Capacity(), c.capacity) << c.registrations;
        // Entries written before a growth survive it, each at its registration index.
        for (int32_t i : {0, 499, 500, c.registrations - 1}) {
            if (i < 0 || i >= c.registrations) continue;
            ASSERT_NE(Entry(i), nullptr);
            EXPECT_EQ(std::string(Entry(i)->name), "f" + std::to_string(i));
            EXPECT_EQ(Entry(i)->argumentCount, i % 4 - 1);
            EXPECT_EQ(Entry(i)->reserved, -1);
            EXPECT_EQ(Find(("f" + std::to_string(i)).c_str()), i);
        }
    }
    Builtin_Shutdown();
    EXPECT_EQ(Builtin_Count(), 0);
    EXPECT_EQ(Builtin_Capacity(), 0);
}

TEST_F(RegistryTest, NamesAreCutToSixtyThreeCharacters) {
    const std::string longName(70, 'n');
    Builtin_Register(longName.c_str(), BuiltinA, 0);
    Builtin_Register(std::string(63, 'k').c_str(), BuiltinB, 0);
    EXPECT_EQ(std::string(Entry(0)->name), std::string(63, 'n'));
    EXPECT_EQ(std::string(Entry(1)->name), std::string(63, 'k'));
}

TEST_F(RegistryTest, DuplicateNamesKeepBothAndTheFirstWins) {
    Builtin_Register("dup", BuiltinA, 1);
    Builtin_Register("other", BuiltinA, 1);
    Builtin_Register("dup", BuiltinB, 2);
    EXPECT_EQ(Builtin_Count(), 3);
    EXPECT_EQ(Find("dup"), 0);

    Builtin_Replace("dup", BuiltinC);
    EXPECT_EQ(Entry(0)->function, BuiltinC);
    EXPECT_EQ(Entry(2)->function, BuiltinB);
    EXPECT_EQ(Entry(0)->argumentCount, 1);

    Builtin_Replace("missing", BuiltinC);
    Builtin_Replace(nullptr, BuiltinC);
    EXPECT_EQ(Entry(1)->function, BuiltinA);
}

TEST_F(RegistryTest, ScriptsShadowBuiltinsAndTheLastScriptWins) {
    Builtin_Register("abs", BuiltinA, 1);
    Builtin_Register("jump", BuiltinA, 0);
    Script_Add("walk", nullptr, 0);
    Script_Add("jump", nullptr, 1);
    Script_Add("jump", nullptr, 2);

    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"abs", 0}, {"jump", 100002}, {"walk", 100000}, {"Abs", -1}, {"nothing", -1}, {"", -1}, {nullptr, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.name), c.id) << (c.name ? c.name : "(null)");
}

TEST_F(RegistryTest, GetEntryOutsideTheRegistryLeavesOutputsUntouched) {
    Builtin_Register("a", BuiltinA, 3);
    Builtin_Register("b", BuiltinB, -1);
    BuiltinFunctionEntry sentinelEntry{};
    for (int32_t index : {-1, 2, 3, INT32_MIN, INT32_MAX}) {
        BuiltinFunctionEntry* entry = &sentinelEntry;
        BuiltinFunction function = BuiltinC;
        int32_t count = 77;
        Builtin_GetEntry(index, &entry, &function, &count);
        EXPECT_EQ(entry, &sentinelEntry) << index;
        EXPECT_EQ(function, BuiltinC) << index;
        EXPECT_EQ(count, 77) << index;
    }
    BuiltinFunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    int32_t count = 0;
    Builtin_GetEntry(1, &entry, &function, &count);
    EXPECT_EQ(std::string(entry->name), "b");
    EXPECT_EQ(function, BuiltinB);
    EXPECT_EQ(count, -1);
}

// Every line a console is given, in order.
class RecordingConsole : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void Output(const char* format, ...) override {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

TEST_F(RegistryTest, FamilyRegistrationWritesEveryStepNameInOrder) {
    RecordingConsole console;
    tagIConsole* previous = g_DebugConsole;
    g_DebugConsole = &console;
    InitTSLFunctions();
    g_DebugConsole = previous;

    const std::vector<std::string> expected = {
        "HighScore..", "Game..",   "Math..",   "Graphic..",   "Action..",  "File..",   "Resource..",
        "Interaction..", "3D..",   "Particle..", "Misc..",    "DS..",      "Sound..",  "Physics..",
        "Gamepad..",   "Buffers..", "Networking..", "Shaders..", "Quorrin..", "Fini\n",
    };
    EXPECT_EQ(console.lines, expected);
}

}  // namespace
