#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/Files/Support/Support.h"
#include "engine/Host/System/tests/TempFolder.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Takes ownership of a "new" text from the support routines.
std::string Take(char* text) {
    if (!text) return "<null>";
    std::string s = text;
    MemoryManager_Free(text);
    return s;
}

void WriteFile(const std::string& path, const char* text = "x") { std::ofstream(path) << text; }

bool Exists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

// Waits until every child of this process has ended (programs started without waiting are
// reaped in the background; whoever collects a child, this returns only once it is gone).
void WaitForAllChildren() {
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(-1, &status, 0);
        if (r < 0 && errno == ECHILD) return;
    }
}

// ---- Time -----------------------------------------------------------------------------------

struct FakeTime {
    static int64_t now;
    static int64_t step;  // added to the clock by each sleep, per microsecond asked (-1: back)
    static int pumps;
    struct Sleep {
        int64_t micros;
        int pumpsBefore;
    };
    static std::vector<Sleep> sleeps;

    static int64_t Now() { return now; }
    static void SleepFor(int64_t us) {
        sleeps.push_back({us, pumps});
        now += step * us;
    }
    static void Pump() { ++pumps; }
};
int64_t FakeTime::now = 0;
int64_t FakeTime::step = 1;
int FakeTime::pumps = 0;
std::vector<FakeTime::Sleep> FakeTime::sleeps;

class TimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTime::now = 7000000;
        FakeTime::step = 1;
        FakeTime::pumps = 0;
        FakeTime::sleeps.clear();
        static const TimingSource source{FakeTime::Now, FakeTime::SleepFor};
        Timing_SetSource(&source);
        Platform_SetMessagePump(FakeTime::Pump);
        Timer_Init();
    }
    void TearDown() override {
        Timing_SetSource(nullptr);
        Platform_SetMessagePump(nullptr);
        Timing_SetSleepMargin(10);
    }
};

TEST_F(TimingTest, PreciseSleepSplitsIntoCoarseAndFinePhases) {
    struct Case {
        int64_t request;
        int margin;
        int64_t coarse;  // the one sleep before any message pumping, 0 when none
        int64_t end;     // clock reading returned
    };
    const Case cases[] = {
        {5000, 10, 0, 5000},
        {20000, 10, 10000, 20000},
        {20500, 10, 10000, 20500},
        {10000, 10, 0, 10000},
        {20000, 0, 20000, 20000},
        {20000, -5, 20000, 20000},  // a negative margin never sleeps past the request
        {9999999, 10, 2990000, 3000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " us, margin " << c.margin);
        FakeTime::sleeps.clear();
        FakeTime::pumps = 0;
        Timer_Init();
        Timing_SetSleepMargin(c.margin);
        EXPECT_EQ(Timing_SleepPrecise(c.request), c.end);
        int64_t coarse = 0, total = 0;
        for (const auto& s : FakeTime::sleeps) {
            total += s.micros;
            if (s.pumpsBefore == 0) {
                coarse += s.micros;
            } else {
                EXPECT_LE(s.micros, 1000);  // fine phase rests in short slices
            }
        }
        EXPECT_EQ(coarse, c.coarse);
        EXPECT_EQ(total, c.end);  // nothing past the deadline
        EXPECT_GT(FakeTime::pumps, 0);
    }
}

TEST_F(TimingTest, NonPositiveRequestReturnsZeroAtOnce) {
    for (int64_t t : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
        EXPECT_EQ(Timing_SleepPrecise(t), 0);
    }
    EXPECT_TRUE(FakeTime::sleeps.empty());
    EXPECT_EQ(FakeTime::pumps, 0);
}

TEST_F(TimingTest, ClockGoingBackwardsEndsTheWait) {
    FakeTime::now += 100;
    FakeTime::step = -1;
    EXPECT_EQ(Timing_SleepPrecise(20000), 100 - 10000);
    ASSERT_EQ(FakeTime::sleeps.size(), 1u);
    EXPECT_EQ(FakeTime::pumps, 1);
}

