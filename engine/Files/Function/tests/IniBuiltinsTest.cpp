// The ini_* built-ins over the current INI file: reports when none is open, reads with their
// defaults, writes, deletes, and the file written back on close.
#include <string>

#include "engine/Files/Function/tests/FileFormatTestSupport.h"

namespace fileformattest {
namespace {

class IniBuiltins : public FileFormatTest {
protected:
    void TearDown() override {
        Call("ini_close", {});
        FileFormatTest::TearDown();
    }
};

TEST_F(IniBuiltins, WithoutAnOpenFileEachCallReports) {
    struct Case {
        CallCase call;
        const char* report;
    };
    const Case cases[] = {
        {{"ini_read_string", {"s:s", "s:k", "s:d"}, "u"}, "Trying to read from undefined INI file"},
        {{"ini_read_real", {"s:s", "s:k", "n:7"}, "n:7"}, "Trying to read from undefined INI file"},
        {{"ini_key_exists", {"s:s", "s:k"}, "u"}, "Trying to read from undefined INI file"},
        {{"ini_section_exists", {"s:s"}, "u"}, "Trying to read from undefined INI file"},
        {{"ini_write_string", {"s:s", "s:k", "s:v"}, "u"}, "Trying to write to undefined INI file"},
        {{"ini_write_real", {"s:s", "s:k", "n:1"}, "u"}, "Trying to write to undefined INI file"},
        {{"ini_key_delete", {"s:s", "s:k"}, "u"}, "Trying to change undefined INI file"},
        {{"ini_section_delete", {"s:s"}, "u"}, "Trying to change undefined INI file"},
    };
    for (const Case& c : cases) {
        Run({c.call});
        EXPECT_TRUE(Reported(c.report)) << c.call.name;
    }
    EXPECT_EQ(F_IniReadReal_Direct("s", "k", 2.5), 2.5);
    EXPECT_TRUE(Reported("Trying to read from undefined INI file"));
    EXPECT_EQ(Call("ini_close", {}), "s:");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(IniBuiltins, ReadsWritesAndDeletesInTheOpenText) {
    Call("ini_open_from_string", {"s:[game]\r\nlevel=12\r\nname=\"Ann\"\r\nratio=0.5x\r\n"});
    Run({
        {"ini_read_real", {"s:game", "s:level", "n:0"}, "n:12"},
        {"ini_read_real", {"s:game", "s:ratio", "n:0"}, "n:0.5"},
        {"ini_read_real", {"s:game", "s:none", "n:-3"}, "n:-3"},
        {"ini_read_string", {"s:game", "s:name", "s:"}, "s:Ann"},
        {"ini_read_string", {"s:game", "s:none", "n:3"}, "s:3"},
        {"ini_read_string", {"s:game", "s:none", "n:2.5"}, "s:2.50"},
        {"ini_read_string", {"s:other", "s:name", "s:dflt"}, "s:dflt"},
        {"ini_key_exists", {"s:game", "s:level"}, "n:1"},
        {"ini_key_exists", {"s:game", "s:none"}, "n:0"},
        {"ini_section_exists", {"s:game"}, "n:1"},
        {"ini_section_exists", {"s:Game"}, "n:0"},
        {"ini_write_real", {"s:game", "s:speed", "n:1.5"}, "u"},
        {"ini_read_string", {"s:game", "s:speed", "s:"}, "s:1.500000"},
        {"ini_write_string", {"s:new", "s:k", "s:v"}, "u"},
        {"ini_key_delete", {"s:game", "s:level"}, "u"},
        {"ini_key_exists", {"s:game", "s:level"}, "n:0"},
        {"ini_section_delete", {"s:new"}, "u"},
        {"ini_section_exists", {"s:new"}, "n:0"},
    });
    F_IniWriteReal_Direct("game", "direct", 2);
    EXPECT_EQ(F_IniReadReal_Direct("game", "direct", 0), 2);
    const std::string text = Call("ini_close", {});
    EXPECT_NE(text.find("speed=\"1.500000\"\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("level"), std::string::npos) << text;
    EXPECT_TRUE(Reports().empty());
}

TEST_F(IniBuiltins, AFileIsWrittenBackWhenClosedOrReplaced) {
    WriteFile(Bundle() + "opts.ini", "[a]\nx=1\n");
    Call("ini_open", {"s:opts.ini"});
    EXPECT_EQ(Call("ini_read_real", {"s:a", "s:x", "n:0"}), "n:1");
    Call("ini_write_real", {"s:a", "s:y", "n:2"});
    // An empty or missing name leaves the open file open.
    Call("ini_open", {"s:"});
    Call("ini_open", {});
    EXPECT_EQ(Call("ini_read_real", {"s:a", "s:y", "n:0"}), "n:2");
    // Opening another closes this one, which is written to the save area.
    Call("ini_open_from_string", {"s:"});
    EXPECT_NE(ReadFile(Save() + "opts.ini").find("y=\"2.000000\""), std::string::npos);
    EXPECT_EQ(ReadFile(Bundle() + "opts.ini"), "[a]\nx=1\n");
    Call("ini_open", {"s:opts.ini"});
    EXPECT_EQ(Call("ini_read_real", {"s:a", "s:y", "n:0"}), "n:2");
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace fileformattest
