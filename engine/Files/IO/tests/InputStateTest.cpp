#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// One window message between two steps.
struct Msg {
    enum Kind { DOWN, REPEAT, UP, CHAR, MDOWN, MUP, WHEEL_UP, WHEEL_DOWN, MOVE } kind;
    int32_t a = 0, b = 0, c = 0;
};

void Send(const Msg& m) {
    switch (m.kind) {
        case Msg::DOWN: IO_OnKeyDown(m.a, false); break;
        case Msg::REPEAT: IO_OnKeyDown(m.a, true); break;
        case Msg::UP: IO_OnKeyUp(m.a); break;
        case Msg::CHAR: IO_OnChar(m.a); break;
        case Msg::MDOWN: IO_OnMouseDown(m.a, m.b, m.c); break;
        case Msg::MUP: IO_OnMouseUp(m.a, m.b, m.c); break;
        case Msg::WHEEL_UP: IO_OnWheelUp(nullptr); break;
        case Msg::WHEEL_DOWN: IO_OnWheelDown(nullptr); break;
        case Msg::MOVE: IO_OnMouseMove(m.b, m.c); break;
    }
}

// The step's state of one key or button as "d p r" flags and the current key.
std::string KeyFlags(int32_t key) {
    return std::string(IO_KeyDown(key) ? "d" : "-") + (IO_KeyPressed(key) ? "p" : "-") + (IO_KeyReleased(key) ? "r" : "-");
}
std::string ButtonFlags(int32_t button) {
    return std::string(IO_MouseButtonDown(button) ? "d" : "-") + (IO_MouseButtonPressed(button) ? "p" : "-") +
           (IO_MouseButtonReleased(button) ? "r" : "-");
}

bool g_lshift = false;
bool ShiftHook(int32_t key) { return key == VK_LSHIFT && g_lshift; }
void CursorHook(int32_t* x, int32_t* y) {
    *x = 1000;
    *y = 2000;
}

class InputState : public ::testing::Test {
protected:
    void SetUp() override {
        IO_SetRecording(nullptr, nullptr);
        IO_Init();
        const IOPlatformHooks hooks = {ShiftHook, CursorHook};
        IO_SetPlatformHooks(&hooks);
        g_lshift = false;
        IO_Update();  // the first step makes the pending record equal to the current state
    }
    void TearDown() override {
        IO_SetPlatformHooks(nullptr);
        IO_Shutdown();
    }
    // Delivers the messages, then runs one step.
    static void Step(const std::vector<Msg>& messages) {
        for (const Msg& m : messages) Send(m);
        IO_Update();
    }
};

// Each case: steps of messages, and after each step the flags of the key watched and the
// current key.
struct KeyCase {
    const char* name;
    int32_t watched;
    std::vector<std::vector<Msg>> steps;
    std::vector<std::string> flags;     // per step
    std::vector<int32_t> currentKey;    // per step
};