TEST_F(TimingTest, MicrosecondsCountFromInitOrFirstUse) {
    FakeTime::now += 250;
    EXPECT_EQ(Timing_GetMicroseconds(), 250);
    Timer_Init();
    EXPECT_EQ(Timing_GetMicroseconds(), 0);
    Thread_SleepMs(16);
    EXPECT_EQ(Timing_GetMicroseconds(), 16000);

    // A new source restarts the count at its first reading.
    static const TimingSource other{FakeTime::Now, FakeTime::SleepFor};
    Timing_SetSource(&other);
    FakeTime::now = 100;
    EXPECT_EQ(Timing_GetMicroseconds(), 0);
    FakeTime::now = 160;
    EXPECT_EQ(Timing_GetMicroseconds(), 60);
}

TEST(RealClockTest, NeverRunsBackwards) {
    Timer_Init();
    const int64_t a = Timing_GetMicroseconds();
    const int64_t b = Timing_GetMicroseconds();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
}

// ---- CRC-32 ---------------------------------------------------------------------------------

TEST(Crc32Test, KnownValuesWithoutFinalInversion) {
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {"abc", 0xCADBBE3Du},
        {"123456789", ~0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", ~0x414FA339u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRC32_Calc(c.text, std::strlen(c.text)), c.crc) << c.text;
        EXPECT_EQ(CRC32_CalcString(c.text), c.crc) << c.text;
    }
    EXPECT_EQ(CRC32_CalcString(nullptr), 0xFFFFFFFFu);
    const uint8_t bytes[] = {0x00, 0xFF, 0x00};  // embedded zeros count
    EXPECT_NE(CRC32_Calc(bytes, 3), CRC32_Calc(bytes + 1, 1));
}

// ---- Base64 ---------------------------------------------------------------------------------

TEST(Base64Test, EncodesWithPaddingAndDecodesBackWithOrWithoutIt) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"ab", "YWI="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
        {std::string("\xFB\xEF\xBE", 3), "++++"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char> out(4 * ((c.bytes.size() + 2) / 3) + 1, '?');
        Base64_Encode(c.bytes.data(), c.bytes.size(), out.data());
        EXPECT_STREQ(out.data(), c.text);

        std::string unpadded = c.text;
        unpadded.erase(unpadded.find_last_not_of('=') + 1);
        for (const std::string& text : {std::string(c.text), unpadded}) {
            uint8_t decoded[16];
            const size_t n = Base64_Decode(text.c_str(), decoded, sizeof decoded);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), n), c.bytes);
            EXPECT_EQ(decoded[n], 0);  // terminated when room remains
        }
    }
}

TEST(Base64Test, DecodeStopsAtPaddingOrForeignCharacter) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"Zm9v!Zm9v", "foo"},
        {"Zm9v\nYmFy", "foo"},
        {"Zm9vYg==Zm9v", "foob"},
        {"Zm9vY", "foo"},  // a lone final character gives nothing
        {"Zg", "f"},
        {"-Zm9v", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        const size_t n = Base64_Decode(c.text, out, sizeof out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodeNeverWritesPastCapacity) {
    struct Case {
        size_t capacity;
        size_t written;
        bool terminated;
    };
    // "Zm9vYmFy" is "foobar".
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {4, 4, false}, {6, 6, false}, {7, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        uint8_t out[12];
        std::memset(out, 0xAA, sizeof out);
        EXPECT_EQ(Base64_Decode("Zm9vYmFy", out, c.capacity), c.written);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), c.written), std::string("foobar", c.written));
        EXPECT_EQ(out[c.written], c.terminated ? 0 : 0xAA);
        for (size_t i = c.capacity; i < sizeof out; ++i) EXPECT_EQ(out[i], 0xAA) << i;
    }
}

