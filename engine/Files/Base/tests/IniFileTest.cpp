#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::unique_ptr<IniFile> Parsed(const std::string& text) {
    auto ini = std::make_unique<IniFile>();
    ini->OpenFromString(text.data(), text.size());
    return ini;
}

std::string Flushed(IniFile& ini) {
    char* text = ini.Flush();
    std::string s = text;
    MemoryManager_Free(text);
    return s;
}

// The whole literal, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

TEST(IniFile, ReadsTheGrammar) {
    struct Case {
        std::string text;
        const char* section;
        const char* key;
        const char* value;  // null: no such key
    };
    const Case cases[] = {
        {"[a]\nx = 1 ;c\n", "a", "x", "1"},
        {"[a]\ny=\"p;q\" rest\n", "a", "y", "p;q"},
        {"[a]\ny='say \"hi\"'\n", "a", "y", "say \"hi\""},
        {"[a]\ny=\"open\nz=2\n", "a", "y", "open"},  // a quote ends at the line's end
        {"[a]\nx=\ny=2\n", "a", "x", nullptr},        // no value on its line: no key
        {"[a]\nx=\ny=2\n", "a", "y", "2"},
        {"[a]\nx=1\nx=2\n", "a", "x", "2"},  // the later one wins
        {"[a]\nx=1\n[a]\nx=3\n", "a", "x", "3"},
        {"k=1\n[a]\nx=1\n", "a", "k", nullptr},  // before any header: ignored
        {"\xEF\xBB\xBF[a]\nx=1\n", "a", "x", "1"},
        {"[a]\r\nx=1\r\n", "a", "x", "1"},
        {"# c\n; c\n[ a b ]\n  key name\t= v v \t# c\n", " a b ", "key name", "v v"},
        {"[a]\njunk\nx=1\n", "a", "junk\nx", "1"},  // a line without "=" joins the next key
        {"[A]\nx=1\n", "a", "x", nullptr},          // names compare exactly
        {"[a]\nX=1\n", "a", "x", nullptr},
        {"[a\nx=1\n", "a", "x", nullptr},  // a header without "]" ends the parse
        {Bytes("[a]\nx=v\0w\n"), "a", "x", "v"},  // a NUL ends a value
        {"", "a", "x", nullptr},
    };
    for (const Case& c : cases) {
        auto ini = Parsed(c.text);
        const char* value = ini->ReadString(c.section, c.key, nullptr);
        if (c.value) EXPECT_STREQ(value, c.value) << c.text;
        else EXPECT_EQ(value, nullptr) << c.text;
    }
}

TEST(IniFile, IntegersReadAsAtoiDoes) {
    auto ini = Parsed("[A]\na=12abc\nb=abc\nc=0x10\nd=99999999999\ne=-99999999999\nf= +7\n");
    EXPECT_EQ(ini->ReadInteger("A", "a", -1), 12);
    EXPECT_EQ(ini->ReadInteger("A", "b", -1), 0);
    EXPECT_EQ(ini->ReadInteger("A", "c", -1), 0);
    EXPECT_EQ(ini->ReadInteger("A", "d", -1), INT32_MAX);
    EXPECT_EQ(ini->ReadInteger("A", "e", -1), INT32_MIN);
    EXPECT_EQ(ini->ReadInteger("A", "f", -1), 7);
    EXPECT_EQ(ini->ReadInteger("A", "missing", -1), -1);
}

TEST(IniFile, WritesBackNewestFirstQuotedWithCrLf) {
    auto ini = Parsed("[a]\nx=1\ny = two words ; c\n[b]\nz='q'\n");
    const std::string golden = "[b]\r\nz=\"q\"\r\n[a]\r\ny=\"two words\"\r\nx=\"1\"\r\n";
    EXPECT_EQ(Flushed(*ini), golden);
    // Read back, the order turns again.
    EXPECT_EQ(Flushed(*Parsed(golden)), "[a]\r\nx=\"1\"\r\ny=\"two words\"\r\n[b]\r\nz=\"q\"\r\n");

    ini->WriteString("c", "k", nullptr);  // a new section and key go to the heads
    ini->WriteString("a", "x", "one");
    ini->WriteString("a", "w", "say \"hi\"");
    EXPECT_TRUE(ini->Changed());
    EXPECT_EQ(Flushed(*ini),
              "[c]\r\nk=\"\"\r\n[b]\r\nz=\"q\"\r\n[a]\r\nw=\"say \"hi\"\"\r\ny=\"two words\"\r\nx=\"one\"\r\n");
    EXPECT_STREQ(Parsed(Flushed(*ini))->ReadString("a", "w", nullptr), "say ");  // ends at the quote

    EXPECT_FALSE(ini->WriteString(nullptr, "k", "v"));
    EXPECT_FALSE(ini->WriteString("a", nullptr, "v"));
    EXPECT_TRUE(ini->DeleteKey("a", "y"));
    EXPECT_FALSE(ini->DeleteKey("a", "y"));
    EXPECT_TRUE(ini->DeleteSection("b"));
    EXPECT_FALSE(ini->DeleteSection("b"));
    EXPECT_EQ(Flushed(*ini), "[c]\r\nk=\"\"\r\n[a]\r\nw=\"say \"hi\"\"\r\nx=\"one\"\r\n");
}

using IniFileOnDisk = SandboxTest;

TEST_F(IniFileOnDisk, ReadsTheSaveAreaElseTheBundleAndWritesTheSaveArea) {
    Put(s_bundle + "game.ini", "[s]\nk=bundle\n");
    IniFile ini("game.ini");
    EXPECT_STREQ(ini.ReadString("s", "k", nullptr), "bundle");
    ini.WriteString("s", "k", "saved");
    EXPECT_EQ(Get(s_save + "game.ini"), "(missing)");  // nothing before a flush
    MemoryManager_Free(ini.Flush());
    EXPECT_FALSE(ini.Changed());
    EXPECT_EQ(Get(s_save + "game.ini"), "[s]\r\nk=\"saved\"\r\n");
    EXPECT_EQ(Get(s_bundle + "game.ini"), "[s]\nk=bundle\n");
    EXPECT_STREQ(IniFile("game.ini").ReadString("s", "k", nullptr), "saved");

    IniFile missing("none.ini");
    EXPECT_EQ(missing.Sections(), nullptr);
}

TEST_F(IniFileOnDisk, TheCommandChannelFlushesOnlyOnItsExactWords) {
    IniFile ini("cmd.ini");
    ini.WriteString("s", "k", "v");
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "now"));
    EXPECT_EQ(Get(s_save + "cmd.ini"), "(missing)");
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(Get(s_save + "cmd.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);

    IniFile text;
    text.OpenFromString("[s]\nk=1\n");
    text.WriteString("s", "k", "2");
    EXPECT_EQ(Flushed(text), "[s]\r\nk=\"2\"\r\n");  // text, but no file
    EXPECT_TRUE(text.Changed());
}

TEST_F(IniFileOnDisk, AFailedWriteIsLoggedAndKeepsTheChanges) {
    IniFile ini("../outside.ini");
    ini.WriteString("s", "k", "v");
    MemoryManager_Free(ini.Flush());
    EXPECT_TRUE(ini.Changed());
    EXPECT_NE(s_log.find("Unable to write the ini file ../outside.ini"), std::string::npos);
    EXPECT_EQ(Get(tmp / "outside.ini"), "(missing)");
}

}  // namespace
