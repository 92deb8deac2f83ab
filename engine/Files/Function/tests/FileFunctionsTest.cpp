#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/tests/BuiltinTestSupport.h"

namespace {

// A call and what it should give: the result's notation, or in a table of reports the message.
struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expect;
};

// The file built-ins against a bundle and a save area of the test's own, with the debug
// console's lines captured.
class FileBuiltins : public builtintest::Builtins {
protected:
    static void SetUpTestSuite() {
        Builtins::SetUpTestSuite();
        InitFileFunctions();
    }
    static void TearDownTestSuite() {
        FileFunctions_CloseAll();
        Builtins::TearDownTestSuite();
    }
    void SetUp() override {
        Builtins::SetUp();
        areas_.SetUp();
        s_console.clear();
        Console_SetStdoutSink([](const char* text, size_t length) { s_console.append(text, length); });
    }
    void TearDown() override {
        FileFunctions_CloseAll();
        areas_.TearDown();
        Builtins::TearDown();
    }

    static std::string Bundle(const std::string& name) { return Areas::s_bundle + name; }
    static std::string Save(const std::string& name) { return Areas::s_save + name; }
    static void Put(const std::string& path, const std::string& text) { Areas::Put(path, text); }
    static std::string Get(const std::string& path) { return Areas::Get(path); }
    std::string Outside(const std::string& name) const { return areas_.tmp / name; }

    // Calls with every argument given as a notation; the result's notation.
    static std::string C(const char* name, const std::vector<std::string>& args = {}) { return Call(name, args); }
    static std::string Str(const std::string& text) { return "s:" + text; }
    static std::string Num(double value) { return "n:" + valuetest::ShowReal(value); }

    // The message of the last non-fatal report (without the report's frame), "" when none.
    static std::string Reported() {
        const std::string report = TakeReport();
        const size_t start = report.find("\n\n\n");
        if (start == std::string::npos) return report;
        const size_t end = report.find("\n#", start + 3);
        return report.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    }
    static void ExpectResults(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(C(c.name, c.args), c.expect) << c.name << " " << Shown(c.args);
    }
    static void ExpectReports(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            C(c.name, c.args);
            EXPECT_EQ(Reported(), c.expect) << c.name << " " << Shown(c.args);
        }
    }
    static std::string Shown(const std::vector<std::string>& args) { return args.empty() ? "" : args[0]; }
    // Whether the consoles printed the line.
    static bool Logged(const std::string& line) { return s_console.find(line) != std::string::npos; }

    static inline std::string s_console;

private:
    // The sandbox fixture's folders, set up and torn down inside this fixture.
    struct Areas : SandboxTest {
        using SandboxTest::Get;
        using SandboxTest::Put;
        using SandboxTest::s_bundle;
        using SandboxTest::s_save;
        using SandboxTest::SetUp;
        using SandboxTest::TearDown;
        using SandboxTest::tmp;
        void TestBody() override {}
    } areas_;
};

TEST_F(FileBuiltins, TextReadingSplitsLinesAndKeepsLineEndsForReadln) {
    Put(Bundle("lines.txt"), "AB\r\nCD");
    const std::string h = C("file_text_open_read", {"s:lines.txt"});
    ASSERT_EQ(h, "n:1");
    EXPECT_EQ(C("file_text_eoln", {h}), "n:0");
    EXPECT_EQ(C("file_text_read_string", {h}), "s:AB");
    EXPECT_EQ(C("file_text_eoln", {h}), "n:1");
    EXPECT_EQ(C("file_text_readln", {h}), "s:\r\n");
    EXPECT_EQ(C("file_text_read_string", {h}), "s:CD");
    EXPECT_EQ(C("file_text_eof", {h}), "n:1");
    EXPECT_EQ(C("file_text_readln", {h}), "s:");
    C("file_text_close", {h});

    Put(Bundle("numbers.txt"), "\xEF\xBB\xBF  12.5abc\n\xFFx\n");
    const std::string n = C("file_text_open_read", {"s:numbers.txt"});
    EXPECT_EQ(C("file_text_read_real", {n}), "n:12.5");
    EXPECT_EQ(C("file_text_read_real", {n}), "n:0");  // no number: no move
    EXPECT_EQ(C("file_text_read_string", {n}), "s:abc");
    C("file_text_readln", {n});
    EXPECT_EQ(C("file_text_read_string", {n}), "s:x");  // 0xFF bytes are dropped
    C("file_text_close", {n});
    EXPECT_EQ(Reported(), "");
}