TEST_F(InputState, KeySequencesGiveTheStepFlagsAndTheCurrentKey) {
    const std::vector<KeyCase> cases = {
        {"held over three steps", 'A', {{{Msg::DOWN, 'A'}}, {}, {{Msg::UP, 'A'}}, {}},
         {"dp-", "d--", "--r", "---"}, {'A', 'A', 0, 0}},
        {"auto-repeat never presses again", 'A', {{{Msg::DOWN, 'A'}}, {{Msg::REPEAT, 'A'}, {Msg::REPEAT, 'A'}}},
         {"dp-", "d--"}, {'A', 'A'}},
        {"a repeat-only down presses nothing", 'A', {{{Msg::REPEAT, 'A'}}}, {"d--"}, {'A'}},
        {"A, then B, release B, release A", 'B',
         {{{Msg::DOWN, 'A'}}, {{Msg::DOWN, 'B'}}, {{Msg::UP, 'B'}}, {{Msg::UP, 'A'}}},
         {"---", "dp-", "--r", "---"}, {'A', 'B', 'A', 0}},
        {"press and release between steps keep both flags", 'C', {{{Msg::DOWN, 'C'}, {Msg::UP, 'C'}}, {}},
         {"-pr", "---"}, {0, 0}},
        {"codes above 255 are dropped", 300, {{{Msg::DOWN, 300}}}, {"---"}, {0}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (size_t s = 0; s < c.steps.size(); ++s) {
            Step(c.steps[s]);
            EXPECT_EQ(KeyFlags(c.watched), c.flags[s]) << "step " << s;
            EXPECT_EQ(IO_GetCurrentKey(), c.currentKey[s]) << "step " << s;
        }
    }
}

TEST_F(InputState, KeyMapTranslatesAndDropsCodesAbove255) {
    IO_SetKeyMap('A', 'Z');
    IO_SetKeyMap('B', 400);
    Step({{Msg::DOWN, 'A'}, {Msg::DOWN, 'B'}});
    EXPECT_EQ(KeyFlags('Z'), "dp-");
    EXPECT_EQ(KeyFlags('A'), "---");
    EXPECT_EQ(KeyFlags('B'), "---");
    EXPECT_EQ(IO_GetLastKey(), 'Z');
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    IO_ResetKeyMap();
    EXPECT_EQ(IO_GetKeyMap('A'), 'A');
}

TEST_F(InputState, MouseEdgesOfThePendingRecord) {
    struct Case {
        const char* name;
        std::vector<std::vector<Msg>> steps;
        std::vector<std::string> flags;
        std::vector<int32_t> current;
    };
    const std::vector<Case> cases = {
        {"held left button", {{{Msg::MDOWN, 1, 5, 6}}, {}, {{Msg::MUP, 1, 5, 6}}}, {"dp-", "d--", "--r"}, {1, 1, 0}},
        // The release clears the pending press: released without pressed.
        {"click between steps", {{{Msg::MDOWN, 1, 5, 6}, {Msg::MUP, 1, 5, 6}}, {}}, {"--r", "---"}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (size_t s = 0; s < c.steps.size(); ++s) {
            Step(c.steps[s]);
            EXPECT_EQ(ButtonFlags(1), c.flags[s]) << "step " << s;
            EXPECT_EQ(IO_GetCurrentMouseButton(), c.current[s]) << "step " << s;
        }
        EXPECT_EQ(IO_GetLastMouseButton(), 1);
    }
}

TEST_F(InputState, LeftButtonWritesPointerRecordZero) {
    Step({{Msg::MOVE, 0, 30, 40}, {Msg::MDOWN, 1, 30, 40}});
    EXPECT_EQ(static_cast<uint32_t>(g_PointerTable[0].state), 0x80000003u);
    EXPECT_EQ(g_PointerTable[0].x, 30);
    IO_StartFrame();
    EXPECT_EQ(g_PreviousPointerTable[0].state, g_PointerTable[0].state);
    Step({{Msg::MUP, 1, 31, 41}});
    EXPECT_EQ(g_PointerTable[0].state, 0);
    EXPECT_EQ(Mouse_GetRawX(0), 30);  // positions come from mouse motion only
    EXPECT_EQ(Mouse_GetRawX(10), 0);
    EXPECT_EQ(g_IOState.screenCursorX, 1000);
}

TEST_F(InputState, WheelFlagsLastOneStep) {
    Step({{Msg::WHEEL_UP}});
    EXPECT_TRUE(IO_WheelUp());
    EXPECT_FALSE(IO_WheelDown());
    Step({});
    EXPECT_FALSE(IO_WheelUp());
    EXPECT_FALSE(IO_WheelUp(10));
}

TEST_F(InputState, ScriptSetMouseButtonLastsOneStepAndIgnoresZero) {
    Step({});
    IO_SetCurrentMouseButton(0);
    EXPECT_EQ(IO_GetCurrentMouseButton(), 0);
    IO_SetCurrentMouseButton(2);
    EXPECT_EQ(IO_GetCurrentMouseButton(), 2);
    Step({});
    EXPECT_EQ(IO_GetCurrentMouseButton(), 0);
}

TEST_F(InputState, LeftShiftIsPolledEachStep) {
    g_lshift = true;
    Step({{Msg::DOWN, VK_SHIFT}});
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "dp-");
    EXPECT_EQ(KeyFlags(VK_SHIFT), "dp-");
    Step({});
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "d--");
    g_lshift = false;
    Step({});
    EXPECT_EQ(KeyFlags(VK_LSHIFT), "--r");
    EXPECT_EQ(KeyFlags(VK_RSHIFT), "---");
}

std::vector<int32_t> Text() {
    std::vector<int32_t> out;
    for (int32_t i = 0; g_IOState.text[i] != 0; ++i) out.push_back(g_IOState.text[i]);
    return out;
}

