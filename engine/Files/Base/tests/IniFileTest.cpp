#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Files/Base/IniFile.h"

namespace {

std::unique_ptr<IniFile> Parsed(const std::string& text) {
    auto ini = std::make_unique<IniFile>(nullptr, false);
    ini->Parse(text.data(), text.size());
    return ini;
}

TEST(IniFile, ReadsKeysBySectionIgnoringCaseAndBlanks) {
    IniFile ini(nullptr, false);
    const std::string text =
        "; comment\r\n[DEFAULT]\r\n  Debug = 1 \r\nTrace=0\n\n[Windows]\nSleepMargin=-4\n"
        "Name = \"quoted value\"\n[windows]\nLater=7";
    ini.Parse(text.data(), text.size());
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Debug", 9), 1);
    EXPECT_EQ(ini.ReadInt("default", "TRACE", 9), 0);
    EXPECT_EQ(ini.ReadInt("Windows", "SleepMargin", 9), -4);
    EXPECT_STREQ(ini.ReadString("Windows", "Name", "x"), "quoted value");
    EXPECT_EQ(ini.ReadInt("Windows", "Later", 0), 7);  // a repeated section still counts
    ASSERT_NE(ini.FindKey("DEFAULT", "Debug"), nullptr);
    EXPECT_STREQ(ini.FindKey("DEFAULT", "Debug")->value, "1");
}

TEST(IniFile, AbsentSectionsKeysAndOddLinesGiveDefaults) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
    };
    const Case cases[] = {
        {"", "A", "k"},
        {"[A]\nk", "A", "k"},          // no '='
        {"[A\nk=1", "A", "k"},          // unclosed section header: key lands in no "A"
        {"[B]\nk=1", "A", "k"},
        {"[A]\nother=1", "A", "k"},
    };
    for (const Case& c : cases) {
        auto ini = Parsed(c.text);
        EXPECT_EQ(ini->FindKey(c.section, c.key), nullptr) << c.text;
        EXPECT_EQ(ini->ReadInt(c.section, c.key, 42), 42) << c.text;
        EXPECT_STREQ(ini->ReadString(c.section, c.key, "def"), "def") << c.text;
    }
}

// The whole literal, NULs included.
template <size_t N>
std::string WithNuls(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// Names and values are C texts: a NUL ends its line, so no name hides trailing blanks behind
// one and every value reads as far as it is kept.
TEST(IniFile, ANulEndsItsLine) {
    struct Case {
        std::string text;
        const char* section;
        const char* key;
        const char* value;  // null: no such key
    };
    const Case cases[] = {
        {WithNuls("[A]\nk\r\0=v\n"), "A", "k", nullptr},
        {WithNuls("[A]\nk\r\0=v\n"), "A", "", "v"},
        {WithNuls("[A]\nk=a\0b\nnext=1"), "A", "k", "a"},
        {WithNuls("[A]\nk=a\0b\nnext=1"), "A", "next", "1"},
        {WithNuls("[A\0]\nk=1"), "", "k", "1"},
    };
    for (const Case& c : cases) {
        auto ini = Parsed(c.text);
        const char* value = ini->ReadString(c.section, c.key, nullptr);
        if (c.value) EXPECT_STREQ(value, c.value) << c.key;
        else EXPECT_EQ(value, nullptr) << c.key;
    }
}

TEST(IniFile, NumbersFollowDecimalConversionAndClamp) {
    auto ini = Parsed("[A]\na=12abc\nb=abc\nc=0x10\nd=99999999999\ne=-99999999999\n");
    EXPECT_EQ(ini->ReadInt("A", "a", -1), 12);
    EXPECT_EQ(ini->ReadInt("A", "b", -1), 0);
    EXPECT_EQ(ini->ReadInt("A", "c", -1), 0);
    EXPECT_EQ(ini->ReadInt("A", "d", -1), INT32_MAX);
    EXPECT_EQ(ini->ReadInt("A", "e", -1), INT32_MIN);
}

TEST(IniFile, LoadsFromDiskAndToleratesMissingFile) {
    const std::string path = testing::TempDir() + "wl_inifile_test.ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[DEFAULT]\nTrace=1\n", f);
    std::fclose(f);
    IniFile ini(path.c_str(), true);
    EXPECT_TRUE(ini.Loaded());
    EXPECT_EQ(ini.ReadStatus(), HostFileStatus::Ok);
    EXPECT_EQ(ini.ReadInt("DEFAULT", "Trace", 0), 1);
    std::remove(path.c_str());

    IniFile missing(path.c_str(), true);
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.ReadStatus(), HostFileStatus::NotFound);
    IniFile folder(testing::TempDir().c_str(), true);
    EXPECT_FALSE(folder.Loaded());
    EXPECT_EQ(folder.ReadStatus(), HostFileStatus::NotAFile);
    EXPECT_EQ(missing.ReadInt("DEFAULT", "Trace", 5), 5);
}

}  // namespace