TEST_F(FileBuiltins, ALongLineIsReadWhole) {
    const std::string line(5000, 'z');
    Put(Save("long.txt"), line + "\n");
    const std::string h = C("file_text_open_read", {"s:long.txt"});
    EXPECT_EQ(C("file_text_read_string", {h}), Str(line));
}

TEST_F(FileBuiltins, WritingReachesTheSaveAreaAtCloseWithCrLf) {
    const std::string h = C("file_text_open_write", {"s:out/notes.txt"});
    ASSERT_EQ(h, "n:1");
    C("file_text_write_string", {h, "s:a\nb"});
    C("file_text_write_real", {h, "n:1.5"});
    C("file_text_writeln", {h});
    C("file_text_write_string", {h, "u"});  // a missing text writes nothing
    EXPECT_TRUE(Get(Save("out/notes.txt")) == "(missing)");
    EXPECT_EQ(C("directory_exists", {"s:out"}), "n:1");
    C("file_text_close", {h});
    EXPECT_EQ(Get(Save("out/notes.txt")), "a\r\nb1.5 \r\n");
    EXPECT_EQ(Get(Bundle("out/notes.txt")), "(missing)");
}

TEST_F(FileBuiltins, SaveAreaShadowsTheBundleAndAppendStartsFromItsText) {
    Put(Bundle("shipped.txt"), "bundle\r\n");
    std::string h = C("file_text_open_read", {"s:shipped.txt"});
    EXPECT_EQ(C("file_text_read_string", {h}), "s:bundle");
    C("file_text_close", {h});

    h = C("file_text_open_append", {"s:shipped.txt"});
    C("file_text_write_string", {h, "s:more"});
    C("file_text_close", {h});
    EXPECT_EQ(Get(Save("shipped.txt")), "bundle\r\nmore");
    EXPECT_EQ(Get(Bundle("shipped.txt")), "bundle\r\n");

    h = C("file_text_open_write", {"s:shipped.txt"});
    C("file_text_write_string", {h, "s:saved"});
    C("file_text_close", {h});
    h = C("file_text_open_read", {"s:shipped.txt"});
    EXPECT_EQ(C("file_text_read_string", {h}), "s:saved");
    C("file_text_close", {h});
}

TEST_F(FileBuiltins, ThirtyOneTextHandlesAtOnceAndFreedOnesAreReused) {
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(C("file_text_open_from_string", {"s:x"}), Num(i));
    EXPECT_EQ(C("file_text_open_from_string", {"s:x"}), "n:-1");
    EXPECT_EQ(Reported(), "Cannot open another file (maximum exceeded).");
    C("file_text_close", {"n:5"});
    EXPECT_EQ(C("file_text_open_read", {"s:missing.txt"}), "n:-1");
    EXPECT_TRUE(Logged("ERROR!!! :: Failed to open file: missing.txt\n"));
    EXPECT_EQ(C("file_text_open_from_string", {"s:y"}), "n:5");
    EXPECT_EQ(C("file_text_read_string", {"n:5"}), "s:y");
}

TEST_F(FileBuiltins, TextHandleMisuseIsReported) {
    const std::string r = C("file_text_open_from_string", {"s:text"});
    const std::string w = C("file_text_open_write", {"s:w.txt"});
    const std::vector<Case> cases = {
        {"file_text_read_string", {w}, "File is not opened for reading."},
        {"file_text_eof", {"n:0"}, "File is not opened for reading."},
        {"file_text_readln", {"n:32"}, "File is not opened for reading."},
        {"file_text_write_string", {r, "s:x"}, "File not opened for writing."},
        {"file_text_writeln", {"n:-1"}, "File not opened for writing."},
        {"file_text_close", {"n:0"}, "Trying to close text file that has not been opened."},
        {"file_text_close", {"n:32"}, "Trying to close text file that has not been opened."},
        {"file_text_close", {"n:30"}, ""},  // a free entry just stays free
    };
    ExpectReports(cases);
    EXPECT_EQ(C("file_text_open_from_string", {"n:3"}), "n:-1");
    EXPECT_TRUE(Logged("ERROR!!! :: wrong type for filename\n"));
}

