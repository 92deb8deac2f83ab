#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/Constants.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/CommandLine.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/MainLoop.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/Startup.h"
#include "engine/Host/System/HostProcess.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Files/Variable/BuiltinVariables.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/OptionsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace fs = std::filesystem;

namespace {

struct Capture {
    static inline std::vector<int> exits;
    static inline std::string out;
    static void Exit(int code) { exits.push_back(code); }
    static void Stdout(const char* text, size_t length) { out.append(text, length); }
    static inline std::vector<std::string> messages;
    static int Message(const char*, const char* text) {
        messages.emplace_back(text);
        return 1;
    }
};

// A fake clock: every sleep moves it on, so frames never wait on the wall clock.
struct FakeClock {
    static inline int64_t now = 0;
    static int64_t Now() { return now; }
    static void Sleep(int64_t micros) { now += micros > 0 ? micros : 1; }
};
const TimingSource kFakeClock = {FakeClock::Now, FakeClock::Sleep};

std::string HostEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The window's pump stands in for the user closing the game: the first frame is the last.
void QuitPump() { PostQuitToMainWindow(); }

std::vector<uint8_t> SmallGame() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = "Startup";
    datafile::WriteHeader(w, header);
    return w.Finish();
}

// What rmWatched's creation code and its oWatcher's events saw.
std::vector<std::string> g_seen;

}  // namespace

namespace tsl::game {

TSL_ROOM_CODE(rmWatched) {
    g_seen.push_back("roomcode");
    g_ExitCode = 3;  // the exit code a -headless run ends with
}
TSL_EVENT(oWatcher, Other, 4) { g_seen.push_back("roomstart"); }
TSL_EVENT(oWatcher, Other, 75) { g_seen.push_back("system"); }

}  // namespace tsl::game

namespace {

// A game whose options chunk declares constants.
std::vector<uint8_t> GameWithConstants(const std::vector<std::pair<std::string, std::string>>& constants) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = "Constants";
    datafile::WriteHeader(w, header);
    datafile::OptionsDef options;
    options.constants = constants;
    datafile::WriteOptions(w, options);
    return w.Finish();
}

// What start-up leaves for scripts to see.
struct StartedState {
    std::vector<int32_t> keyMap;
    std::vector<std::string> builtinVariables;
    int32_t builtinFunctions = 0;
    int32_t constants = 0;

    static StartedState Take() {
        StartedState s;
        for (int32_t key = 0; key < 256; ++key) s.keyMap.push_back(IO_GetKeyMap(key));
        for (int32_t id = 0; id < g_BuiltinVarCount; ++id) s.builtinVariables.emplace_back(BuiltinVar_GetName(id));
        s.builtinFunctions = Builtin_Count();
        s.constants = g_ConstantTable.count;
        return s;
    }
};
StartedState g_programState;

// Once the main loop is about to run, the program's state is taken and the user quits.
void SnapshotPump() {
    if (g_RunState == 0) return;
    g_programState = StartedState::Take();
    PostQuitToMainWindow();
}

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wl_startup_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        FatalExit_SetExitFunction(Capture::Exit);
        Console_SetStdoutSink(Capture::Stdout);
        Platform_SetMessageHandler(Capture::Message);
        Timing_SetSource(&kFakeClock);
        Capture::exits.clear();
        Capture::out.clear();
        Capture::messages.clear();
        g_ExitCode = 0;
    }
    void TearDown() override {
        Platform_SetMessagePump(nullptr);
        Timing_SetSource(nullptr);
        FatalExit_SetExitFunction(nullptr);
        Console_SetStdoutSink(nullptr);
        Platform_SetMessageHandler(nullptr);
        g_GameLink = nullptr;
        CommandLine_Free();
        Startup_FreeArguments();
        for (char** text : {&g_OutputFile, &g_DebugOutputFile, &g_GameFile, &g_PendingLaunchGame,
                            &g_PendingLaunchExit}) {
            MemoryManager_Free(*text);
            *text = nullptr;
        }
        Console_Init();
        g_Headless = g_HeadlessExit = false;
        g_LaunchedFromGame = false;
        g_RestartFlag = false;
        g_ExitCode = 0;
        fs::remove_all(dir_);
    }
    // The program's arguments, as main receives them (the program's name first).
    static void SetArguments(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "wendlark");
        std::vector<const char*> pointers;
        for (const std::string& a : arguments) pointers.push_back(a.c_str());
        Startup_SetArguments(static_cast<int32_t>(pointers.size()), pointers.data());
    }
    static void Parse(const std::vector<std::string>& arguments) {
        std::vector<const char*> pointers;
        for (const std::string& a : arguments) pointers.push_back(a.c_str());
        ParseCommandLine("", static_cast<int32_t>(pointers.size()), pointers.data());
    }
    // The lines of the capture that match one of wanted, in the order they came.
    static std::vector<std::string> LinesAmong(const std::vector<std::string>& wanted) {
        std::vector<std::string> seen;
        for (size_t at = 0; at < Capture::out.size();) {
            size_t end = Capture::out.find('\n', at);
            if (end == std::string::npos) end = Capture::out.size();
            const std::string line = Capture::out.substr(at, end - at);
            for (const std::string& w : wanted) {
                if (line == w) seen.push_back(line);
            }
            at = end + 1;
        }
        return seen;
    }
    fs::path dir_;
};

