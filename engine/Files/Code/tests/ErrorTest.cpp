#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/ErrorDialog.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

const std::string kHashRule = std::string(92, '#') + "\n";
const std::string kDashRule = std::string(92, '-') + "\n";
const std::string kDialogTop = "\r\n" + std::string(43, '_') + "\r\n";

// Everything the error path can say or do, recorded instead of reaching the user or ending
// the process.
struct Capture {
    static inline std::string out;  // standard output of the consoles
    static inline std::vector<ErrorDialogRequest> dialogs;
    static inline std::vector<std::string> dialogTexts;
    static inline int answer = 0;  // the dialog's answer: 1 Abort, 0 Ignore
    static inline std::vector<int> exits;
    static inline std::vector<std::string> events;  // hooks and exits, in order

    static void Stdout(const char* text, size_t length) { out.append(text, length); }
    static int Dialog(const ErrorDialogRequest* request) {
        dialogs.push_back(*request);
        dialogTexts.emplace_back(request->text);
        return answer;
    }
    static void Exit(int code) {
        exits.push_back(code);
        events.push_back("exit");
    }
};

// A file name in the temporary directory, removed when the test ends.
struct TempFile {
    std::string path;
    explicit TempFile(const char* name) : path(std::string(Platform_GetTempDirectory()) + "/" + name) {
        std::remove(path.c_str());
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

class ErrorTest : public testing::Test {
protected:
    void SetUp() override {
        Startup_InstallHooks();
        Capture::out.clear();
        Capture::dialogs.clear();
        Capture::dialogTexts.clear();
        Capture::answer = 0;
        Capture::exits.clear();
        Capture::events.clear();
        Console_SetStdoutSink(Capture::Stdout);
        ErrorDialog_SetHandler(Capture::Dialog);
        FatalExit_SetExitFunction(Capture::Exit);
        Reset();
    }
    void TearDown() override {
        Reset();
        Console_SetStdoutSink(nullptr);
        ErrorDialog_SetHandler(nullptr);
        FatalExit_SetExitFunction(nullptr);
    }
    static void Reset() {
        g_ErrorSuppress = false;
        g_ErrorSuppressed = false;
        g_ErrorGameEnding = false;
        g_ErrorOccurred = false;
        if (g_ErrorLastText) ScriptString_Release(g_ErrorLastText);
        g_ErrorLastText = nullptr;
        g_EventContext = {};
        g_CallstackHead = nullptr;
        Error_SetCodePositionQuery(nullptr);
        g_EngineOptions = {true, false};
        g_Headless = false;
        g_LaunchedFromGame = false;
        g_OutputFile = nullptr;
        g_DebugOutputFile = nullptr;
        g_ExitCode = 0;
        g_NewRoomRequest = ROOM_REQUEST_NONE;
        g_QuitPosted = false;
        Text_SetVersion2(false);
    }
    static std::string LastText() { return g_ErrorLastText ? g_ErrorLastText->text : "<none>"; }
};

// ---- The report -----------------------------------------------------------------------------

ErrorCodePosition g_position;
bool ReportPosition(ErrorCodePosition* position) {
    *position = g_position;
    return true;
}

TEST_F(ErrorTest, ReportHeaderNamesWhatWasRunning) {
    struct Case {
        const char* name;
        EventContext context;
        bool fatal;
        const ErrorCodePosition* position;  // null: not in bytecode
        std::string expected;               // the report between the two '#' rules
    };
    const ErrorCodePosition userEvent = {"tsl_Object_objDoor_Other_13", true, "tsl_Object_objDoor_Other_13", 7, "x = y;"};
    const ErrorCodePosition endsInLetters = {"code", true, "tsl_Object_objDoor_Step", 2, "go()"};
    const ErrorCodePosition otherFile = {"tsl_Script_scrMove", true, "scrMove", 3, "move()"};
    const ErrorCodePosition noFile = {"tsl_Script_scrMove", true, nullptr, 3, "move()"};
    const ErrorCodePosition noDebugInfo = {"tsl_Script_scrMove", false, nullptr, 0, nullptr};
    const Case cases[] = {
        {"create", {0, 0, 3, 1, 0, nullptr, false}, false, nullptr,
         "ERROR in\naction number 2\nof Create Event\nfor object <undefined>:\n\n\nboom\n"},
        {"fatal alarm", {2, 4, 0, 0, 0, nullptr, false}, true, nullptr,
         "FATAL ERROR in\naction number 1\nof Alarm Event for alarm 4\nfor object <undefined>:\n\n\nboom\n"},
        {"room creation code", {EVENT_ROOM_CREATION_CODE, 0, 0, 0, 5, nullptr, false}, true, nullptr,
         "FATAL FATAL ERROR in Room Creation Code for room <undefined>\n\n\nboom\n\n"},
        {"fragment shader", {EVENT_SHADER_COMPILATION, 0, 0, 0, 0, "shdGlow", true}, true, nullptr,
         "FATAL ERROR in Fragment Shader compilation\n\nShaderName: shdGlow\n\n\nboom\n\n"},
        {"vertex shader", {EVENT_SHADER_COMPILATION, 0, 0, 0, 0, "shdGlow", false}, false, nullptr,
         "FATAL ERROR in Vertex Shader compilation\n\nShaderName: shdGlow\n\n\nboom\n\n"},
        {"timeline", {EVENT_TIMELINE, 30, 2, 4, 0, nullptr, false}, true, nullptr,
         "FATAL ERROR in\naction number 5\nat time step30\nof time line <undefined>:\n\n\nboom\n"},
        {"user event: action from the code name", {7, 13, 0, 0, 0, nullptr, false}, true, &userEvent,
         "FATAL ERROR in\naction number 13\nof Other Event: User Defined 3\nfor object <undefined>:\n\n\nboom\n"
         " at tsl_Object_objDoor_Other_13 (line 7) - x = y;\n"},
        {"object code name without a number", {3, 0, 0, 6, 0, nullptr, false}, true, &endsInLetters,
         "FATAL ERROR in\naction number 0\nof  Step Event0\nfor object <undefined>:\n\n\nboom\n"
         " at tsl_Object_objDoor_Step (line 2) - go()\n"},
        {"script keeps the action", {8, 0, 0, 1, 0, nullptr, false}, true, &otherFile,
         "FATAL ERROR in\naction number 2\nof Draw Event\nfor object <undefined>:\n\n\nboom\n"
         " at scrMove (line 3) - move()\n"},
        {"no file name: the code's name", {8, 0, 0, 0, 0, nullptr, false}, true, &noFile,
         "FATAL ERROR in\naction number 1\nof Draw Event\nfor object <undefined>:\n\n\nboom\n"
         " at tsl_Script_scrMove (line 3) - move()\n"},
        {"no debug information", {8, 0, 0, 0, 0, nullptr, false}, true, &noDebugInfo,
         "FATAL ERROR in\naction number 1\nof Draw Event\nfor object <undefined>:\n\n\nboom\n"
         "at tsl_Script_scrMove\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_EventContext = c.context;
        if (c.position) g_position = *c.position;
        Error_SetCodePositionQuery(c.position ? ReportPosition : nullptr);
        Error_Report("boom", c.fatal);
        EXPECT_EQ(LastText(), kHashRule + c.expected + kHashRule + kDashRule);
        EXPECT_EQ(g_ExitCode, 1);
    }
}

TEST_F(ErrorTest, CallStackListsTheCallersNewestFirst) {
    CallstackRecord event = {nullptr, "tsl_Object_objPlayer_Step_0", 11};
    CallstackRecord builtin = {&event, "array_foreach", -1};
    CallstackRecord script = {&builtin, "tsl_Script_scrHit", 2};
    g_CallstackHead = &script;  // the failing code itself is named by the header, not listed
    Error_Report("boom", false);
    const std::string text = LastText();
    const std::string tail = kHashRule + kDashRule + "called from - array_foreach\n" +
                             "called from - tsl_Object_objPlayer_Step_0 (line 11)\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ErrorTest, LongMessagesAreCutNotOverrun) {
    const std::string longMessage(5000, 'm');
    Error_Raise("%s", longMessage.c_str());
    const std::string text = LastText();
    EXPECT_NE(text.find(std::string(1023, 'm') + "\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(1024, 'm')), std::string::npos);
}

// ---- The dialog text ------------------------------------------------------------------------

TEST_F(ErrorTest, DialogTextUsesCrLfBreaksAndSpacesForTabs) {
    struct Case {
        const char* input;
        std::string expected;
    };
    const Case cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\nb"},
        {"a\n\nb", "a\r\n\r\nb"},
        {"a\r\rb", "a\r\n\r\nb"},
        {"a\r\n\r\nb", "a\r\n\r\nb"},
        {"a\n\r\nb", "a\r\n\r\nb"},
        {"end\r", "end\r\n"},
        {"\tx", "       x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        Capture::dialogTexts.clear();
        EXPECT_FALSE(ErrorDialog_Prepare(c.input, true));
        ASSERT_EQ(Capture::dialogTexts.size(), 1u);
        EXPECT_EQ(Capture::dialogTexts[0], kDialogTop + c.expected);
    }
}

TEST_F(ErrorTest, DialogTextOfManyTabsFits) {
    // Seven spaces a tab outgrow a buffer of twice the text's length.
    const std::string tabs(3000, '\t');
    ErrorDialog_Prepare(tabs.c_str(), false);
    ASSERT_EQ(Capture::dialogTexts.size(), 1u);
    EXPECT_EQ(Capture::dialogTexts[0], kDialogTop + std::string(21000, ' '));
}

TEST_F(ErrorTest, DialogAnswersAbortOnlyForAbort) {
    const struct {
        int answer;
        bool abort;
    } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        Capture::answer = c.answer;
        EXPECT_EQ(ErrorDialog_Prepare("x", true), c.abort) << c.answer;
    }
}

// Without a display no box can open: the dialog answers -1 after its two waits and pumps.
struct FakeClock {
    static inline int64_t now = 0;
    static inline std::vector<int64_t> sleeps;
    static inline int pumps = 0;
    static int64_t Now() { return now; }
    static void Sleep(int64_t us) {
        sleeps.push_back(us);
        now += us;
    }
    static void Pump() { ++pumps; }
};

TEST_F(ErrorTest, DialogWithoutDisplayAnswersNoBox) {
    ErrorDialog_SetHandler(nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    static const TimingSource clock = {FakeClock::Now, FakeClock::Sleep};
    Timing_SetSource(&clock);
    Platform_SetMessagePump(FakeClock::Pump);
    const ErrorDialogRequest request = {"report", true};
    EXPECT_EQ(ErrorDialog_Show(&request), -1);
    Timing_SetSource(nullptr);
    Platform_SetMessagePump(nullptr);
    EXPECT_EQ(FakeClock::sleeps, (std::vector<int64_t>{100000, 100000}));
    EXPECT_EQ(FakeClock::pumps, 2);
}

// The dialog's buttons, pressed in turn by a scripted box; no real box opens.
struct FakeHost {
    static inline std::vector<int> presses;  // button indexes, in order
    static inline size_t next = 0;
    static inline std::vector<std::string> log;  // what the host was asked, in order
    static int Box(const char* caption, const char* text, const char* const* buttons, int count) {
        std::string line = std::string("box ") + caption + " [" + text + "]";
        for (int i = 0; i < count; ++i) line += std::string(" ") + buttons[i];
        log.push_back(line);
        return next < presses.size() ? presses[next++] : -1;
    }
    static bool Clipboard(const char* text) {
        log.push_back(std::string("clipboard ") + text);
        return true;
    }
    static void Break() { log.push_back("break"); }
    static void Sleep(int64_t) { log.push_back("sleep"); }
    static void Pump() { log.push_back("pump"); }
    static int64_t Now() { return 0; }
};
constexpr ErrorDialogHost kFakeHost = {FakeHost::Box, FakeHost::Clipboard, FakeHost::Break};

class ErrorDialogTest : public ErrorTest {
protected:
    void SetUp() override {
        ErrorTest::SetUp();
        ErrorDialog_SetHandler(nullptr);
        ErrorDialog_SetHost(&kFakeHost);
        static const TimingSource clock = {FakeHost::Now, FakeHost::Sleep};
        Timing_SetSource(&clock);
        Platform_SetMessagePump(FakeHost::Pump);
        FakeHost::presses.clear();
        FakeHost::next = 0;
        FakeHost::log.clear();
    }
    void TearDown() override {
        g_BreakOnError = false;
        ErrorDialog_SetHost(nullptr);
        Timing_SetSource(nullptr);
        Platform_SetMessagePump(nullptr);
        ErrorTest::TearDown();
    }
};

enum { kCopy, kClear, kAbort, kIgnore };

TEST_F(ErrorDialogTest, ButtonsCopyClearAbortAndIgnore) {
    const std::string withIgnore = " Copy Clear Abort Ignore", fatal = " Copy Clear Abort";
    const struct {
        const char* name;
        bool mayIgnore;
        std::vector<int> presses;
        int result;
        std::vector<std::string> log;
    } cases[] = {
        {"abort", true, {kAbort}, 1, {"box Code Error [report]" + withIgnore}},
        {"ignore", true, {kIgnore}, 0, {"box Code Error [report]" + withIgnore}},
        {"fatal: no Ignore", false, {kAbort}, 1, {"box Code Error [report]" + fatal}},
        {"copy", false, {kCopy, kAbort}, 1,
         {"box Code Error [report]" + fatal, "clipboard report", "box Code Error [report]" + fatal}},
        {"clear then copy leaves the clipboard", true, {kClear, kCopy, kIgnore}, 0,
         {"box Code Error [report]" + withIgnore, "box Code Error [ ]" + withIgnore, "box Code Error [ ]" + withIgnore}},
        {"no display", true, {}, -1, {"box Code Error [report]" + withIgnore}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost::presses = c.presses;
        FakeHost::next = 0;
        FakeHost::log.clear();
        const ErrorDialogRequest request = {"report", c.mayIgnore};
        EXPECT_EQ(ErrorDialog_Show(&request), c.result);
        std::vector<std::string> expected = {"sleep", "pump", "sleep", "pump"};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(FakeHost::log, expected);
    }
}

TEST_F(ErrorDialogTest, BreakOnErrorStopsBeforeTheDialog) {
    g_BreakOnError = true;
    FakeHost::presses = {kAbort};
    const ErrorDialogRequest request = {"report", false};
    EXPECT_EQ(ErrorDialog_Show(&request), 1);
    ASSERT_FALSE(FakeHost::log.empty());
    EXPECT_EQ(FakeHost::log.front(), "break");
}

// Out of memory: the box unless headless, then the line on standard output and exit code -1.
// The box prints what it was asked, so the child's output shows whether it opened.
int PrintingBox(const char* caption, const char* text, const char* const*, int) {
    std::printf("box %s: %s\n", caption, text);
    return 0;
}
constexpr ErrorDialogHost kPrintingHost = {PrintingBox, FakeHost::Clipboard, FakeHost::Break};

[[noreturn]] void RunOutOfMemory(bool headless) {
    std::fflush(stdout);  // only what follows goes to the captured stream
    dup2(STDERR_FILENO, STDOUT_FILENO);
    g_Headless = headless;
    ErrorDialog_SetHost(&kPrintingHost);
    Console_Init();
    Engine_OutOfMemoryHandler(77);
}

TEST(OutOfMemoryDeathTest, HeadlessPrintsTheLineWithoutABox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOutOfMemory(true), testing::ExitedWithCode(255), "^Out of Memory allocating 77 bytes\n$");
}

TEST(OutOfMemoryDeathTest, WithAWindowTheBoxComesFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOutOfMemory(false), testing::ExitedWithCode(255),
                "^box Fatal Memory Error: Out of Memory!\nOut of Memory allocating 77 bytes\n$");
}

// ---- Display and the end of the game --------------------------------------------------------

TEST_F(ErrorTest, SuppressedErrorOnlySetsTheFlag) {
    g_ErrorSuppress = true;
    Error_Raise("unable to convert string \"%s\" to number", "abc");
    EXPECT_TRUE(g_ErrorSuppressed);
    EXPECT_TRUE(Capture::dialogs.empty());
    EXPECT_TRUE(Capture::out.empty());
    EXPECT_TRUE(Capture::exits.empty());
    EXPECT_FALSE(g_ErrorOccurred);
    EXPECT_EQ(g_ErrorLastText, nullptr);
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_NONE);
}

TEST_F(ErrorTest, SuppressedDisplayIsShownButNotLogged) {
    g_ErrorSuppress = true;
    Error_Display("quiet", false);
    EXPECT_EQ(Capture::dialogs.size(), 1u);
    EXPECT_TRUE(Capture::out.empty());
    EXPECT_TRUE(g_ErrorOccurred);
}

TEST_F(ErrorTest, IgnoredErrorLetsTheGameGoOn) {
    Capture::answer = 0;
    Error_Report("careful", false);
    ASSERT_EQ(Capture::dialogs.size(), 1u);
    EXPECT_TRUE(Capture::dialogs[0].mayIgnore);
    EXPECT_NE(Capture::dialogTexts[0].find("careful"), std::string::npos);
    EXPECT_TRUE(g_ErrorOccurred);
    EXPECT_NE(LastText().find("careful"), std::string::npos);
    EXPECT_EQ(Capture::out, "ERROR!!! :: " + LastText() + "\n");
    EXPECT_FALSE(g_ErrorGameEnding);
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_NONE);
    EXPECT_FALSE(g_QuitPosted);

    // The next error replaces the last text.
    Error_Report("again", false);
    EXPECT_NE(LastText().find("again"), std::string::npos);
    EXPECT_EQ(LastText().find("careful"), std::string::npos);
}

TEST_F(ErrorTest, AbortEndsTheGame) {
    struct Case {
        const char* name;
        bool fatal;
        bool alwaysFatal;
        int answer;
        bool mayIgnore;
    };
    const Case cases[] = {
        {"non-fatal, user aborts", false, false, 1, true},
        {"fatal: no Ignore, answer unused", true, false, 0, false},
        {"errors always fatal", false, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Capture::dialogs.clear();
        Capture::answer = c.answer;
        g_EngineOptions.errorsAlwaysFatal = c.alwaysFatal;
        Error_Display("stop", c.fatal);
        ASSERT_EQ(Capture::dialogs.size(), 1u);
        EXPECT_EQ(Capture::dialogs[0].mayIgnore, c.mayIgnore);
        EXPECT_TRUE(g_ErrorGameEnding);
        EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_LAUNCH_GAME);
        EXPECT_TRUE(g_QuitPosted);
        EXPECT_TRUE(g_ErrorOccurred);
    }
}

TEST_F(ErrorTest, WithoutDialogsAFatalErrorIsLoggedAndEndsTheGame) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "show errors off");
        Reset();
        Capture::out.clear();
        Capture::exits.clear();
        g_Headless = headless;
        g_EngineOptions.showErrors = headless;  // each case alone keeps the dialog away
        Error_Raise("index %d out of range", 7);
        EXPECT_TRUE(Capture::dialogs.empty());
        EXPECT_EQ(Capture::out.rfind("ERROR!!! :: " + kHashRule + "FATAL ERROR in\n", 0), 0u);
        EXPECT_NE(Capture::out.find("index 7 out of range"), std::string::npos);
        EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_LAUNCH_GAME);
        EXPECT_TRUE(g_QuitPosted);
        EXPECT_EQ(Capture::exits, std::vector<int>{1});
    }
}

