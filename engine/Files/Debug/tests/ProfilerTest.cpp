#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/Support.h"

namespace {

struct FakeClock {
    static inline int64_t now = 0;
    static inline int64_t tickPerRead = 0;  // the clock moves on by this at every reading
    static int64_t Now() {
        int64_t reading = now;
        now += tickPerRead;
        return reading;
    }
    static void Sleep(int64_t micros) { now += micros; }
};

std::string& Captured() {
    static std::string text;
    return text;
}

void TestBuiltin(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*) {}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

class ProfilerTest : public testing::Test {
protected:
    void SetUp() override {
        FakeClock::now = 1000000;
        FakeClock::tickPerRead = 0;
        static const TimingSource source{FakeClock::Now, FakeClock::Sleep};
        Timing_SetSource(&source);
        Timer_Init();
        Captured().clear();
        Console_SetStdoutSink([](const char* text, size_t length) { Captured().append(text, length); });
        path_ = std::string(Platform_GetTempDirectory()) + "/wl_profile_" + std::to_string(::getpid()) + ".txt";
        std::remove(path_.c_str());
        savedGameFile_ = g_GameFile;
        g_GameFile = gameFile_;
        Builtin_Shutdown();
        Builtin_Register("test_builtin", TestBuiltin, 0);
        builtinIndex_ = Builtin_Count() - 1;
        named_.name = "ScriptA";
    }
    void TearDown() override {
        Profiler::Free();
        Builtin_Shutdown();
        g_GameFile = savedGameFile_;
        Console_SetStdoutSink(nullptr);
        Timing_SetSource(nullptr);
        std::remove(path_.c_str());
    }
    static void Advance(int64_t micros) { FakeClock::now += micros; }

    std::string path_;
    char gameFile_[16] = "game/data.win";
    char* savedGameFile_ = nullptr;
    int32_t builtinIndex_ = 0;
    CCode named_{7, 0};
    CCode unnamed_{8, 0};
};

TEST_F(ProfilerTest, ReportMergesSectionsByKeyAndSortsByTime) {
    Profiler::Setup(path_.c_str(), 0);

    Profiler::FrameStart();
    Profiler::StepBegin();
    Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_STEP);
    Advance(100);
    Profiler::End();
    Profiler::Begin(PROFILER_CODE, 7);
    Advance(300);
    Profiler::Begin(PROFILER_BUILTIN, builtinIndex_);
    Advance(50);
    Profiler::End();
    Profiler::End();
    Profiler::StepEnd();
    Advance(50);
    Profiler::FrameEnd();

    // HandleStep again, now under the script: another node, the same report line.
    Profiler::FrameStart();
    Profiler::StepBegin();
    Profiler::Begin(PROFILER_CODE, 7);
    Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_STEP);
    Advance(150);
    Profiler::End();
    Profiler::End();
    Profiler::StepEnd();
    Advance(350);
    Profiler::FrameEnd();

    Profiler::Dump();
    EXPECT_EQ(Captured(), "Dumping profile data to " + path_ + "\n");
    const std::vector<std::string> expected = {
        "game/data.win (Win32)",
        "",
        "Frame Count:                   2",
        "Frame total ms:                1",
        "Average frame time(ms):        0.50",
        "Average step time(ms):         0.30",
        "",
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME",
        "[DoAStep]                                          0.300        0.300        1.000",
        "ScriptA                                            0.250        0.250        1.000",
        "[HandleStep]                                       0.125        0.125        1.000",
        "test_builtin                                       0.025        0.050        0.500",
    };
    EXPECT_EQ(ReadLines(path_), expected);
}