const std::vector<std::string> kSteps = {
    "Create Error Form",
    "*     Quorrin Studio Runner v1.0(999)[r32908]    *",
    "Get Resolution",
    "Create Window",
    "Init Graphics",
    "IO Init",
    "Process Messages",
    "Splash!",
    "Start Frame",
    "Part Create Textures",
    "Debug Init Remote Interface",
    "VM Init",
    "Create Score Form",
    "Create Load Form",
    "Do The Work",
    "PrepareGame()",
    "Extension_Prepare() ",
    "Code_Constant_Prepare() ",
    "Script_Prepare() ",
    "TimeLine_Prepare() ",
    "Object_Prepare() ",
    "Room_Prepare() ",
    "Sound_Prepare() ",
    "InitGraphics() ",
    "Finished PrepareGame() ",
    "Run_Start",
};

TEST_F(StartupTest, StepsAreLoggedInOrderAndTheGameRuns) {
    struct Case {
        const char* extra;
        const char* relaunchLine;  // null: the process ends
    };
    const Case cases[] = {{"", nullptr}, {"next game.win", "-game \"next game.win\""}};
    const std::vector<uint8_t> image = SmallGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        Capture::out.clear();
        GameLinkRecord record{};
        record.embeddedImage = image.data();
        record.embeddedImageSize = image.size();
        g_GameLink = &record;
        Platform_SetMessagePump(QuitPump);
        std::vector<std::string> arguments = {"-headless", "-debugoutput", dir_ / "debug log.txt", "-game",
                                              dir_ / "game.win"};
        if (*c.extra) arguments.insert(arguments.end(), {"-exit", c.extra});
        SetArguments(arguments);

        EXPECT_EQ(Startup_RunBody(), 0);
        EXPECT_TRUE(Capture::exits.empty());
        EXPECT_EQ(LinesAmong(kSteps), kSteps) << Capture::out;
        EXPECT_FALSE(g_FirstRun);
        EXPECT_EQ(g_RestartFlag, c.relaunchLine != nullptr);
        if (c.relaunchLine) {
            EXPECT_STREQ(g_CommandLine, c.relaunchLine);
        }
        // Shutdown released the game.
        EXPECT_EQ(g_LoadedFile.image, nullptr);
        EXPECT_EQ(g_GameFile, nullptr);
    }
}