TEST_F(ErrorTest, SecondErrorWhileEndingReachesNoOne) {
    Error_Raise("first");
    ASSERT_TRUE(g_ErrorGameEnding);
    const std::string last = LastText();
    Capture::dialogs.clear();
    Capture::out.clear();
    Error_Raise("second");
    EXPECT_TRUE(Capture::dialogs.empty());
    EXPECT_TRUE(Capture::out.empty());
    EXPECT_EQ(LastText(), last);
    Error_Display("third", false);
    EXPECT_TRUE(Capture::dialogs.empty());
    EXPECT_TRUE(Capture::out.empty());
}

void HookA() { Capture::events.push_back("stop audio"); }
void HookB() { Capture::events.push_back("stop collector"); }

TEST_F(ErrorTest, FatalErrorStopsThreadsAndFlushesLogsBeforeExiting) {
    TempFile output("wl_error_test_output.txt");
    std::string path = output.path;
    g_OutputFile = path.data();
    static const bool added = FatalExit_AddHook(HookA) && FatalExit_AddHook(HookB);
    ASSERT_TRUE(added);
    Error_Raise("out of %s", "luck");
    EXPECT_EQ(Capture::events, (std::vector<std::string>{"stop collector", "stop audio", "exit"}));
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
    EXPECT_EQ(g_ExitCode, 1);
    const std::string logged = output.Read();
    EXPECT_EQ(logged.rfind("ERROR!!! :: " + kHashRule, 0), 0u);
    EXPECT_NE(logged.find("out of luck"), std::string::npos);
}

