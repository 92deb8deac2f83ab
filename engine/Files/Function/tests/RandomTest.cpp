#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/Files/Function/Random.h"
#include "engine/Files/Function/tests/BuiltinTestSupport.h"
#include "engine/Files/Support/Support.h"

namespace {

using builtintest::Builtins;

class RandomBuiltins : public Builtins {
protected:
    void SetUp() override {
        Builtins::SetUp();
        Random_SetOldVersion(false);
        Random_SetSeed(0);
    }
    void TearDown() override {
        Random_SetOldVersion(false);
        Random_SetSeed(0);
        Builtins::TearDown();
    }
    static std::vector<std::string> Draws(const char* name, const std::vector<std::string>& args, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(Call(name, args));
        return out;
    }
};

TEST_F(RandomBuiltins, SeedZeroFillsTheKnownStateAndSequence) {
    const uint32_t state[16] = {38,   162,  567,        1890,       6210, 20317, 849, 2811,
                                9218, 30140, 2147451039, 2147475503, 6208, 20311, 829, 2745};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_RandomState.state[i], state[i]) << i;
    EXPECT_EQ(g_RandomState.index, 0u);
    EXPECT_EQ(Random_Next32(), 3451936207u);
    EXPECT_EQ(Random_Next32(), 4135062255u);
    EXPECT_EQ(Random_Next32(), 1095073265u);
    EXPECT_EQ(Call("random_get_seed", {}), "n:0");
}

TEST_F(RandomBuiltins, EverySeedGivesItsOwnSequence) {
    const struct {
        const char* seed;
        uint32_t expect[5];
    } cases[] = {
        {"n:1", {392972662u, 1731275496u, 3795614393u, 1677538720u, 69047157u}},
        {"n:12345", {1715860630u, 540338984u, 2181573377u, 2053762291u, 1826726686u}},
        {"n:4294967295", {2535515805u, 2545420381u, 3987328488u, 3411576027u, 145322735u}},
        {"n:-1", {2535515805u, 2545420381u, 3987328488u, 3411576027u, 145322735u}},  // the same bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("random_set_seed", {c.seed}), "n:0");
        for (uint32_t expected : c.expect) EXPECT_EQ(Random_Next32(), expected) << c.seed;
    }
    EXPECT_EQ(Call("random_get_seed", {}), "n:4294967295");
}

TEST_F(RandomBuiltins, ScalingOfTheOutputs) {
    // 3451936207 / 2^32, then the range arithmetic on it.
    const double first = 3451936207.0 * 2.3283064365386963e-10;
    EXPECT_EQ(Call("random", {"n:10"}), "n:" + valuetest::ShowReal(first * 10));
    Random_SetSeed(0);
    EXPECT_EQ(Call("random_range", {"n:10", "n:4"}), "n:" + valuetest::ShowReal(first * 6 + 4));
    Random_SetSeed(0);
    // Two outputs, low word first, the second cut to 31 bits: r mod 7.
    const uint64_t r = 3451936207ull | (static_cast<uint64_t>(4135062255u & 0x7FFFFFFF) << 32);
    EXPECT_EQ(Call("irandom", {"n:6"}), "n:" + std::to_string(r % 7));
    Random_SetSeed(0);
    EXPECT_EQ(Call("irandom", {"n:-6"}), "n:-" + std::to_string(r % 7));
    Random_SetSeed(0);
    EXPECT_EQ(Call("irandom_range", {"n:10", "n:4"}), "n:" + std::to_string(4 + r % 7));
    Random_SetSeed(0);
    EXPECT_EQ(Random_Below(-10), static_cast<int32_t>(3451936207u % 10));
    Random_SetSeed(0);
    EXPECT_EQ(F_IRandom_Direct(6), static_cast<int64_t>(r % 7));
    Random_SetSeed(0);
    EXPECT_EQ(F_IRandomRange_Direct(10, 4), static_cast<int64_t>(4 + r % 7));
    Random_SetSeed(0);
    EXPECT_EQ(F_RandomRange_Direct(4, 10), first * 6 + 4);
}

