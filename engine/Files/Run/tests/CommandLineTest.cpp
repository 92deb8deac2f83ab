#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/CommandLine.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/Startup.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void ResetState() {
    CommandLine_Free();
    g_CommandLineOptions = CommandLineOptions{};
    g_EngineOptions.showErrors = true;
    g_EngineSettings = EngineSettings{};
    g_CommandLineChoices = CommandLineChoices{};
    g_Headless = g_HeadlessExit = false;
    for (char** text : {&g_GameFile, &g_OutputFile, &g_DebugOutputFile, &g_ProfileDumpFile}) {
        MemoryManager_Free(*text);
        *text = nullptr;
    }
    g_ProfileDumpPeriod = 0;
    Timing_SetSleepMargin(10);
}

std::string Text(const char* text) { return text ? text : "(null)"; }

// Every setting the command line can change, in one line, so that a case states all of them.
std::string Describe() {
    const CommandLineOptions& o = g_CommandLineOptions;
    const EngineSettings& s = g_EngineSettings;
    const CommandLineChoices& c = g_CommandLineChoices;
    std::string d;
    const auto add = [&](const char* name, const std::string& value) { d += std::string(name) + "=" + value + " "; };
    const auto flag = [&](const char* name, bool on) {
        if (on) d += std::string(name) + " ";
    };
    add("game", Text(g_GameFile));
    add("debug", std::to_string(s.debugFlags));
    flag("trace", s.trace);
    flag("ext", o.extensionTrace);
    flag("noerrors", !g_EngineOptions.showErrors);
    flag("oldexec", !o.oldExecution);
    flag("noaudio", !o.audio);
    flag("inawindow", c.inAWindow);
    flag("steam", c.steam);
    flag("networkdebug", o.networkDebug);
    flag("nodirectinput", o.noDirectInput);
    flag("headless", g_Headless);
    flag("headlessexit", g_HeadlessExit);
    if (o.recording) add("record", Text(o.recordFile));
    if (o.playback) add("playback", Text(o.playbackFile));
    if (o.exitGame) add("exit", o.exitGame);
    if (o.directory) add("dir", o.directory);
    if (o.debugPath) add("debugpath", o.debugPath);
    if (g_OutputFile) add("output", g_OutputFile);
    if (g_DebugOutputFile) add("debugoutput", g_DebugOutputFile);
    if (g_ProfileDumpFile) add("profile", std::string(g_ProfileDumpFile) + "/" + std::to_string(g_ProfileDumpPeriod));
    if (o.launchUrlPath) add("url", o.launchUrlPath);
    if (c.sleepMargin) add("sleepmargin", std::to_string(s.sleepMarginMs) + "/" + std::to_string(Timing_GetSleepMargin()));
    if (c.vertexBufferMethod) add("vb", std::to_string(s.vertexBufferMethod));
    flag("manualvsync", c.manualVsync && s.alternateSyncMethod);
    if (!d.empty()) d.pop_back();
    return d;
}

std::vector<std::string> Arguments() { return {g_Arguments, g_Arguments + g_ArgumentCount}; }

// Parses the arguments as main gives them, with their joined line.
void Parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const std::string& a : arguments) pointers.push_back(a.c_str());
    char* line = CommandLine_Join(static_cast<int32_t>(pointers.size()), pointers.data());
    ParseCommandLine(line, static_cast<int32_t>(pointers.size()), pointers.data());
    MemoryManager_Free(line);
}

// A line split as a shell would split it, then parsed as above.
void ParseLine(const char* line) {
    std::vector<std::string> arguments;
    char token[kCommandLineTokenSize];
    for (size_t at = 0;;) {
        while (line[at] != '\0' && static_cast<unsigned char>(line[at]) < '!') ++at;
        if (line[at] == '\0') break;
        at = NextCommandLineToken(at, line, token);
        arguments.emplace_back(token);
    }
    Parse(arguments);
}

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override { ResetState(); }
    void TearDown() override { ResetState(); }
};

TEST_F(CommandLineTest, TokensAreSplitAtBlanksAndJoinedByQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t\r\n ", {}},
        {"one two", {"one", "two"}},
        {"\"C:\\My Games\\data.win\" next", {"C:\\My Games\\data.win", "next"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"\x01" "a\x1f" "b", {"a", "b"}},
        {"\"open quote to the end", {"open quote to the end"}},
    };
    char token[kCommandLineTokenSize];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> tokens;
        size_t at = 0;
        for (;;) {
            while (c.text[at] != '\0' && static_cast<unsigned char>(c.text[at]) < '!') ++at;
            if (c.text[at] == '\0') break;
            at = NextCommandLineToken(at, c.text, token);
            tokens.emplace_back(token);
        }
        EXPECT_EQ(tokens, c.tokens);
    }
}

TEST_F(CommandLineTest, OverlongTokenIsCutInTheListButNotInTheOptions) {
    const std::string name = std::string(5000, 'a');
    Parse({name, "-headless", "-game", name});
    ASSERT_EQ(g_ArgumentCount, 4);
    EXPECT_EQ(std::string(g_Arguments[0]), std::string(kCommandLineTokenSize - 1, 'a'));
    EXPECT_TRUE(g_Headless);
    EXPECT_EQ(std::string(g_GameFile), name);
}