TEST_F(ProfilerTest, SectionNamesByCategory) {
    struct Case {
        int32_t category;
        int32_t index;
        std::string name;
    };
    const Case cases[] = {
        {PROFILER_ENGINE, SECTION_END_FRAME, "[End_Frame]"},
        {PROFILER_ENGINE, SECTION_COUNT, "<?>"},
        {PROFILER_CODE, 7, "ScriptA"},
        {PROFILER_CODE, 8, "<?>"},  // a record without a name
        {PROFILER_CODE, 99, "<?>"},
        {PROFILER_BUILTIN, -1, "test_builtin"},  // -1: the registered built-in
        {PROFILER_BUILTIN, 100000, "<?>"},
        {3, 0, "<?>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.category) + ":" + std::to_string(c.index));
        Profiler::Setup(path_.c_str(), 0);
        Profiler::FrameStart();
        Profiler::Begin(c.category, c.index < 0 ? builtinIndex_ : c.index);
        Advance(10);
        Profiler::End();
        Profiler::FrameEnd();
        Profiler::Dump();
        std::vector<std::string> lines = ReadLines(path_);
        ASSERT_EQ(lines.size(), 9u);
        EXPECT_EQ(lines[8].substr(0, 51), c.name + std::string(51 - c.name.size(), ' '));
    }
}

TEST_F(ProfilerTest, WritesAtItsPeriodAndAtExit) {
    Profiler::Setup(path_.c_str(), 5);
    // One frame a second: the timer starts at the first frame's end (1 s) and the report is
    // due once more than 5 s have passed, at 7 s and at 13 s.
    std::vector<int> dumpsAfterFrame;
    for (int frame = 1; frame <= 13; ++frame) {
        Profiler::FrameStart();
        Advance(1000000);
        Profiler::FrameEnd();
        dumpsAfterFrame.push_back(CountOf(Captured(), "Dumping profile data to"));
    }
    EXPECT_EQ(dumpsAfterFrame, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(ReadLines(path_).at(2), "Frame Count:                   13");

    Profiler::FrameStart();
    Advance(1000000);
    Profiler::FrameEnd();
    Profiler::DumpAtExit();
    EXPECT_EQ(CountOf(Captured(), "Dumping profile data to"), 3);
    EXPECT_EQ(ReadLines(path_).at(2), "Frame Count:                   14");
}

TEST_F(ProfilerTest, WithoutDumpFileNothingIsRecordedOrWritten) {
    Profiler::Setup(nullptr, 5);
    EXPECT_TRUE(Profiler::IsEnabled());
    EXPECT_FALSE(Profiler::IsActive());
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Profiler::FrameStart(), 0);
        EXPECT_FALSE(g_ProfilerOn);
        Profiler::StepBegin();
        Advance(1000000);
        Profiler::StepEnd();
        Profiler::FrameEnd();
    }
    Profiler::DumpAtExit();
    EXPECT_EQ(Profiler::FrameCount(), 0u);
    EXPECT_EQ(Profiler::StepTotal(), 0u);
    EXPECT_EQ(Captured(), "");
}

TEST_F(ProfilerTest, UnwritableFileIsReportedAndNothingElse) {
    std::string missing = std::string(Platform_GetTempDirectory()) + "/wl_no_such_dir_/profile.txt";
    Profiler::Setup(missing.c_str(), 0);
    Profiler::FrameStart();
    Profiler::FrameEnd();
    Profiler::Dump();
    EXPECT_EQ(Captured(), "...FAILED to open file\n");
}

TEST_F(ProfilerTest, OwnTimeIsHandedToTheFrameNotToSections) {
    // Every clock reading takes 1 µs: each Begin costs the profiler 1 µs of its own.
    Profiler::Setup(path_.c_str(), 0);
    Profiler::FrameStart();
    FakeClock::tickPerRead = 1;
    for (int i = 0; i < 3; ++i) {
        Profiler::Begin(PROFILER_ENGINE, SECTION_HANDLE_ALARM);
        Profiler::End();
    }
    FakeClock::tickPerRead = 0;
    EXPECT_EQ(Profiler::FrameStart(), 3);
    EXPECT_EQ(Profiler::FrameStart(), 0);
}

TEST_F(ProfilerTest, DeepNestingAndManySectionsGrowTheTables) {
    Profiler::Setup(path_.c_str(), 0);
    Profiler::FrameStart();
    for (int depth = 0; depth < 25; ++depth) Profiler::Begin(PROFILER_CODE, 1000 + depth);
    for (int depth = 0; depth < 25; ++depth) Profiler::End();
    for (int i = 0; i < 300; ++i) {
        Profiler::Begin(PROFILER_BUILTIN, 5000 + i);
        Profiler::End();
    }
    Profiler::End();  // one End too many closes nothing
    Profiler::FrameEnd();
    Profiler::Dump();
    EXPECT_EQ(ReadLines(path_).size(), 8u + 25u + 300u);
}

}  // namespace