TEST_F(FileBuiltins, BinaryFilesWriteLowBytesAndReadThemBack) {
    std::string h = C("file_bin_open", {"s:data/bytes.bin", "n:1"});
    ASSERT_EQ(h, "n:1");
    for (const char* byte : {"n:300", "n:-1", "n:7"}) C("file_bin_write_byte", {h, byte});
    EXPECT_EQ(C("file_bin_position", {h}), "n:3");
    C("file_bin_seek", {h, "n:1"});
    EXPECT_EQ(C("file_bin_size", {h}), "n:3");
    EXPECT_EQ(C("file_bin_position", {h}), "n:1");
    EXPECT_EQ(C("file_bin_read_byte", {h}), "n:0");
    EXPECT_EQ(Reported(), "Error reading byte.");  // write-only
    C("file_bin_close", {h});
    EXPECT_EQ(Get(Save("data/bytes.bin")), std::string("\x2C\xFF\x07", 3));

    h = C("file_bin_open", {"s:data/bytes.bin", "n:0"});
    EXPECT_EQ(C("file_bin_read_byte", {h}), "n:44");
    C("file_bin_write_byte", {h, "n:1"});  // read-only: nothing
    C("file_bin_seek", {h, "n:2"});
    EXPECT_EQ(C("file_bin_read_byte", {h}), "n:7");
    EXPECT_EQ(C("file_bin_read_byte", {h}), "n:0");
    EXPECT_EQ(Reported(), "Error reading byte.");  // at the end
    C("file_bin_close", {h});

    h = C("file_bin_open", {"s:data/bytes.bin", "n:2"});
    C("file_bin_seek", {h, "n:1"});
    C("file_bin_write_byte", {h, "n:65"});
    C("file_bin_close", {h});
    EXPECT_EQ(Get(Save("data/bytes.bin")), std::string("\x2C" "A" "\x07", 3));

    h = C("file_bin_open", {"s:data/bytes.bin", "n:2"});
    C("file_bin_rewrite", {h});
    EXPECT_EQ(C("file_bin_size", {h}), "n:0");
    C("file_bin_write_byte", {h, "n:66"});
    C("file_bin_close", {h});
    EXPECT_EQ(Get(Save("data/bytes.bin")), "B");
    EXPECT_EQ(Reported(), "");
}

TEST_F(FileBuiltins, BinaryFilesFromTheBundleAreWrittenToTheSaveArea) {
    Put(Bundle("shipped.bin"), "xyz");
    const std::string h = C("file_bin_open", {"s:shipped.bin", "n:2"});
    EXPECT_EQ(C("file_bin_read_byte", {h}), "n:120");
    C("file_bin_write_byte", {h, "n:89"});
    C("file_bin_close", {h});
    EXPECT_EQ(Get(Save("shipped.bin")), "xYz");
    EXPECT_EQ(Get(Bundle("shipped.bin")), "xyz");
}

TEST_F(FileBuiltins, BinaryHandleMisuseIsReported) {
    EXPECT_EQ(C("file_bin_open", {"s:missing.bin", "n:0"}), "n:-1");
    EXPECT_EQ(C("file_bin_open", {"s:any.bin", "n:7"}), "n:-1");
    EXPECT_TRUE(Logged("Error opening binary file missing.bin\n"));
    EXPECT_TRUE(Logged("Error opening binary file any.bin\n"));
    const std::vector<Case> cases = {
        {"file_bin_close", {"n:1"}, "Trying to close unopened file."},
        {"file_bin_rewrite", {"n:0"}, "Trying to rewrite unopened file."},
        {"file_bin_position", {"n:32"}, "File is not opened."},
        {"file_bin_size", {"n:-4"}, "File is not opened."},
        {"file_bin_seek", {"n:3", "n:0"}, "File is not opened."},
        {"file_bin_read_byte", {"n:1"}, "File is not opened."},
        {"file_bin_write_byte", {"n:1", "n:0"}, "File is not opened."},
    };
    ExpectReports(cases);
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(C("file_bin_open", {"s:f" + std::to_string(i), "n:1"}), Num(i));
    EXPECT_EQ(C("file_bin_open", {"s:one-more", "n:1"}), "n:-1");
    EXPECT_EQ(Reported(), "Cannot open another file (maximum exceeded).");
}