TEST_F(RandomBuiltins, RangesHoldForManyDraws) {
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Call("irandom", {"n:0"}), "n:0");
        const double n = Number("irandom", {"n:-3"});
        EXPECT_TRUE(n >= -3 && n <= 0 && n == std::floor(n)) << n;
        const double m = Number("irandom_range", {"n:5", "n:2"});
        EXPECT_TRUE(m >= 2 && m <= 5 && m == std::floor(m)) << m;
        const double x = Number("random", {"n:-2"});
        EXPECT_TRUE(x > -2 && x <= 0) << x;
        const double y = Number("random_range", {"n:1", "n:-1"});
        EXPECT_TRUE(y >= -1 && y < 1) << y;
    }
    EXPECT_EQ(Call("random_range", {"n:3", "n:3"}), "n:3");
    EXPECT_EQ(Call("random", {"n:0"}), "n:0");
    // The whole 64-bit range wraps to an empty span: any value is in range, nothing divides by 0.
    F_IRandomRange_Direct(INT64_MIN, INT64_MAX);
    Call("irandom_range", {"l:-9223372036854775808", "l:9223372036854775807"});
}

TEST_F(RandomBuiltins, ChooseReturnsOneArgumentUnchanged) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) seen.insert(Call("choose", {"s:a", "n:7"}));
    EXPECT_EQ(seen, (std::set<std::string>{"s:a", "n:7"}));
    EXPECT_EQ(Call("choose", {}), "n:0");
    Random_SetSeed(0);
    EXPECT_EQ(Call("choose", {"n:0", "n:1", "n:2"}), "n:" + std::to_string(3451936207u % 3));
    // The direct entry picks the same way.
    Random_SetSeed(0);
    valuetest::Val a("n:0"), b("n:1"), c("n:2");
    ScriptValue* values[] = {&a, &b, &c};
    valuetest::Var result;
    F_Choose_Direct(&result, 3, values);
    EXPECT_EQ(valuetest::Show(&result.v), "n:" + std::to_string(3451936207u % 3));
}

TEST_F(RandomBuiltins, SameSeedSameSequenceUnderEitherMask) {
    Call("random_set_seed", {"n:99"});
    const auto first = Draws("irandom", {"n:1000"}, 8);
    Call("random_use_old_version", {"n:1"});
    EXPECT_EQ(g_RandomState.mask, RANDOM_MASK_OLD);
    Call("random_set_seed", {"n:99"});
    EXPECT_EQ(g_RandomState.mask, RANDOM_MASK_OLD);  // reseeding keeps the mask
    EXPECT_EQ(Draws("irandom", {"n:1000"}, 8), first);
    Call("random_use_old_version", {"n:0.5"});  // 0.5 reads as 0: not above 0
    EXPECT_EQ(g_RandomState.mask, RANDOM_MASK_CURRENT);
    Call("random_set_seed", {"n:99"});
    const auto chosen = Draws("choose", {"n:1", "n:2", "n:3", "n:4"}, 8);
    Call("random_set_seed", {"n:99"});
    EXPECT_EQ(Draws("choose", {"n:1", "n:2", "n:3", "n:4"}, 8), chosen);
}

TEST_F(RandomBuiltins, RandomizeReturnsTheSeedItSet) {
    for (const char* name : {"randomize", "randomise"}) {
        const std::string seed = Call(name, {});
        EXPECT_EQ(Call("random_get_seed", {}), seed) << name;
    }
}

// randomize seeds from the microsecond clock plus the clock's reading at its start; the C
// generator from the wall clock's seconds. Both clocks are the tests' here.
TEST_F(RandomBuiltins, SeedsComeFromTheEngineClocks) {
    static int64_t now = 0;
    static const TimingSource clock = {[] { return now; }, nullptr};
    Timing_SetSource(&clock);
    now = 1000000;
    Timer_Init();
    now += 5000000;
    // t = 5,000,000 + 1,000,000 = 0x005B8D80: (lo + hi) ^ (lo >> 16) ^ (lo << 16).
    EXPECT_EQ(Call("randomize", {}), "n:2379976155");
    EXPECT_EQ(Random_GetSeed(), 0x8DDB8DDBu);
    // As long since start, but a clock that started elsewhere: another seed.
    Timer_Init();
    now += 5000000;
    EXPECT_NE(Random_SeedFromClock(), 0x8DDB8DDBu);
    Timing_SetSource(nullptr);

    Timing_SetWallClock([] { return int64_t{1709214330999999}; });
    Random_SeedCGeneratorFromClock();
    const int drawn = std::rand();
    std::srand(1709214330u);
    EXPECT_EQ(drawn, std::rand());
    Timing_SetWallClock(nullptr);
}

}  // namespace
