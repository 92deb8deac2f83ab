#include <gtest/gtest.h>

#include <string>

#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Buffer/LoadSaveFile.h"

namespace {

using LoadSaveFileTest = SandboxTest;

std::string Rest(LoadSaveFile* file) {
    std::string text;
    while (!LoadSave_FEof(file)) text += static_cast<char>(LoadSave_FGetC(file));
    return text;
}

TEST_F(LoadSaveFileTest, TextModeSkipsTheByteOrderMarkAndBinaryModeKeepsIt) {
    Put(s_bundle + "t.txt", "\xEF\xBB\xBFhi");
    LoadSaveFile* text = LoadSave_FOpen("t.txt", "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Rest(text), "hi");
    EXPECT_EQ(LoadSave_FGetC(text), 0xFF);  // at the end
    EXPECT_TRUE(LoadSave_FEof(text));
    LoadSave_FClose(text);
    LoadSaveFile* binary = LoadSave_FOpen("t.txt", "rb");
    EXPECT_EQ(Rest(binary), "\xEF\xBB\xBFhi");
    LoadSave_FClose(binary);
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "r"), nullptr);
}

TEST_F(LoadSaveFileTest, WritesReachTheSaveAreaAtClose) {
    LoadSaveFile* file = LoadSave_FOpen("out/log.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LoadSave_FPuts(file, "a\nb"), 4);
    EXPECT_EQ(LoadSave_FPuts(file, "\r\nc\n"), 5);
    EXPECT_EQ(LoadSave_FPuts(file, ""), 0);
    EXPECT_EQ(LoadSave_FWrite("xyz", 1, 3, file), 3);
    EXPECT_EQ(Get(s_save + "out/log.txt"), "(missing)");
    LoadSave_FClose(file);
    EXPECT_EQ(Get(s_save + "out/log.txt"), "a\r\nb\r\nc\r\nxyz");

    // Appending to a file found nowhere starts empty and creates it at close.
    LoadSaveFile* added = LoadSave_FOpen("new.txt", "a");
    ASSERT_NE(added, nullptr);
    LoadSave_FPuts(added, "1");
    LoadSave_FClose(added);
    added = LoadSave_FOpen("new.txt", "a");
    EXPECT_EQ(LoadSave_FTell(added), 1);
    LoadSave_FPuts(added, "2");
    LoadSave_FClose(added);
    EXPECT_EQ(Get(s_save + "new.txt"), "12");

    LoadSaveFile* refused = LoadSave_FOpen("../escape.txt", "w");
    LoadSave_FPuts(refused, "x");
    LoadSave_FClose(refused);
    EXPECT_EQ(Get(tmp / "escape.txt"), "(missing)");
}

// Writes leave spare room behind the data; reads, seeks and the saved file never see it.
TEST_F(LoadSaveFileTest, AFileEndsWhereItsWritingEnded) {
    LoadSaveFile* file = LoadSave_FOpen("grown.txt", "w");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(LoadSave_FPuts(file, "abcde"), 5);
    EXPECT_EQ(LoadSave_FSeek(file, 0, 2), 15);
    EXPECT_TRUE(LoadSave_FEof(file));
    EXPECT_EQ(LoadSave_FSeek(file, 10, 0), 10);
    char bytes[64] = {};
    EXPECT_EQ(LoadSave_FRead(bytes, 1, sizeof bytes, file), 5);
    EXPECT_EQ(LoadSave_FGetC(file), 0xFF);
    LoadSave_FClose(file);
    EXPECT_EQ(Get(s_save + "grown.txt"), "abcdeabcdeabcde");
}

TEST_F(LoadSaveFileTest, SeeksReadsAndNumbersStayInsideTheData) {
    Put(s_bundle + "n.txt", "  12.5e1\r\n-3 7x");
    LoadSaveFile* file = LoadSave_FOpen("n.txt", "r");
    ASSERT_NE(file, nullptr);
    double value = 0;
    EXPECT_EQ(LoadSave_FReadReal(file, &value), 6);
    EXPECT_EQ(value, 125.0);
    EXPECT_TRUE(LoadSave_FEoln(file));
    EXPECT_EQ(LoadSave_FReadReal(file, &value), 2);
    EXPECT_EQ(value, -3.0);
    EXPECT_EQ(LoadSave_FSeek(file, -1, 2), 14);
    EXPECT_EQ(LoadSave_FReadReal(file, &value), 0);  // "x" is no number
    EXPECT_EQ(LoadSave_FSeek(file, 100, 0), 15);     // never past the data
    EXPECT_EQ(LoadSave_FSeek(file, -100, 1), 0);
    EXPECT_EQ(LoadSave_FSeek(file, 5, 9), 0);  // an unknown origin moves nothing
    char bytes[32] = {};
    EXPECT_EQ(LoadSave_FRead(bytes, 4, 8, file), 15);
    EXPECT_EQ(LoadSave_FRead(bytes, 1, 1, file), 0);
    LoadSave_FClose(file);

    Put(s_bundle + "7.txt", "7");  // a number at the very end reads no further
    file = LoadSave_FOpen("7.txt", "r");
    EXPECT_EQ(LoadSave_FReadReal(file, &value), 1);
    EXPECT_EQ(value, 7.0);
    LoadSave_FClose(file);
}

}  // namespace
