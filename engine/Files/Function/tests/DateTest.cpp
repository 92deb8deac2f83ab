#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "engine/Files/Function/Date.h"
#include "engine/Files/Support/Support.h"

namespace {

int64_t g_wallClock = 0;

class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        local_ = g_DateUseLocalTime;
        g_DateUseLocalTime = false;
        Timing_SetWallClock([] { return g_wallClock; });
    }
    void TearDown() override {
        Timing_SetWallClock(nullptr);
        g_DateUseLocalTime = local_;
    }

private:
    bool local_ = true;
};

// Whole seconds count toward the past, before 1970 as after it.
TEST_F(DateTest, NowIsTheWallClockInWholeSeconds) {
    const struct {
        int64_t micros;
        int64_t seconds;
    } cases[] = {{0, 0}, {999999, 0}, {1000000, 1}, {-1, -1}, {-1000000, -1}, {-1000001, -2}};
    for (const auto& c : cases) {
        g_wallClock = c.micros;
        EXPECT_EQ(Date_CurrentSeconds(), c.seconds) << c.micros;
    }
}

TEST_F(DateTest, NowBreaksDownInUtc) {
    g_wallClock = -1;  // the last second of 1969
    std::tm now{};
    Date_CurrentTm(&now);
    EXPECT_EQ(now.tm_year + 1900, 1969);
    EXPECT_EQ(now.tm_mon, 11);
    EXPECT_EQ(now.tm_mday, 31);
    EXPECT_EQ(now.tm_hour, 23);
    EXPECT_EQ(now.tm_min, 59);
    EXPECT_EQ(now.tm_sec, 59);
    EXPECT_EQ(now.tm_wday, 3);
}

}  // namespace