TEST_F(ErrorTest, RunLaunchedFromAnotherGameEndsTheGameInstead) {
    g_LaunchedFromGame = true;
    Error_Raise("boom");
    EXPECT_TRUE(Capture::exits.empty());
    EXPECT_EQ(g_NewRoomRequest, ROOM_REQUEST_END_GAME);
    EXPECT_EQ(g_ExitCode, 1);
}

TEST_F(ErrorTest, ReportHandlerTakesOverRaisedMessages) {
    static std::vector<std::string> seen;
    seen.clear();
    ErrorReportHandler previous = Error_SetReportHandler([](const char* m) { seen.emplace_back(m); });
    Error_Raise("value %d", 3);
    Error_SetReportHandler(previous);
    EXPECT_EQ(seen, std::vector<std::string>{"value 3"});
    EXPECT_TRUE(Capture::dialogs.empty());
    EXPECT_TRUE(Capture::exits.empty());
    EXPECT_FALSE(g_ErrorOccurred);
}

// ---- Consoles -------------------------------------------------------------------------------

TEST_F(ErrorTest, ConsolesWriteTheirOwnFiles) {
    TempFile debugFile("wl_error_test_debug.txt");
    TempFile outputFile("wl_error_test_out.txt");
    std::string debugPath = debugFile.path;
    std::string outputPath = outputFile.path;
    g_DebugOutputFile = debugPath.data();
    g_OutputFile = outputPath.data();
    g_DebugConsole->Output("step %d\n", 1);
    g_DebugConsole->Output("step %d\n", 2);
    g_OutputConsole->Output("%s", "hello\n");
    const char* noFormat = nullptr;
    g_OutputConsole->Output(noFormat);
    EXPECT_EQ(debugFile.Read(), "step 1\nstep 2\n");
    EXPECT_EQ(outputFile.Read(), "hello\n");
    EXPECT_EQ(Capture::out, "step 1\nstep 2\nhello\n");
}