TEST(Base64Test, DecodedLengthCountsAllButASingleGroup) {
    struct Case {
        const char* text;
        int length;
    };
    const Case cases[] = {
        {nullptr, 0},  {"", 0},         {"Zg", 0},          {"YWI=", 0},       {"YWJj", 0},
        {"Zm9vY", 3},  {"Zm9vYg", 4},   {"Zm9vYg==", 4},    {"Zm9vYmE", 5},    {"Zm9vYmE=", 5},
        {"Zm9vYmFy", 6}, {"Zm9vYmFyYg==", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64_DecodedLength(c.text), c.length) << (c.text ? c.text : "null");
        // Beyond one group the routine sizes exactly what the decoder produces.
        if (c.text && std::strlen(c.text) > 4) {
            uint8_t out[16];
            EXPECT_EQ(Base64_Decode(c.text, out, sizeof out), static_cast<size_t>(c.length)) << c.text;
        }
    }
}

// ---- Numbers and text -----------------------------------------------------------------------

TEST(NextPowerOfTwoTest, SmallestPowerNotBelowValue) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0},          {1, 1},          {2, 2},          {3, 4},
        {4096, 4096},    {4097, 8192},    {0x80000000u, 0x80000000u},
        {0x80000001u, 0},  // no 32-bit power is large enough
        {0xFFFFFFFFu, 0},
    };
    for (auto [value, expected] : cases) EXPECT_EQ(NextPowerOfTwo(value), expected) << value;
}

TEST(HashNewlinesTest, RewritesOrCountsByVersion) {
    struct Case {
        bool version2;
        std::string input;
        std::string output;
        int count;
    };
    const Case cases[] = {
        {false, "a#b", "a\nb", 3},
        {false, "#", "\n", 1},
        {false, "\\#", "#", 1},
        {false, "a\\#b", "a#b", 3},
        {false, "\\\\#", "\\#", 2},
        {false, "\\##", "#\n", 2},
        {false, "a\\b#", "a\\b\n", 4},
        {false, "\xC3\xA9#\xC3\xBC", "\xC3\xA9\n\xC3\xBC", 3},
        {false, "\xE6\x97\xA5\xE6\x9C\xAC#", "\xE6\x97\xA5\xE6\x9C\xAC\n", 3},
        {false, "\xF0\x9F\x98\x80\\#", "\xF0\x9F\x98\x80#", 2},
        {false, "\xE6\x97#", "\xE6\x97\n", 3},  // cut-short sequence: bytes count alone
        {false, "\xC3", "\xC3", 1},
        {false, "", "", 0},
        {true, "a#b\\#", "a#b\\#", 5},
        {true, "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80", 2},
        {true, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.version2 ? "v2 " : "v1 ") << c.input);
        Text_SetVersion2(c.version2);
        std::string buffer = c.input;
        EXPECT_EQ(Text_ConvertHashNewlines(buffer.data()), c.count);
        EXPECT_STREQ(buffer.c_str(), c.output.c_str());
    }
    Text_SetVersion2(false);
    EXPECT_EQ(Text_ConvertHashNewlines(nullptr), 0);
}

// ---- Paths ----------------------------------------------------------------------------------

TEST(CompareNoCaseTest, OnlyAsciiLettersFoldAndTheSignFollowsTheFirstDifference) {
    struct Case {
        const char* a;
        const char* b;
        size_t n;  // 0: the whole texts
        int sign;
    } cases[] = {
        {"VK_LEFT", "vk_left", 0, 0},
        {"True", "TRUE", 0, 0},
        {"abc", "abd", 0, -1},
        {"abd", "ABC", 0, 1},
        {"ab", "abc", 0, -1},
        {"", "", 0, 0},
        {"\xC3\x89", "\xC3\xA9", 0, -1},  // bytes above ASCII keep their case
        {"MB_LEFT", "mb_", 3, 0},
        {"platform:Windows", "PLATFORMX", 8, 0},
        {"ab", "ab", 5, 0},  // stops at the terminator
    };
    for (const Case& c : cases) {
        const int r = c.n ? Text_CompareNoCaseN(c.a, c.b, c.n) : Text_CompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(PathTest, SplitsOnEitherSeparator) {
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\games\\save.dat", "C:\\games", "save.dat", "save", ".dat"},
        {"/usr/share/game.tar.gz", "/usr/share", "game.tar.gz", "game.tar", ".gz"},
        {"mixed\\dir/file.txt", "mixed\\dir", "file.txt", "file", ".txt"},
        {"noseparator.ini", "", "noseparator.ini", "noseparator", ".ini"},
        {"dir.d/file", "dir.d", "file", "file", ""},
        {"/rootfile", "", "rootfile", "rootfile", ""},
        {"dir/", "dir", "", "", ""},
        {".hidden", "", ".hidden", "", ".hidden"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Take(Path_GetDirectory(c.path)), c.directory);
        EXPECT_EQ(Take(Path_GetFileName(c.path)), c.fileName);
        EXPECT_EQ(Take(Path_GetFileStem(c.path)), c.stem);
        EXPECT_EQ(Take(Path_GetExtension(c.path)), c.extension);
    }
}

TEST(PathTest, RemovesOneTrailingSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\\", "a"}, {"a/", "a"}, {"a\\\\", "a\\"}, {"a", "a"}, {"", ""}, {"/", ""},
    };
    for (auto [input, expected] : cases) {
        std::string buffer = input;
        EXPECT_EQ(Path_RemoveTrailingBackslash(buffer.data()), buffer.data());
        EXPECT_STREQ(buffer.c_str(), expected) << input;
    }
    EXPECT_EQ(Path_RemoveTrailingBackslash(nullptr), nullptr);
}