TEST_F(InputState, TypedText) {
    Step({{Msg::CHAR, 'h'}, {Msg::CHAR, 'i'}, {Msg::CHAR, 9}, {Msg::CHAR, 0x20AC}});
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "hi\xE2\x82\xAC");  // the tab is not kept
    EXPECT_EQ(IO_GetLastChar(), 0x20AC);
    Step({{Msg::CHAR, 8}});
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "hi");
    Step({{Msg::CHAR, 8}, {Msg::CHAR, 8}, {Msg::CHAR, 8}});
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
    EXPECT_EQ(g_IO_TextLength, 0);
    EXPECT_EQ(IO_GetLastChar(), 8);
}

TEST_F(InputState, TypingPastTheLimitRestartsWithTheLastCharacter) {
    std::vector<Msg> typing;
    for (int i = 0; i < 1023; ++i) typing.push_back({Msg::CHAR, 'a' + i % 26});
    Step(typing);
    ASSERT_EQ(Text().size(), 1023u);
    const int32_t last = g_IOState.text[1022];
    Step({{Msg::CHAR, 'Z'}});
    EXPECT_EQ(Text(), (std::vector<int32_t>{last, 'Z'}));
}

TEST_F(InputState, SettingTheTextKeepsTheFirst1024Characters) {
    IO_SetKeyboardString(std::string(2000, 'q').c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'q'));
    Step({});  // both records hold it
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'q'));
    IO_SetKeyboardString("\xC3\xA9\xFF!");  // a byte that never starts a character
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "\xC3\xA9\xEF\xBF\xBD!");
    IO_SetKeyboardString(nullptr);
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
}

TEST_F(InputState, SettersAndClearing) {
    IO_SetLastKey(70);
    Step({});
    EXPECT_EQ(IO_GetLastKey(), 70);  // written to both records
    IO_SetLastChar(0x1C3);
    EXPECT_EQ(IO_GetLastChar(), static_cast<int8_t>(0xC3));
    Step({{Msg::DOWN, 'K'}, {Msg::MDOWN, 2, 0, 0}, {Msg::CHAR, 'k'}});
    IO_ClearKey('K');
    EXPECT_EQ(KeyFlags('K'), "---");
    IO_Clear();
    Step({});
    EXPECT_EQ(ButtonFlags(2), "---");
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");
    EXPECT_EQ(IO_GetLastKey(), 0);
    // Out-of-range reads answer false and writes are ignored.
    EXPECT_FALSE(IO_KeyDown(-1));
    EXPECT_FALSE(IO_MouseButtonDown(4));
    EXPECT_FALSE(IO_MouseButtonDown(1, 10));
    IO_ClearMouseButton(4, 0);
    IO_ClearMouseDevice(-3);
}

std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

// Everything a frame holds, as text.
std::string Snapshot() {
    std::ostringstream s;
    s << IO_GetKeyboardString() << '|' << IO_GetLastKey() << ',' << IO_GetCurrentKey() << ',' << IO_GetLastChar();
    for (int32_t k = 0; k < IO_KEY_COUNT; ++k) {
        if (IO_KeyDown(k) || IO_KeyPressed(k) || IO_KeyReleased(k)) s << '|' << k << KeyFlags(k);
    }
    for (int32_t b = 1; b <= 3; ++b) s << '|' << ButtonFlags(b);
    s << '|' << IO_WheelUp() << IO_WheelDown() << '|' << g_IOState.windowMouseX << ',' << g_IOState.windowMouseY << '|'
      << IO_GetCurrentMouseButton() << IO_GetLastMouseButton();
    return s.str();
}

TEST_F(InputState, PlaybackOfARecordingReproducesEveryStep) {
    const std::string path = TempPath("input_record.bin");
    const std::vector<std::vector<Msg>> session = {
        {{Msg::DOWN, 'A'}, {Msg::CHAR, 'a'}, {Msg::MOVE, 0, 12, 34}},
        {{Msg::MDOWN, 1, 12, 34}, {Msg::WHEEL_DOWN}},
        {{Msg::UP, 'A'}, {Msg::CHAR, 0x4E2D}, {Msg::MUP, 1, 12, 34}},
        {{Msg::DOWN, 'B'}, {Msg::UP, 'B'}, {Msg::CHAR, 8}},
    };
    IO_Shutdown();
    IO_SetRecording(path.c_str(), nullptr);
    IO_Init();
    IO_Update();
    std::vector<std::string> recorded;
    for (const auto& step : session) {
        Step(step);
        recorded.push_back(Snapshot());
    }
    IO_Shutdown();
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), static_cast<long>(session.size() + 1) * IO_RECORD_FRAME_BYTES);
    std::fclose(f);

    // Playback wins over recording and ignores the messages of the live session.
    IO_SetRecording(path.c_str(), path.c_str());
    IO_Init();
    IO_Update();  // the recording's first frame is the empty step
    for (size_t s = 0; s < session.size(); ++s) {
        Step({{Msg::DOWN, 'Q'}, {Msg::CHAR, 'q'}});
        EXPECT_EQ(Snapshot(), recorded[s]) << "step " << s;
    }
    // At the end of the file the step's edges clear and the rest stays.
    Step({});
    EXPECT_EQ(KeyFlags('B'), "---");
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "a");  // the last step took the 中 back
    std::remove(path.c_str());
}