TEST_F(StartupTest, MissingOrDamagedGameExitsWithCodeOne) {
    std::vector<uint8_t> damaged = SmallGame();
    damaged[4] += 8;  // the container claims more than the file holds
    struct Case {
        const char* name;
        const std::vector<uint8_t>* image;  // embedded; null: read the (absent) file
        size_t stepsLogged;
    };
    const Case cases[] = {{"missing", nullptr, 2}, {"damaged", &damaged, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Capture::out.clear();
        Capture::exits.clear();
        g_ExitCode = 0;
        GameLinkRecord record{};
        if (c.image) {
            record.embeddedImage = c.image->data();
            record.embeddedImageSize = c.image->size();
        }
        g_GameLink = &record;
        SetArguments({"-headless", "-debugoutput", dir_ / "log.txt", "-game", dir_ / "absent.win"});
        EXPECT_EQ(Startup_RunBody(), 1);
        ASSERT_FALSE(Capture::exits.empty());
        EXPECT_EQ(Capture::exits[0], 1);
        // Start-up stops at the load: no window, no game.
        EXPECT_EQ(LinesAmong(kSteps), std::vector<std::string>(kSteps.begin(), kSteps.begin() + c.stepsLogged));
    }
}

TEST_F(StartupTest, GameFilesThatCannotBeReadSayWhyAndNothingWaits) {
    const std::string dir = dir_;
    fs::create_directories(dir_ / "folder.win");
    ASSERT_EQ(mkfifo((dir_ / "pipe.win").c_str(), 0666), 0);
    std::vector<uint8_t> small = SmallGame();
    { std::FILE* f = std::fopen((dir_ / "locked.win").c_str(), "wb"); std::fwrite(small.data(), 1, small.size(), f); std::fclose(f); }
    chmod((dir_ / "locked.win").c_str(), 0);
    // A gigabyte that claims to be a small container: refused from its header.
    {
        std::FILE* f = std::fopen((dir_ / "huge.win").c_str(), "wb");
        std::fwrite(small.data(), 1, 8, f);
        std::fclose(f);
        fs::resize_file(dir_ / "huge.win", uintmax_t{1} << 30);
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    std::vector<Case> cases = {
        {{"-game", dir + "/absent.win"}, "Unable to find game!!: " + dir + "/absent.win"},
        {{"-game", dir + "/pipe.win"}, "Unable to read the game file " + dir + "/pipe.win: not a regular file"},
        {{"-game", dir + "/folder.win"}, "Unable to read the game file " + dir + "/folder.win: not a regular file"},
        {{"-game", dir + "/huge.win"},
         "Failed to load the game data: the container length " + std::to_string(small.size() - 8) +
             " does not match the file size 1073741824\n"},
        {{"-game", ""}, "Unable to find game!!: -game was given no file name"},
        {{"-game"}, "Unable to find game!!: -game was given no file name"},
        {{}, "Unable to find game!!: there is no data.win beside the program and no -game FILE was given"},
    };
    // The superuser reads every file.
    if (geteuid() != 0) {
        cases.push_back({{"-game", dir + "/locked.win"}, "Unable to read the game file " + dir + "/locked.win: permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Capture::exits.clear();
        Capture::messages.clear();
        g_ExitCode = 0;
        std::vector<std::string> arguments = {"-headless", "-debugoutput", dir + "/log.txt"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SetArguments(arguments);
        EXPECT_EQ(Startup_RunBody(), 1);
        EXPECT_EQ(Capture::exits, std::vector<int>{1});
        if (c.message.back() == '\n') {
            // A damaged file is reported like every damaged file: on the error console.
            EXPECT_NE(Capture::out.find(c.message), std::string::npos) << Capture::out;
        } else {
            EXPECT_EQ(Capture::messages, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(StartupTest, RelativeGameWithoutAWorkingFolderSaysSo) {
    const fs::path before = fs::current_path();
    fs::create_directories(dir_ / "gone");
    fs::current_path(dir_ / "gone");
    fs::remove(dir_ / "gone");
    SetArguments({"-headless", "-game", "data.win"});
    EXPECT_EQ(Startup_RunBody(), 1);
    fs::current_path(before);
    EXPECT_EQ(Capture::exits, std::vector<int>{1});
    EXPECT_EQ(Capture::messages, std::vector<std::string>{"Unable to find game!!: data.win is a relative path and the "
                                                          "working folder no longer exists; give its full path"});
}

TEST_F(StartupTest, HeadlessEndsOnceTheFirstRoomsCreationCodeRanButTheHarnessGoesOn) {
    const std::vector<uint8_t> image = codetest::OneInstanceGame("Watched", "oWatcher", "rmWatched");
    g_seen.clear();
    tsl::RegisterGame(image.data(), image.size());
    Platform_SetMessagePump(QuitPump);
    SetArguments({"-headless", "-game", dir_ / "game.win"});
    EXPECT_EQ(Startup_RunBody(), 3);
    EXPECT_EQ(Capture::exits, std::vector<int>{3});
    EXPECT_EQ(g_seen, std::vector<std::string>{"roomcode"});

    // The harness runs headless too, but a test sees the whole game: its first frame brings
    // the audio status that start-up posted.
    Platform_SetMessagePump(nullptr);
    g_seen.clear();
    Harness_SetGame(tsl::RegisterGame());
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
    EXPECT_EQ(Harness_RunFrames(2), 2);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"roomcode", "roomstart", "system"}));
    EXPECT_EQ(Harness_ExitCount(), 0);
    Harness_Stop();
    Harness_SetGame(nullptr);
}

TEST_F(StartupTest, TheHarnessStartsWithTheProgramsKeyMapVariablesFunctionsAndConstants) {
    const std::vector<uint8_t> image = SmallGame();
    GameLinkRecord record{};
    record.embeddedImage = image.data();
    record.embeddedImageSize = image.size();
    g_GameLink = &record;
    Platform_SetMessagePump(SnapshotPump);
    SetArguments({"-headless", "-game", dir_ / "game.win"});
    g_programState = StartedState{};
    ASSERT_EQ(Startup_RunBody(), 0);
    const StartedState program = g_programState;
    ASSERT_EQ(program.keyMap.size(), 256u);
    for (int32_t key = 0; key < 256; ++key) EXPECT_EQ(program.keyMap[key], key);
    EXPECT_EQ(program.builtinVariables.front(), "x");
    EXPECT_GT(program.constants, 0);

    Platform_SetMessagePump(nullptr);
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_ConsoleText();
    const StartedState harness = StartedState::Take();
    Harness_Stop();
    EXPECT_EQ(harness.keyMap, program.keyMap);
    EXPECT_EQ(harness.builtinVariables, program.builtinVariables);
    EXPECT_EQ(harness.builtinFunctions, program.builtinFunctions);
    EXPECT_EQ(harness.constants, program.constants);
}

TEST_F(StartupTest, OptionConstantsBecomeScriptConstantsAndABadNameStopsTheStart) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> constants;
        bool starts;
        const char* messages;
    };
    const Case cases[] = {
        {"valid names", {{"MaxPlayers", "4"}, {"  Padded ", "x"}}, true, ""},
        {"a name starting with a digit",
         {{"MaxPlayers", "4"}, {"2ndPlayer", "1"}},
         false,
         "Constant name 2ndPlayer  is not valid.\nFailed to define the constants.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ExitCode = 0;
        const std::vector<uint8_t> image = GameWithConstants(c.constants);
        EXPECT_EQ(Harness_Start(image.data(), image.size()), c.starts);
        EXPECT_EQ(std::string(Harness_MessageText()), c.messages);
        if (c.starts) {
            // The value text is not read: every option constant is the number 0.
            for (const char* name : {"MaxPlayers", "Padded"}) {
                const ScriptValue* value = Code_Constant_Find(name);
                ASSERT_NE(value, nullptr) << name;
                EXPECT_EQ(value->Kind(), static_cast<uint32_t>(VALUE_REAL)) << name;
                EXPECT_EQ(value->real, 0.0) << name;
            }
        } else {
            EXPECT_EQ(g_ExitCode, 1);
            EXPECT_EQ(Harness_RunFrames(1), 0);
        }
        Harness_Stop();
    }
}

TEST_F(StartupTest, RelaunchRebuildsTheCommandLine) {
    struct Case {
        const char* pendingGame;
        const char* pendingExit;
        const char* exitOption;
        const char* commandLine;  // null: no relaunch
        bool launchedFromGame;
    };
    const Case cases[] = {
        {"other.win", "back.win", nullptr, "-game \"other.win\" -exit \"back.win\"", true},
        {"other.win", nullptr, nullptr, "-game \"other.win\"", true},
        {"other.win", nullptr, "ignored.win", "-game \"other.win\"", true},
        {nullptr, nullptr, "next game.win", "-game \"next game.win\"", false},
        {nullptr, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine ? c.commandLine : "none");
        SetArguments({"-game", "first.win"});
        Parse(c.exitOption ? std::vector<std::string>{"-exit", c.exitOption} : std::vector<std::string>{"-x"});
        MemoryManager_Free(g_CommandLineOptions.launchUrlPath);
        g_CommandLineOptions.launchUrlPath = nullptr;
        const auto copy = [](const char* text) -> char* {
            if (!text) return nullptr;
            char* t = static_cast<char*>(MemoryManager_Alloc(std::strlen(text) + 1, __FILE__, __LINE__, false));
            std::strcpy(t, text);
            return t;
        };
        g_PendingLaunchGame = copy(c.pendingGame);
        g_PendingLaunchExit = copy(c.pendingExit);
        g_RestartFlag = false;
        g_LaunchedFromGame = !c.launchedFromGame;
        if (!c.commandLine) g_LaunchedFromGame = false;

        PrepareRelaunch();
        EXPECT_EQ(g_RestartFlag, c.commandLine != nullptr);
        EXPECT_STREQ(g_CommandLine, c.commandLine ? c.commandLine : "wendlark -game first.win");
        EXPECT_EQ(g_LaunchedFromGame, c.launchedFromGame);
        EXPECT_EQ(g_PendingLaunchGame, nullptr);
        EXPECT_EQ(g_PendingLaunchExit, nullptr);
        // A pending launch keeps -exit for its own end; the -exit relaunch uses it up.
        EXPECT_EQ(g_CommandLineOptions.exitGame != nullptr, c.exitOption && c.pendingGame);
    }
}

TEST_F(StartupTest, RelaunchArgumentsKeepTheNamesWhole) {
    const std::string game = "my \"best\" game.win", exitGame = std::string(5000, 'e') + ".win";
    g_PendingLaunchGame = static_cast<char*>(MemoryManager_Alloc(game.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(g_PendingLaunchGame, game.c_str(), game.size() + 1);
    g_PendingLaunchExit = static_cast<char*>(MemoryManager_Alloc(exitGame.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(g_PendingLaunchExit, exitGame.c_str(), exitGame.size() + 1);
    PrepareRelaunch();
    ASSERT_TRUE(g_RestartFlag);
    ASSERT_EQ(g_ProgramArgumentCount, 5);
    EXPECT_EQ(g_ProgramArguments[5], nullptr);
    const std::vector<std::string> arguments(g_ProgramArguments + 1, g_ProgramArguments + 5);
    EXPECT_EQ(arguments, (std::vector<std::string>{"-game", game, "-exit", exitGame}));
    // The relaunched program reads them as they are.
    CommandLine_Free();
    ParseCommandLine(g_CommandLine, g_ProgramArgumentCount, g_ProgramArguments);
    EXPECT_EQ(std::string(g_GameFile), game);
    EXPECT_EQ(std::string(g_CommandLineOptions.exitGame), exitGame);
}

TEST_F(StartupTest, FlattenedFilesMoveOnlyWithinTheFolder) {
    struct Case {
        const char* name;
        const char* movedTo;  // null: stays where it is
    };
    const Case cases[] = {
        {"a@b@readme", "a/b/readme"},
        {"x@y.txt", "x/y.txt"},
        {"plain.txt", nullptr},
        {"..@escape", nullptr},
        {"a@..@..@escape", nullptr},
        {"@rooted", nullptr},
        {"trailing@", nullptr},
        {"a@@b", nullptr},
        {"back\\..@x", nullptr},
        {".hidden@file", nullptr},
        {"taken@file", nullptr},  // the target exists and is kept
    };
    fs::create_directories(dir_ / "taken");
    { std::FILE* f = std::fopen((dir_ / "taken" / "file").c_str(), "wb"); std::fputs("keep", f); std::fclose(f); }
    for (const Case& c : cases) {
        std::FILE* f = std::fopen((dir_ / c.name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << c.name;
        std::fclose(f);
    }
    const std::string longName = std::string(2000, 'n') + "@" + std::string(100, 'm');
    UnpackFlattenedFiles(dir_.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(dir_ / c.name), c.movedTo == nullptr);
        if (c.movedTo) {
            EXPECT_TRUE(fs::is_regular_file(dir_ / c.movedTo));
        }
    }
    EXPECT_EQ(fs::file_size(dir_ / "taken" / "file"), 4u);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape"));
    EXPECT_FALSE(Platform_MoveFlattenedFile(dir_.c_str(), longName.c_str()));
}

TEST_F(StartupTest, SavePrefixIsCachedUntilAnExitRelaunch) {
    const std::string home = HostEnv("HOME"), dataHome = HostEnv("XDG_DATA_HOME");
    g_GameHeader.projectName = "";
    setenv("XDG_DATA_HOME", "/data/one", 1);
    EXPECT_STREQ(Platform_GetSavePrePend(), "");
    g_GameHeader.projectName = "Wood Game";
    EXPECT_STREQ(Platform_GetSavePrePend(), "/data/one/Wood Game/");
    setenv("XDG_DATA_HOME", "/data/two", 1);
    EXPECT_STREQ(Platform_GetSavePrePend(), "/data/one/Wood Game/");
    // A relaunch through -exit starts the next game with its own prefix.
    SetArguments({"-x"});
    Parse({"-exit", "next.win"});
    PrepareRelaunch();
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/player", 1);
    EXPECT_STREQ(Platform_GetSavePrePend(), "/home/player/.local/share/Wood Game/");
    g_GameHeader.projectName = nullptr;
    setenv("HOME", home.c_str(), 1);
    if (!dataHome.empty()) setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    SetArguments({"-x"});
    Parse({"-exit", "again.win"});
    PrepareRelaunch();
}

using StartupDeathTest = StartupTest;

// Runs in the death test's child: standard output goes to the checked standard error.
void CrashWithAStack() {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    static CallstackRecord outer{nullptr, "Scr_Outer", 3};
    static CallstackRecord inner{&outer, "Scr_Inner", 7};
    g_CallstackHead = &inner;
    HostSystem_InstallCrashHandler(HeadlessExceptionFilter);
    std::raise(SIGABRT);
}

TEST_F(StartupDeathTest, HeadlessCrashPrintsTheScriptStackAndExitsOne) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(CrashWithAStack(), testing::ExitedWithCode(1),
        "\nException detected during headless!\nTSL stack frame is!\nScr_Inner\nScr_Outer\n"
        "Failing function is\nScr_Inner\nException happened code=00000006 address=");
}

}  // namespace