// ---- Files and directories ------------------------------------------------------------------

TEST(FileQueryTest, TellsFilesFromDirectoriesAndDevices) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    WriteFile(tmp / "file");
    mkdir((tmp / "dir").c_str(), 0777);
    std::string backslashed = tmp / "dir";
    backslashed += "\\..\\file";
    struct Case {
        std::string path;
        bool file;
        bool directory;
    };
    const Case cases[] = {
        {tmp / "file", true, false},
        {tmp / "dir", false, true},
        {backslashed, true, false},
        {tmp / "missing", false, false},
        {"/dev/null", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform_FileExists(c.path.c_str()), c.file) << c.path;
        EXPECT_EQ(Platform_DirectoryExists(c.path.c_str()), c.directory) << c.path;
    }
    EXPECT_FALSE(Platform_FileExists(nullptr));
    EXPECT_FALSE(Platform_DirectoryExists(nullptr));
}

TEST(DirectoryTreeTest, CreatesEveryMissingLevel) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    WriteFile(tmp / "plain");
    struct Case {
        std::string path;
        bool ok;
        std::string check;  // must be a directory afterwards when ok
    };
    const Case cases[] = {
        {tmp / "a\\b/c\\d", true, tmp / "a/b/c/d"},
        {tmp / "e/f/", true, tmp / "e/f"},
        {tmp / "e\\f\\", true, tmp / "e/f"},  // already there
        {tmp / "g//h", true, tmp / "g/h"},
        {tmp / "plain/sub", false, ""},  // a file stands in the way
        {tmp.path(), true, tmp.path()},
        {"/", true, "/"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform_CreateDirectoryTree(c.path.c_str()), c.ok) << c.path;
        if (c.ok) {
            EXPECT_TRUE(Platform_DirectoryExists(c.check.c_str())) << c.check;
        }
    }
    EXPECT_FALSE(Platform_CreateDirectoryTree(nullptr));
    EXPECT_TRUE(Platform_CreateDirectory((tmp / "single").c_str()));
    EXPECT_FALSE(Platform_CreateDirectory((tmp / "single").c_str()));
}

TEST(DirectoryTreeTest, CreatesRelativePathsAndReportsCurrentDirectory) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    char* real = realpath(tmp.path().c_str(), nullptr);
    EXPECT_EQ(Take(Platform_GetCurrentDirectory()), real);
    std::free(real);
    EXPECT_TRUE(Platform_CreateDirectoryTree("top"));
    EXPECT_TRUE(Platform_CreateDirectoryTree("x\\y"));
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(Platform_DirectoryExists((tmp / "top").c_str()));
    EXPECT_TRUE(Platform_DirectoryExists((tmp / "x/y").c_str()));
}