TEST_F(ErrorTest, BackslashesInLogFileNamesAreSeparators) {
    TempFile file("wl_error_test_slash.txt");
    std::string path = std::string(Platform_GetTempDirectory()) + "\\wl_error_test_slash.txt";
    g_OutputFile = path.data();
    g_OutputConsole->Output("x\n");
    EXPECT_EQ(file.Read(), "x\n");
}

TEST_F(ErrorTest, LongLinesAreCutForFilesAndVersion2Output) {
    TempFile file("wl_error_test_long.txt");
    std::string path = file.path;
    g_OutputFile = path.data();
    const std::string longLine(5000, 'z');
    g_OutputConsole->Output("%s", longLine.c_str());
    EXPECT_EQ(Capture::out, longLine);  // older data files: the whole text on standard output
    EXPECT_EQ(file.Read(), std::string(4095, 'z'));

    Capture::out.clear();
    Text_SetVersion2(true);
    g_OutputConsole->Output("%s", longLine.c_str());
    EXPECT_EQ(Capture::out, std::string(4095, 'z'));
}

TEST_F(ErrorTest, Version2OutputReducesLineBreakPairs) {
    struct Case {
        bool version2;
        const char* text;
        const char* out;
    };
    const Case cases[] = {
        {true, "a\r\nb\n\rc", "a\nb\nc"},
        {true, "a\r\rb\n\nc", "a\r\rb\n\nc"},
        {true, "a\n\r\nb", "a\n\nb"},
        {true, "end\r", "end\r"},
        {false, "a\r\nb\n\rc", "a\r\nb\n\rc"},
    };
    TempFile file("wl_error_test_pairs.txt");
    std::string path = file.path;
    g_OutputFile = path.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        Capture::out.clear();
        std::remove(path.c_str());
        Text_SetVersion2(c.version2);
        g_OutputConsole->Output("%s", c.text);
        EXPECT_EQ(Capture::out, c.out);
        EXPECT_EQ(file.Read(), c.text);  // the file keeps the text as written
    }
}