TEST_F(FileBuiltins, OpenFilesAreSavedWhenTheTablesClose) {
    const std::string t = C("file_text_open_write", {"s:text.txt"});
    const std::string b = C("file_bin_open", {"s:bytes.bin", "n:1"});
    C("file_text_write_string", {t, "s:kept"});
    C("file_bin_write_byte", {b, "n:65"});
    FileFunctions_CloseAll();
    EXPECT_EQ(Get(Save("text.txt")), "kept");
    EXPECT_EQ(Get(Save("bytes.bin")), "A");
}

TEST_F(FileBuiltins, TheLegacyFileReadsAndWritesOneFileAtATime) {
    const std::vector<Case> closed = {
        {"file_read_string", {}, "File not opened for reading."},
        {"file_readln", {}, "File not opened for reading."},
        {"file_read_real", {}, "File not opened for reading."},
        {"file_eof", {}, "File is not opened for reading."},
        {"file_write_string", {"s:x"}, "File not opened for writing."},
        {"file_write_real", {"n:1"}, "File not opened for writing."},
        {"file_writeln", {}, "File not opened for writing."},
        {"file_open_write", {"u"}, "Error opening file for writing."},
        {"file_open_append", {"u"}, "Error opening file for appending."},
    };
    ExpectReports(closed);

    C("file_open_write", {"s:legacy.txt"});
    C("file_write_string", {"s:first"});
    C("file_writeln");
    C("file_write_real", {"n:2.5"});
    C("file_close");
    EXPECT_EQ(Get(Save("legacy.txt")), "first\r\n    2.5000");
    C("file_open_append", {"s:legacy.txt"});
    C("file_writeln");
    C("file_write_string", {"s:last"});
    C("file_close");

    C("file_open_read", {"s:legacy.txt"});
    EXPECT_EQ(C("file_read_string"), "s:first");
    EXPECT_EQ(C("file_read_real"), "n:2.5");
    EXPECT_EQ(C("file_readln"), "s:\n");
    EXPECT_EQ(C("file_eof"), "n:0");
    EXPECT_EQ(C("file_read_string"), "s:last");
    EXPECT_EQ(C("file_eof"), "n:1");
    C("file_close");
    Put(Save("long.txt"), std::string(2000, 'z'));
    C("file_open_read", {"s:long.txt"});
    EXPECT_EQ(C("file_read_string"), Str(std::string(1023, 'z')));
    C("file_open_read", {"s:missing.txt"});
    C("file_read_string");
    EXPECT_EQ(Reported(), "File not opened for reading.");
}

TEST_F(FileBuiltins, FileOperationsTouchOnlyTheSaveArea) {
    Put(Bundle("shipped.txt"), "bundle");
    Put(Save("saved.txt"), "save");
    const std::vector<Case> cases = {
        {"file_exists", {"s:shipped.txt"}, "n:1"},
        {"file_exists", {"s:saved.txt"}, "n:1"},
        {"file_exists", {"s:nothing.txt"}, "n:0"},
        {"file_delete", {"s:shipped.txt"}, "n:0"},
        {"file_rename", {"s:shipped.txt", "s:renamed.txt"}, "n:0"},
        {"file_copy", {"s:shipped.txt", "s:copies/copy.txt"}, "n:0"},
        {"file_copy", {"s:saved.txt", "s:saved.txt"}, "n:0"},
        {"file_copy", {"s:nothing.txt", "s:copy2.txt"}, "n:-1"},
        {"file_rename", {"s:saved.txt", "s:copies/copy.txt"}, "n:0"},  // never replaces
        {"file_rename", {"s:saved.txt", "s:renamed.txt"}, "n:1"},
        {"file_exists", {"s:saved.txt"}, "n:0"},
        {"file_delete", {"s:renamed.txt"}, "n:1"},
        {"file_delete", {"s:renamed.txt"}, "n:0"},
    };
    ExpectResults(cases);
    EXPECT_EQ(Get(Bundle("shipped.txt")), "bundle");
    EXPECT_EQ(Get(Save("copies/copy.txt")), "bundle");
    EXPECT_EQ(Get(Save("renamed.txt")), "(missing)");
    EXPECT_TRUE(Logged("Unable to open source file nothing.txt\n"));
}