TEST(DirectoryTreeTest, DeletesContentsButNotWhatLinksPointTo) {
    TempFolder tmp;
    TempFolder outside;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_FALSE(outside.path().empty());
    WriteFile(outside / "keep");
    const std::string root = tmp / "tree";
    ASSERT_TRUE(Platform_CreateDirectoryTree((root + "/a/b/c").c_str()));
    ASSERT_TRUE(Platform_CreateDirectory((root + "/empty").c_str()));
    WriteFile(root + "/top.txt");
    WriteFile(root + "/a/b/deep.txt");
    WriteFile(root + "/a/readonly.txt");
    chmod((root + "/a/readonly.txt").c_str(), 0444);
    ASSERT_EQ(symlink(outside.path().c_str(), (root + "/a/link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "keep").c_str(), (root + "/filelink").c_str()), 0);

    std::string backslashed = root;
    for (char& ch : backslashed) ch = ch == '/' ? '\\' : ch;
    EXPECT_TRUE(Platform_DeleteDirectoryTree(backslashed.c_str()));
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(outside / "keep"));
    EXPECT_EQ(outside.Names(), std::set<std::string>{"keep"});
}

TEST(DirectoryTreeTest, DeleteFailsOnWhatIsNotADirectory) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    WriteFile(tmp / "file");
    EXPECT_FALSE(Platform_DeleteDirectoryTree((tmp / "file").c_str()));
    EXPECT_TRUE(Exists(tmp / "file"));
    EXPECT_FALSE(Platform_DeleteDirectoryTree((tmp / "missing").c_str()));
    EXPECT_FALSE(Platform_DeleteDirectoryTree(""));
    EXPECT_FALSE(Platform_DeleteDirectoryTree(nullptr));
}

// ---- Environment ----------------------------------------------------------------------------

TEST(EnvironmentTest, ReturnsCopiesOrNull) {
    setenv("WL_SUPPORT_TEST_VALUE", "some value", 1);
    setenv("WL_SUPPORT_TEST_EMPTY", "", 1);
    unsetenv("WL_SUPPORT_TEST_UNSET");
    EXPECT_EQ(Take(Platform_GetEnvironmentVariable("WL_SUPPORT_TEST_VALUE")), "some value");
    EXPECT_EQ(Take(Platform_GetEnvironmentVariable("WL_SUPPORT_TEST_EMPTY")), "");
    EXPECT_EQ(Platform_GetEnvironmentVariable("WL_SUPPORT_TEST_UNSET"), nullptr);
    EXPECT_EQ(Platform_GetEnvironmentVariable(nullptr), nullptr);
    EXPECT_FALSE(Platform_IsBigEndian());
}

TEST(EnvironmentTest, TempDirectoryComesFromTmpdirOnce) {
    // The directory is cached on first use, so each case runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool set;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {false, "", "/tmp"},
        {true, "", "/tmp"},
        {true, "/var/tmp", "/var/tmp"},
        {true, std::string(256, 'd'), std::string(256, 'd')},
        {true, std::string(257, 'd'), "/tmp"},  // too long to be kept whole
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (c.set) {
                    setenv("TMPDIR", c.value.c_str(), 1);
                } else {
                    unsetenv("TMPDIR");
                }
                const char* first = Platform_GetTempDirectory();
                setenv("TMPDIR", "/changed", 1);
                std::exit(first == c.expected && Platform_GetTempDirectory() == first ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.value;
    }
}

// ---- Messages and dialogs -------------------------------------------------------------------

struct SeenMessage {
    static std::string caption;
    static std::string text;
    static int Handler(const char* caption, const char* text) {
        SeenMessage::caption = caption;
        SeenMessage::text = text;
        return 7;
    }
};
std::string SeenMessage::caption;
std::string SeenMessage::text;

TEST(MessageTest, GoesToHandlerWithCaptionOrToStandardError) {
    Platform_SetMessageCaption("My Game");
    Platform_SetMessageHandler(SeenMessage::Handler);
    EXPECT_EQ(Platform_ShowMessage("Unable to find game!!: x"), 7);
    EXPECT_EQ(SeenMessage::caption, "My Game");
    EXPECT_EQ(SeenMessage::text, "Unable to find game!!: x");

    Platform_SetMessageHandler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Platform_ShowMessage("hello"), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("My Game"), std::string::npos);
    EXPECT_NE(err.find("hello"), std::string::npos);
    Platform_SetMessageCaption(nullptr);
}