TEST_F(ErrorTest, StartupConsoleIsSilentUnlessDebugOutputIsGiven) {
    Console_Init();
    g_StartupConsole->Output("Create Window\n");
    EXPECT_TRUE(Capture::out.empty());

    TempFile file("wl_error_test_startup.txt");
    std::string path = file.path;
    g_DebugOutputFile = path.data();
    Console_Init();
    g_StartupConsole->Output("Init Graphics\n");
    EXPECT_EQ(Capture::out, "Init Graphics\n");
    EXPECT_EQ(file.Read(), "Init Graphics\n");
}

TEST_F(ErrorTest, AllocatorMessagesGoThroughTheConsoles) {
    Console_Init();
    MemoryManager_ReportTotal();
    EXPECT_EQ(Capture::out.rfind("Total memory used = ", 0), 0u);
}

TEST_F(ErrorTest, StreamConsoleGrowsByTheNewTextPlusSlack) {
    TErrStreamConsole stream;
    EXPECT_EQ(stream.Capacity(), 102400);
    EXPECT_STREQ(stream.Text(), "");

    const std::string chunk(16383, 'c');
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        stream.Output("%s", chunk.c_str());
        expected += chunk;
    }
    EXPECT_EQ(stream.Capacity(), 102400);  // 98,298 used, the next write would reach the end
    stream.Output("%s", chunk.c_str());
    expected += chunk;
    EXPECT_EQ(stream.Capacity(), 102400 + 16383 + 1024);
    EXPECT_EQ(stream.Text(), expected);

    // One write is cut at the shared buffer's 16,384 bytes.
    TErrStreamConsole cut;
    const std::string large(20000, 'l');
    cut.Output("%s", large.c_str());
    EXPECT_EQ(cut.Text(), std::string(16383, 'l'));
}

}  // namespace
