#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Run/EngineHooks.h"

namespace {

void BuiltinA(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void BuiltinB(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}
void BuiltinC(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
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

TEST_F(RegistryTest, TheFirstEntryOfANameWinsAcrossGrowthAndShutdown) {
    for (int32_t i = 0; i < 600; ++i) {
        const bool dup = i == 10 || i == 550;
        Builtin_Register(dup ? "dup" : ("f" + std::to_string(i)).c_str(), dup ? BuiltinA : BuiltinB, i);
    }
    EXPECT_EQ(Find("dup"), 10);
    Builtin_Replace("dup", BuiltinC);
    EXPECT_EQ(Entry(10)->function, BuiltinC);
    EXPECT_EQ(Entry(550)->function, BuiltinA);

    // A cut name is found by the 63 characters it kept.
    Builtin_Register(std::string(70, 'x').c_str(), BuiltinA, 0);
    EXPECT_EQ(Find(std::string(63, 'x').c_str()), 600);
    EXPECT_EQ(Find(std::string(70, 'x').c_str()), -1);

    Builtin_Shutdown();
    EXPECT_EQ(Find("dup"), -1);
    Builtin_Register("other", BuiltinA, 0);
    Builtin_Register("dup", BuiltinB, 0);
    EXPECT_EQ(Find("dup"), 1);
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

    // A script without a name is never found; a reset forgets every name.
    Script_Add(nullptr, nullptr, 3);
    EXPECT_EQ(Script_Find("jump"), 2);
    Script_Reset();
    EXPECT_EQ(Find("jump"), 1);
    Script_Add("abs", nullptr, 0);
    EXPECT_EQ(Find("abs"), 100000);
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

// ---- Writing a family ----------------------------------------------------------------------

// What the last call of Recorder saw: its count, its argument block and the kinds of the
// first three values in it.
struct Seen {
    int32_t argc = -9;
    ScriptValue* args = nullptr;
    uint32_t kinds[3] = {};
};
Seen g_seen;

void Recorder(ScriptValue*, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    g_seen.argc = argc;
    g_seen.args = args;
    for (int32_t i = 0; i < 3; ++i) g_seen.kinds[i] = args[i].Kind();
}

TEST(BuiltinFamily, MissingArgumentsReadAsUndefinedAndTheCountStaysTheCallers) {
    const BuiltinFunction reading = Builtin_Reading<Recorder, 3>();
    ScriptValue given[3];
    for (ScriptValue& v : given) ScriptValue_SetReal(&v, 1);
    struct Case {
        int32_t argc;
        uint32_t kinds[3];
    };
    const Case cases[] = {
        {0, {VALUE_UNDEFINED, VALUE_UNDEFINED, VALUE_UNDEFINED}},
        {1, {VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED}},
        {2, {VALUE_REAL, VALUE_REAL, VALUE_UNDEFINED}},
        {3, {VALUE_REAL, VALUE_REAL, VALUE_REAL}},
    };
    for (const Case& c : cases) {
        reading(nullptr, nullptr, nullptr, c.argc, c.argc ? given : nullptr);
        EXPECT_EQ(g_seen.argc, c.argc);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(g_seen.kinds[i], c.kinds[i]) << c.argc << " " << i;
    }
    // A full call reaches the function with the caller's own block.
    EXPECT_EQ(g_seen.args, given);
}

TEST(BuiltinFamily, TableLinesBecomeRowsInOrder) {
    const BuiltinRow rows[] = {
        BUILTIN(reads_two, Recorder, 2)
        BUILTIN_KEYWORD(bool, Recorder, 1)
        BUILTIN(any_count, Recorder, -1)
        BUILTIN_READS(reads_what_is_given, Recorder, 3, 0)
        BUILTIN_READS(reads_more, Recorder, 1, 2)
    };
    struct Expected {
        const char* name;
        int32_t count;
        bool padded;
    };
    const Expected expected[] = {
        {"reads_two", 2, true}, {"bool", 1, true}, {"any_count", -1, false},
        {"reads_what_is_given", 3, false}, {"reads_more", 1, true},
    };
    ASSERT_EQ(std::size(rows), std::size(expected));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_STREQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].argumentCount, expected[i].count) << expected[i].name;
        EXPECT_EQ(rows[i].function != &Recorder, expected[i].padded) << expected[i].name;
    }
    EXPECT_EQ(rows[0].function, (Builtin_Reading<Recorder, 2>()));  // one padded function per read count

    Builtin_Shutdown();
    Builtin_RegisterRows(rows);
    ASSERT_EQ(Builtin_Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        BuiltinFunctionEntry* entry = nullptr;
        Builtin_GetEntry(i, &entry, nullptr, nullptr);
        EXPECT_STREQ(entry->name, rows[i].name);
        EXPECT_EQ(entry->function, rows[i].function);
    }
    Builtin_Shutdown();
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