TEST_F(InputState, UnopenableRecordingFileRecordsNothing) {
    IO_Shutdown();
    IO_SetRecording(nullptr, "/nonexistent/dir/none.bin");
    IO_Init();
    Step({{Msg::DOWN, 'A'}});
    EXPECT_EQ(KeyFlags('A'), "---");  // playback stays on, reading nothing
}

std::string g_console;
void CaptureConsole(const char* text, size_t length) { g_console.append(text, length); }

TEST_F(InputState, RecordingTargetsThatCannotBeUsedSayWhyAndNothingWaits) {
    const std::string dir = TempPath("input_targets");
    ::mkdir(dir.c_str(), 0777);
    ::mkdir((dir + "/sub").c_str(), 0777);
    const std::string game = dir + "/data.win";
    FILE* f = std::fopen(game.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("FORM", f);
    std::fclose(f);
    ::unlink((dir + "/pipe").c_str());
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0666), 0);
    ::unlink((dir + "/linked.win").c_str());
    ASSERT_EQ(::link(game.c_str(), (dir + "/linked.win").c_str()), 0);
    g_GameFile = static_cast<char*>(MemoryManager_Alloc(game.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(g_GameFile, game.c_str(), game.size() + 1);

    struct Case {
        std::string record, playback;
        std::string message;
    };
    const Case cases[] = {
        {"", dir + "/missing.rec", "Input is not played back: unable to read " + dir + "/missing.rec: not found"},
        {"", dir + "/pipe", "Input is not played back: unable to read " + dir + "/pipe: not a regular file"},
        {"", dir, "Input is not played back: unable to read " + dir + ": not a regular file"},
        {dir + "/pipe", "", "Input is not recorded: unable to write " + dir + "/pipe: not a regular file"},
        {dir + "/sub", "", "Input is not recorded: unable to write " + dir + "/sub: not a regular file"},
        {dir + "/none/x.rec", "", "Input is not recorded: unable to write " + dir + "/none/x.rec: not found"},
        // The data file by any name is never written over.
        {game, "", "Input is not recorded: " + game + " is the game's data file"},
        {dir + "/sub/../data.win", "", "Input is not recorded: " + dir + "/sub/../data.win is the game's data file"},
        {dir + "/linked.win", "", "Input is not recorded: " + dir + "/linked.win is the game's data file"},
    };
    const ConsoleStdoutSink previous = Console_SetStdoutSink(CaptureConsole);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record + c.playback);
        g_console.clear();
        IO_Shutdown();
        IO_SetRecording(c.record.empty() ? nullptr : c.record.c_str(), c.playback.empty() ? nullptr : c.playback.c_str());
        IO_Init();
        Step({{Msg::DOWN, 'A'}});
        EXPECT_EQ(g_console, c.message + "\n");
    }
    Console_SetStdoutSink(previous);
    IO_Shutdown();
    struct stat st{};
    ASSERT_EQ(::stat(game.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);  // the data file kept its bytes
    MemoryManager_Free(g_GameFile);
    g_GameFile = nullptr;
    for (const char* name : {"/data.win", "/linked.win", "/pipe", "/sub", ""}) std::remove((dir + name).c_str());
}

TEST_F(InputState, CutOffPlaybackFileReadsNoPartialFrame) {
    const std::string path = TempPath("input_cut.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> bytes(IO_RECORD_FRAME_BYTES + 100, 0xFF);  // no terminator anywhere
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    IO_Shutdown();
    IO_SetRecording(nullptr, path.c_str());
    IO_Init();
    Step({});
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u * 3);  // U+FFFD up to the forced end
    EXPECT_TRUE(IO_KeyDown(255));
    Step({});
    EXPECT_FALSE(IO_KeyPressed(255));
    std::remove(path.c_str());
}

}  // namespace
