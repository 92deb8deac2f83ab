#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Function/DebugOutput.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

using valuetest::Val;

// Every piece the output console is given, in order.
class RecordingConsole : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        std::string text(static_cast<size_t>(std::vsnprintf(nullptr, 0, format, copy)), '\0');
        va_end(copy);
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        va_end(args);
        pieces.push_back(text);
    }
    std::vector<std::string> pieces;
};

class DebugPrint : public testing::Test {
protected:
    void SetUp() override {
        previous_ = g_OutputConsole;
        g_OutputConsole = &console_;
        Debug_FreeMessages();
    }
    void TearDown() override {
        g_OutputConsole = previous_;
        g_GameHeader.version2 = false;
        g_GameHeader.debuggerDisabled = 0;
        Debug_FreeMessages();
    }
    RecordingConsole console_;
    tagIConsole* previous_ = nullptr;
};

TEST_F(DebugPrint, LongTextsGoOutInPiecesAndEndTheLineOnce) {
    const std::string a(1023, 'a'), b(1023, 'b');
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {a + b, {a, b + "\n"}},
        {std::string(1024, 'c'), {std::string(1024, 'c') + "\n"}},
        {a + "xy", {a, "xy\n"}},
        {a + a + "z", {a, a, "z\n"}},
        {"", {"\n"}},
    };
    for (const auto& c : cases) {
        console_.pieces.clear();
        Val text("s:" + c.text);
        Debug_PrintValue(&text.v);
        EXPECT_EQ(console_.pieces, c.pieces) << c.text.size();
    }
}

TEST_F(DebugPrint, OtherValuesPrintAsTheirText) {
    const struct {
        const char* value;
        const char* line;
    } cases[] = {{"n:3", "3\n"}, {"n:1.5", "1.50\n"}, {"u", "undefined\n"}, {"s0", "\n"}, {"a", "{ { 5 },  }\n"}};
    for (const auto& c : cases) {
        console_.pieces.clear();
        Val v(c.value);
        Debug_PrintValue(&v.v);
        EXPECT_EQ(console_.pieces, std::vector<std::string>{c.line}) << c.value;
    }
}

TEST_F(DebugPrint, ADebuggerGetsTheTextOnlyWhereTheGameAllowsOne) {
    Val text("s:hello");
    const struct {
        bool version2;
        uint8_t disabled;
        int32_t messages;
    } cases[] = {{false, 0, 0}, {true, 1, 0}, {true, 0, 1}};
    for (const auto& c : cases) {
        Debug_FreeMessages();
        g_GameHeader.version2 = c.version2;
        g_GameHeader.debuggerDisabled = c.disabled;
        Debug_PrintValue(&text.v);
        ASSERT_EQ(Debug_MessageCount(), c.messages);
        if (c.messages) {
            int32_t kind = 0;
            EXPECT_STREQ(Debug_Message(0, &kind), "hello");
            EXPECT_EQ(kind, DEBUG_MESSAGE_OUTPUT);
        }
    }
}

TEST(FileNameList, KeepsEachNameOnceAndSkipsTheDotEntries) {
    FileNameList list;
    const struct {
        const char* name;
        bool added;
    } cases[] = {{".", false}, {"..", false}, {"save.dat", true}, {"save.dat", false},
                 {"Save.dat", true}, {"...", true}, {"", true}, {"", false}};
    for (const auto& c : cases) {
        const char* stored = list.AddUnique(c.name);
        EXPECT_EQ(stored != nullptr, c.added) << c.name;
        if (stored) {
            EXPECT_STREQ(stored, c.name);
            EXPECT_NE(stored, c.name);
        }
    }
    ASSERT_EQ(list.Count(), 4);
    EXPECT_STREQ(list.At(0), "save.dat");
    EXPECT_STREQ(list.At(1), "Save.dat");
    EXPECT_EQ(list.At(4), nullptr);
    EXPECT_EQ(list.AddUnique(nullptr), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

}  // namespace
