#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/IO/Application.h"

namespace {

std::vector<std::string> g_written;
bool Writer(const char* path) {
    g_written.push_back(path);
    return true;
}

TEST(HighScores, EqualScoresGoAfterTheEarlierOnes) {
    HighScore_Clear();
    HighScore_Add("a", 50);
    HighScore_Add("b", 70);
    HighScore_Add("c", 70);
    HighScore_Add("d", 60);
    const char* names[] = {"b", "c", "d", "a"};
    const int32_t scores[] = {70, 70, 60, 50};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(HighScore_Get(i)->name, names[i]);
        EXPECT_EQ(HighScore_Get(i)->score, scores[i]);
    }
    EXPECT_EQ(HighScore_Get(4)->score, 0);
    EXPECT_EQ(HighScore_LastPosition(), 2);
    EXPECT_EQ(HighScore_Get(10), nullptr);

    for (int32_t i = 0; i < 10; ++i) HighScore_Add("x", 100);
    HighScore_Add("low", 100);  // not above the tenth: nothing changes
    EXPECT_EQ(HighScore_LastPosition(), 9);
    EXPECT_STREQ(HighScore_Get(9)->name, "x");

    g_HighScoreWriter = Writer;
    HighScore_SaveIfChanged("/save");
    HighScore_SaveIfChanged("/save");
    EXPECT_EQ(g_written, (std::vector<std::string>{"/save/hiscore.dat"}));
    g_HighScoreWriter = nullptr;
    HighScore_Clear();
}

TEST(ColourHSV, PrimaryColours) {
    struct Case {
        uint32_t colour;
        float h, s, v;
    };
    const Case cases[] = {{0xFF0000, 0, 255, 255}, {0x0000FF, 170, 255, 255}, {0x00FF00, 85, 255, 255},
                          {0x000000, 0, 0, 0},     {0x808080, 0, 0, 128},     {0xFF00FF, 212.5f, 255, 255}};
    for (const Case& c : cases) {
        float h = -1, s = -1, v = -1;
        Colour_RGBToHSV(c.colour, &h, &s, &v);
        EXPECT_NEAR(h, c.h, 0.01f) << std::hex << c.colour;
        EXPECT_NEAR(s, c.s, 0.01f);
        EXPECT_NEAR(v, c.v, 0.01f);
    }
}

}  // namespace