TEST_F(FileBuiltins, DirectoriesAreMadeAndRemovedInTheSaveArea) {
    ASSERT_EQ(mkdir(Bundle("levels").c_str(), 0777), 0);
    EXPECT_EQ(C("directory_exists", {"s:levels"}), "n:1");
    EXPECT_EQ(C("directory_exists", {"s:a/b"}), "n:0");
    EXPECT_EQ(C("directory_create", {"s:a/b/c"}), "n:1");
    EXPECT_EQ(C("directory_exists", {"s:a\\b"}), "n:1");
    Put(Save("a/b/c/file.txt"), "x");
    C("directory_destroy", {"s:a"});
    EXPECT_EQ(C("directory_exists", {"s:a"}), "n:0");
    C("directory_destroy", {"s:levels"});  // the bundle is never changed
    EXPECT_EQ(C("directory_exists", {"s:levels"}), "n:1");
}

TEST_F(FileBuiltins, FileSearchListsEachNameOnceWithTheAttributesAsked) {
    Put(Save("one.sav"), "");
    Put(Save("two.sav"), "");
    Put(Bundle("two.sav"), "");
    Put(Bundle("three.sav"), "");
    Put(Save("other.txt"), "");
    ASSERT_EQ(mkdir(Save("dir.sav").c_str(), 0777), 0);
    const auto all = [](const std::string& first) {
        std::vector<std::string> names;
        for (std::string n = first; n != "s:"; n = C("file_find_next")) names.push_back(n);
        return names;
    };
    std::vector<std::string> files = all(C("file_find_first", {"s:*.sav", "n:0"}));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"s:one.sav", "s:three.sav", "s:two.sav"}));
    EXPECT_EQ(C("file_find_next"), "s:");
    std::vector<std::string> withFolders = all(C("file_find_first", {"s:*.sav", "n:16"}));
    EXPECT_EQ(withFolders.size(), 4u);
    C("file_find_close");
    EXPECT_EQ(C("file_find_next"), "s:");
    EXPECT_EQ(C("file_find_first", {"s:*.none", "n:0"}), "s:");

    Put(Save(".hidden.sav"), "");
    EXPECT_EQ(C("file_find_first", {"s:*.sav", "n:2"}), "s:.hidden.sav");  // shares the hidden bit
    EXPECT_EQ(C("file_find_next"), "s:");
    EXPECT_EQ(C("file_attributes", {"s:.hidden.sav", "n:0"}), "n:34");
    EXPECT_EQ(C("file_attributes", {"s:one.sav", "n:0"}), "n:32");
    EXPECT_EQ(C("file_attributes", {"s:dir.sav", "n:0"}), "n:16");
    EXPECT_EQ(C("file_attributes", {"s:nothing", "n:0"}), "n:0");
}

TEST_F(FileBuiltins, FileNamesSplitAtEitherSeparator) {
    Put(Save("bare.txt"), "");
    const std::vector<Case> cases = {
        {"filename_name", {"s:saves\\game.dat"}, "s:game.dat"},
        {"filename_name", {"s:a/b.c"}, "s:b.c"},
        {"filename_name", {"s:plain"}, "s:plain"},
        {"filename_name", {"u"}, "s:"},
        {"filename_path", {"s:saves\\game.dat"}, "s:saves\\"},
        {"filename_dir", {"s:saves\\game.dat"}, "s:saves"},
        {"filename_dir", {"s:a/b/c.txt"}, "s:a/b"},
        {"filename_dir", {"s:missing.txt"}, "s:"},
        {"filename_path", {"s:missing.txt"}, "s:"},
        {"filename_dir", {"s:bare.txt"}, Str(Save("bare.txt").substr(0, Save("").size() - 1))},
        {"filename_drive", {"s:C:\\games\\x"}, "s:C:"},
        {"filename_drive", {"s:games\\x"}, "s:"},
        {"filename_ext", {"s:data.txt"}, "s:.txt"},
        {"filename_ext", {"s:dir.d/file"}, "s:"},
        {"filename_ext", {"s:archive.tar.gz"}, "s:.gz"},
        {"filename_change_ext", {"s:data.txt", "s:.bak"}, "s:data.bak"},
        {"filename_change_ext", {"s:data", "s:bak"}, "s:data.bak"},
        {"filename_change_ext", {"s:data", "s:.bak"}, "s:data.bak"},
        {"filename_change_ext", {"s:data", "s:"}, "s:data"},
        {"filename_change_ext", {"s:dir.d/file", "s:.x"}, "s:dir.x"},
        {"filename_change_ext", {"u", "s:.x"}, "s:"},
    };
    ExpectResults(cases);
    C("filename_dir", {"u"});
    EXPECT_EQ(TakeErrors(), " !null string passed to filename_dir");
    C("filename_path", {"u"});
    EXPECT_EQ(TakeErrors(), " !null string passed to filename_path");
}

