#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Support/Support.h"

namespace {

class OptionsTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        Timing_SetSleepMargin(10);
    }
    static void Reset() {
        EngineOptions_SetDefaults();
        g_EngineSettings = EngineSettings{};
        g_CommandLineChoices = CommandLineChoices{};
    }
    static void ReadIni(const std::string& text) {
        IniFile ini;
        ini.OpenFromString(text.data(), text.size());
        EngineOptions_ReadIni(&ini);
    }
};

TEST_F(OptionsTest, DefaultsAreRestoredButCommandLineSettingsStay) {
    g_EngineOptions.showErrors = false;  // -noerrors
    g_EngineOptions.showCursor = false;
    g_EngineOptions.colourDepthCode = 2;
    g_EngineSettings.sleepMarginMs = 3;
    EngineOptions_SetDefaults();
    EXPECT_TRUE(g_EngineOptions.showErrors);
    EXPECT_TRUE(g_EngineOptions.showCursor);
    EXPECT_TRUE(g_EngineOptions.fullScreenSwitch);
    EXPECT_FALSE(g_EngineOptions.newAudioSystem);
    EXPECT_EQ(g_EngineOptions.colourDepthCode, 0);
    EXPECT_EQ(g_EngineOptions.windowColour, 0xFFFFFFu);
    EXPECT_EQ(g_EngineSettings.sleepMarginMs, 3);
}

TEST_F(OptionsTest, IniKeysOfBothSections) {
    struct Case {
        const char* text;
        int32_t debugFlags;
        bool trace;
        int32_t vertexBuffer;
        bool alternateSync;
        int32_t sleepMargin;
        int64_t imageMaxPixels = 64 * 1024 * 1024;
        int64_t httpMaxBodyBytes = 256 * 1024 * 1024;
    };
    const Case cases[] = {
        {"", 0, false, VERTEX_BUFFER_SINGLE, false, 10},
        {"[DEFAULT]\nDebug=0\nTrace=0", 0, false, VERTEX_BUFFER_SINGLE, false, 10},
        {"[DEFAULT]\nDebug=5\nTrace=2", 2, true, VERTEX_BUFFER_SINGLE, false, 10},
        {"[Windows]\nVertexBufferMethod=1\nAlternateSyncMethod=1\nSleepMargin=7", 0, false, VERTEX_BUFFER_MULTIPLE, true, 7},
        {"[Windows]\nVertexBufferMethod=2\nSleepMargin=0", 0, false, VERTEX_BUFFER_NONE, false, 0},
        {"[Windows]\nVertexBufferMethod=9\nSleepMargin=-20", 0, false, VERTEX_BUFFER_SINGLE, false, 0},
        {"[Windows]\nImageMaxPixels=1000000", 0, false, VERTEX_BUFFER_SINGLE, false, 10, 1000000},
        {"[Windows]\nImageMaxPixels=0", 0, false, VERTEX_BUFFER_SINGLE, false, 10},
        {"[Windows]\nImageMaxPixels=-7", 0, false, VERTEX_BUFFER_SINGLE, false, 10},
        {"[Windows]\nHttpMaxBodyBytes=4096", 0, false, VERTEX_BUFFER_SINGLE, false, 10, 64 * 1024 * 1024, 4096},
        {"[Windows]\nHttpMaxBodyBytes=0", 0, false, VERTEX_BUFFER_SINGLE, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Reset();
        ReadIni(c.text);
        EXPECT_EQ(g_EngineSettings.debugFlags, c.debugFlags);
        EXPECT_EQ(g_EngineSettings.trace, c.trace);
        EXPECT_EQ(g_EngineSettings.vertexBufferMethod, c.vertexBuffer);
        EXPECT_EQ(g_EngineSettings.alternateSyncMethod, c.alternateSync);
        EXPECT_EQ(g_EngineSettings.sleepMarginMs, c.sleepMargin);
        EXPECT_EQ(g_EngineSettings.imageMaxPixels, c.imageMaxPixels);
        EXPECT_EQ(g_EngineSettings.httpMaxBodyBytes, c.httpMaxBodyBytes);
    }
}

TEST_F(OptionsTest, CommandLineChoicesKeepTheirIniKeysUnread) {
    g_CommandLineChoices.vertexBufferMethod = true;
    g_CommandLineChoices.manualVsync = true;
    g_CommandLineChoices.sleepMargin = true;
    g_EngineSettings.vertexBufferMethod = VERTEX_BUFFER_NONE;
    g_EngineSettings.sleepMarginMs = 2;
    ReadIni("[Windows]\nVertexBufferMethod=1\nAlternateSyncMethod=1\nSleepMargin=30");
    EXPECT_EQ(g_EngineSettings.vertexBufferMethod, VERTEX_BUFFER_NONE);
    EXPECT_FALSE(g_EngineSettings.alternateSyncMethod);
    EXPECT_EQ(g_EngineSettings.sleepMarginMs, 2);
}

// An options chunk in the flags layout with no constants; the image is the payload itself.
std::vector<uint8_t> FlagsPayload(uint64_t flags) {
    std::vector<uint8_t> p(64, 0);
    const int32_t marker = -1, version = 2;
    std::memcpy(p.data(), &marker, 4);
    std::memcpy(p.data() + 4, &version, 4);
    std::memcpy(p.data() + 8, &flags, 8);
    return p;
}

TEST_F(OptionsTest, FullScreenBitIsIgnoredInAWindowAndSwitch23NeedsVersion5) {
    const uint64_t flags = 1u | 1u << 23 | 1u << 4;
    std::vector<uint8_t> p = FlagsPayload(flags);
    ASSERT_EQ(EngineOptions_ReadOPTN(p.data(), p.size(), p.data(), p.size(), 4, false), OPTN_READ);
    EXPECT_TRUE(g_EngineOptions.fullScreen);
    EXPECT_EQ(g_EngineOptions.legacySwitches & 1u << 23, 0u);

    EngineOptions_SetDefaults();
    g_CommandLineChoices.inAWindow = true;
    ASSERT_EQ(EngineOptions_ReadOPTN(p.data(), p.size(), p.data(), p.size(), 5, false), OPTN_READ);
    EXPECT_FALSE(g_EngineOptions.fullScreen);
    EXPECT_NE(g_EngineOptions.legacySwitches & 1u << 23, 0u);
}

TEST_F(OptionsTest, ShortOrOverrunningPayloadsAreDamagedAndChangeNothing) {
    std::vector<uint8_t> flags = FlagsPayload(1u << 2);
    std::vector<uint8_t> legacy(144, 0);
    legacy[8] = 1;  // new audio system
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        size_t length;
    };
    std::vector<uint8_t> overrun = flags;
    overrun[60] = 1;  // one constant, but no entry follows
    std::vector<uint8_t> badText = flags;
    badText[52] = 200;  // legacy text past the image
    const Case cases[] = {
        {"empty", flags, 0},
        {"flags cut", flags, 63},
        {"legacy cut", legacy, 143},
        {"constant count", overrun, overrun.size()},
        {"legacy text", badText, badText.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EngineOptions_ReadOPTN(c.payload.data(), c.length, c.payload.data(), c.length, 15, false), OPTN_DAMAGED);
        EXPECT_FALSE(g_EngineOptions.newAudioSystem);
    }
    EXPECT_EQ(EngineOptions_ReadOPTN(legacy.data(), legacy.size(), legacy.data(), legacy.size(), 15, false), OPTN_READ);
    EXPECT_TRUE(g_EngineOptions.newAudioSystem);
}

}  // namespace