TEST_F(CommandLineTest, FileArgumentsAreTakenExactlyAsGiven) {
    const std::vector<std::string> names = {
        "a\"b.win", "\"quoted\"", "two words.win", "tab\there", std::string(5000, 'n') + ".win", "", "-",
    };
    struct Option {
        const char* option;
        char** value;
    };
    const CommandLineOptions& o = g_CommandLineOptions;
    const Option options[] = {
        {"-game", &g_GameFile},          {"-record", &g_CommandLineOptions.recordFile},
        {"-playback", &g_CommandLineOptions.playbackFile}, {"-output", &g_OutputFile},
        {"-debugoutput", &g_DebugOutputFile}, {"-exit", &g_CommandLineOptions.exitGame},
        {"-dir", &g_CommandLineOptions.directory}, {"-zqdebugpath", &g_CommandLineOptions.debugPath},
    };
    for (const Option& option : options) {
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(option.option) + " " + name.substr(0, 20));
            ResetState();
            Parse({"wendlark", option.option, name, "-noaudio"});
            ASSERT_NE(*option.value, nullptr);
            EXPECT_EQ(std::string(*option.value), name);
            EXPECT_FALSE(o.audio);  // the argument after the value is still an option
        }
    }
    // An option at the end has an empty value.
    Parse({"-game"});
    EXPECT_STREQ(g_GameFile, "");
}

TEST_F(CommandLineTest, JoinedLineQuotesWhatTheTokenReaderWouldSplit) {
    struct Case {
        std::vector<const char*> arguments;
        const char* line;
    };
    const Case cases[] = {
        {{}, ""},
        {{"wendlark"}, "wendlark"},
        {{"/opt/my games/wendlark", "-game", "a b.win"}, "\"/opt/my games/wendlark\" -game \"a b.win\""},
        {{"", "x", "\t"}, "\"\" x \"\t\""},
        {{"a\"b"}, "a\"b"},
    };
    for (const Case& c : cases) {
        char* line = CommandLine_Join(static_cast<int32_t>(c.arguments.size()), c.arguments.data());
        EXPECT_STREQ(line, c.line);
        MemoryManager_Free(line);
    }
    // Many arguments: each once, in order (the join is one pass).
    std::vector<std::string> many;
    for (int i = 0; i < 100000; ++i) many.push_back(std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& a : many) pointers.push_back(a.c_str());
    char* line = CommandLine_Join(static_cast<int32_t>(pointers.size()), pointers.data());
    std::string expected;
    for (const std::string& a : many) expected += (expected.empty() ? "" : " ") + a;
    EXPECT_EQ(std::string(line), expected);
    MemoryManager_Free(line);
    Parse(many);
    EXPECT_EQ(g_ArgumentCount, kMaxArguments);
}

TEST_F(CommandLineTest, OptionsSetTheirState) {
    struct Case {
        const char* line;
        const char* state;
    };
    const Case cases[] = {
        {"", "game=(null) debug=0"},
        {"wendlark -unknown -Game x.win", "game=(null) debug=0"},
        {"-debug", "game=(null) debug=2"},
        {"-debug -game x.win", "game=x.win debug=2"},
        {"-game x.win -debug", "game=x.win debug=0"},
        {"-audiodebug", "game=(null) debug=16"},
        {"-debug -audiodebug", "game=(null) debug=18"},
        {"-game \"My Games/data.win\" -game b.win", "game=b.win debug=0"},
        {"-game", "game= debug=0"},
        {"-trace -ext -noerrors -oldexec -noaudio -inawindow -steam -networkdebug -nodirectinput -headless",
         "game=(null) debug=0 trace ext noerrors oldexec noaudio inawindow steam networkdebug nodirectinput headless "
         "headlessexit"},
        {"-vmtrace -software -intel -vanillaGFX -compresstextures", "game=(null) debug=0"},
        {"-record in.rec -playback out.rec -exit next.win -dir d -zqdebugpath z",
         "game=(null) debug=0 record=in.rec playback=out.rec exit=next.win dir=d debugpath=z"},
        {"-output a.txt -debugoutput b.txt -output c.txt", "game=(null) debug=0 output=c.txt debugoutput=b.txt"},
        {"-profiledump prof.txt 5", "game=(null) debug=0 profile=prof.txt/5"},
        {"tsplayer://some/path/", "game=(null) debug=0 url=some/path"},
        {"tsplayer:path", "game=(null) debug=0 url=path"},
        {"tsplayer://a//", "game=(null) debug=0 url=a/"},
        {"-sleepmargin 3", "game=(null) debug=0 sleepmargin=3/3"},
        {"-multivb", "game=(null) debug=0 vb=1"},
        {"-multivb -novb", "game=(null) debug=0 vb=2"},
        {"-manualvsync", "game=(null) debug=0 manualvsync"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetState();
        ParseLine(c.line);
        EXPECT_EQ(Describe(), c.state);
    }
}

TEST_F(CommandLineTest, ValuesStayInTheArgumentList) {
    ParseLine("wendlark -game \"a b.win\" -profiledump p.txt 2 -x");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"wendlark", "-game", "a b.win", "-profiledump", "p.txt", "2", "-x"}));
    // A new parse starts a new list; an empty line keeps everything.
    ParseLine("-headless");
    EXPECT_EQ(Arguments(), std::vector<std::string>{"-headless"});
    ParseLine("");
    EXPECT_EQ(Arguments(), std::vector<std::string>{"-headless"});
}

TEST_F(CommandLineTest, ArgumentListHoldsAHundredTokensButEveryOptionCounts) {
    std::string line;
    for (int i = 0; i < 150; ++i) line += "t" + std::to_string(i) + " ";
    line += "-headless";
    ParseLine(line.c_str());
    ASSERT_EQ(g_ArgumentCount, kMaxArguments);
    EXPECT_STREQ(g_Arguments[kMaxArguments - 1], "t99");
    EXPECT_TRUE(g_Headless);
}

TEST_F(CommandLineTest, EachParseResetsTheDefaults) {
    ParseLine("-ext -record r -playback p -oldexec -noaudio -inawindow -debug");
    ParseLine("-x");
    EXPECT_EQ(Describe(), "game=(null) debug=0");
}

}  // namespace