TEST_F(FileBuiltins, HostileNamesStayInsideTheSandbox) {
    Put(Outside("outside.txt"), "outside");
    Put(Save("x"), "x");
    const std::string absolute = Outside("outside.txt");
    const std::string names[] = {"../outside.txt", "a/../../outside.txt", "..\\outside.txt", absolute};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(C("file_exists", {Str(name)}), "n:0");
        EXPECT_EQ(C("file_delete", {Str(name)}), "n:0");
        EXPECT_EQ(C("file_text_open_read", {Str(name)}), "n:-1");
        EXPECT_EQ(C("file_copy", {Str(name), "s:stolen.txt"}), "n:-1");
        EXPECT_EQ(C("file_copy", {"s:x", Str(name)}), "n:-1");
        EXPECT_EQ(C("file_rename", {Str(name), "s:moved.txt"}), "n:0");
        const std::string h = C("file_text_open_write", {Str(name)});
        if (h != "n:-1") C("file_text_close", {h});
        const std::string b = C("file_bin_open", {Str(name), "n:1"});
        if (b != "n:-1") C("file_bin_close", {b});
        C("directory_destroy", {Str(name + "/..")});
        C("file_open_write", {Str(name)});
        C("file_write_string", {"s:overwritten"});
        C("file_close");
    }
    C("directory_destroy", {"s:.."});
    C("directory_destroy", {"s:"});
    EXPECT_EQ(Get(Outside("outside.txt")), "outside");
    EXPECT_EQ(Get(Save("stolen.txt")), "(missing)");
    struct stat info {};
    EXPECT_EQ(stat(Save("").c_str(), &info), 0);
}

TEST_F(FileBuiltins, CommandLineEnvironmentAndPrograms) {
    char first[] = "wendlark", second[] = "-alt";
    char* const arguments[] = {first, second};
    const int32_t count = 2;
    FileFunctions_SetCommandLine({arguments, &count});
    EXPECT_EQ(C("parameter_count"), "n:2");
    EXPECT_EQ(C("parameter_string", {"n:1"}), "s:-alt");
    EXPECT_EQ(C("parameter_string", {"n:2"}), "s:");
    EXPECT_EQ(C("parameter_string", {"n:-1"}), "s:");
    FileFunctions_SetCommandLine({nullptr, nullptr});
    EXPECT_EQ(C("parameter_count"), "n:0");

    setenv("WL_FILE_TEST_VARIABLE", "héllo", 1);
    EXPECT_EQ(C("environment_get_variable", {"s:WL_FILE_TEST_VARIABLE"}), "s:héllo");
    unsetenv("WL_FILE_TEST_VARIABLE");
    EXPECT_EQ(C("environment_get_variable", {"s:WL_FILE_TEST_VARIABLE"}), "s:");

    // Only what cannot start: tests never run an outside program.
    EXPECT_EQ(C("execute_shell", {"s:", "s:x"}), "n:0");
    EXPECT_EQ(C("execute_program", {"s:/nonexistent/wl-no-such-program", "s:a; rm -rf /", "n:0"}), "n:-1");
    EXPECT_TRUE(Logged("Cannot execute /nonexistent/wl-no-such-program\n"));
}

}  // namespace