TEST(MessageTest, FileDialogsReportNothingChosen) {
    char buffer[16] = "unchanged";
    EXPECT_FALSE(Platform_OpenFileDialog(nullptr, "All Files (*.*)", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(Platform_ChooseGameFile(), nullptr);
}

// ---- Programs -------------------------------------------------------------------------------

TEST(RunProgramTest, SplitsArgumentsHonouringQuotes) {
    struct Case {
        const char* arguments;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {"one two", {"one", "two"}},
        {"  spaced\tout  ", {"spaced", "out"}},
        {"\"with space\" plain", {"with space", "plain"}},
        {"say\\\"quote", {"say\"quote"}},
        {"back\\\\slash", {"back\\\\slash"}},
        {"two\\\\\\\\\"x y\"", {"two\\\\x y"}},
        {"\"in \"\"quotes\"\"\"", {"in \"quotes\""}},
        {"half\"open quote", {"halfopen quote"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempFolder tmp;
        ASSERT_FALSE(tmp.path().empty());
        EXPECT_TRUE(Platform_RunProgram("touch", c.arguments, tmp.path().c_str(), true));
        EXPECT_EQ(tmp.Names(), c.files);
    }
}

TEST(RunProgramTest, RunsInTheWorkingDirectoryAndReportsCreation) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    std::string backslashed = tmp.path();
    for (char& ch : backslashed) ch = ch == '/' ? '\\' : ch;
    EXPECT_TRUE(Platform_RunProgram("/usr/bin/env", "touch made-by-env", backslashed.c_str(), true));
    EXPECT_TRUE(Exists(tmp / "made-by-env"));

    EXPECT_TRUE(Platform_RunProgram("false", "", tmp.path().c_str(), true));  // exit code is not the result
    EXPECT_TRUE(Platform_RunProgram("true", nullptr, nullptr, false));
    EXPECT_FALSE(Platform_RunProgram("wl-no-such-program", "", tmp.path().c_str(), true));
    EXPECT_FALSE(Platform_RunProgram("true", "", (tmp / "missing").c_str(), true));
    EXPECT_FALSE(Platform_RunProgram("", "", nullptr, true));
    EXPECT_FALSE(Platform_RunProgram(nullptr, "", nullptr, true));
    WaitForAllChildren();
}

TEST(ShellExecuteTest, RunsTheFileWithParameters) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    EXPECT_TRUE(Platform_ShellExecute("touch", "\"from shell execute\"", tmp.path().c_str()));
    WaitForAllChildren();
    EXPECT_EQ(tmp.Names(), std::set<std::string>{"from shell execute"});
    EXPECT_FALSE(Platform_ShellExecute("wl-no-such-program", "x", tmp.path().c_str()));
    EXPECT_FALSE(Platform_ShellExecute("", nullptr, nullptr));
    EXPECT_FALSE(Platform_ShellExecute(nullptr, nullptr, nullptr));
}

TEST(ShellExecuteTest, OpensFilesThroughTheDesktopOpener) {
    // A stand-in opener that creates what it is asked to open.
    TempFolder bin;
    TempFolder work;
    ASSERT_FALSE(bin.path().empty());
    ASSERT_FALSE(work.path().empty());
    const char* touch = Exists("/usr/bin/touch") ? "/usr/bin/touch" : "/bin/touch";
    ASSERT_EQ(symlink(touch, (bin / "xdg-open").c_str()), 0);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
    ASSERT_EQ(mkdir((work / "sub").c_str(), 0777), 0);

    const std::pair<const char*, const char*> cases[] = {
        {"opened", "opened"},
        {"sub\\inner", "sub/inner"},
        {"-dash", "-dash"},  // not taken for an option of the opener
    };
    for (auto [file, created] : cases) {
        EXPECT_TRUE(Platform_ShellExecute(file, "", work.path().c_str())) << file;
        WaitForAllChildren();
        EXPECT_TRUE(Exists(work / created)) << file;
    }
    setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
