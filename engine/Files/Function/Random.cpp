#include "engine/Files/Function/Random.h"

#include <cmath>
#include <cstdlib>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/Date.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr RandomState Seeded(uint32_t seed, uint32_t mask) {
    RandomState s{};
    s.seed = seed;
    s.mask = mask;
    uint32_t x = seed;
    for (uint32_t& word : s.state) {
        // The sign bits copied in by the shift partly survive the mask: that is the sequence.
        const int32_t t = static_cast<int32_t>(x * 214013u + 2531011u);
        x = static_cast<uint32_t>(t >> 16) & 0x7FFFFFFFu;
        word = x;
    }
    s.index = 0;
    return s;
}

uint64_t Magnitude(int64_t m) { return m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m); }

}  // namespace

RandomState g_RandomState = Seeded(0, RANDOM_MASK_CURRENT);

uint32_t Random_SetSeed(uint32_t seed) {
    g_RandomState = Seeded(seed, g_RandomState.mask);
    return seed;
}

uint32_t Random_GetSeed() { return g_RandomState.seed; }

void Random_SetOldVersion(bool flag) { g_RandomState.mask = flag ? RANDOM_MASK_OLD : RANDOM_MASK_CURRENT; }

uint32_t Random_Next32() {
    RandomState& s = g_RandomState;
    const uint32_t i = s.index & 15u;
    uint32_t a = s.state[i];
    uint32_t w = s.state[(i + 13) & 15];
    const uint32_t b = a ^ w ^ (a << 16) ^ (w << 15);
    w = s.state[(i + 9) & 15];
    w ^= w >> 11;
    a = b ^ w;
    s.state[i] = a;
    const uint32_t d = a ^ ((a << 5) & s.mask);
    s.index = (i + 15) & 15;
    a = s.state[s.index];
    s.state[s.index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (w << 28);
    return s.state[s.index];
}

double Random_Real(double x) {
    const double r = static_cast<double>(Random_Next32()) * 2.3283064365386963e-10;
    return x == 1.0 ? r : r * x;
}

int32_t Random_Below(int32_t n) {
    const uint32_t draw = Random_Next32();
    const uint64_t m = Magnitude(n);
    return m == 0 ? 0 : static_cast<int32_t>(draw % m);
}

int64_t Random_Int64Below(int64_t m) {
    const uint64_t low = Random_Next32();
    const uint64_t high = Random_Next32() & 0x7FFFFFFFu;
    const uint64_t r = low | (high << 32);
    const uint64_t magnitude = Magnitude(m);
    // A range that wrapped to 0 covers every 64-bit value: the draw itself is in it.
    const uint64_t v = magnitude == 0 ? r : r % magnitude;
    return static_cast<int64_t>(m < 0 ? 0 - v : v);
}

uint32_t Random_SeedFromClock() {
    // The clock's reading at its start is added, so two runs seed differently.
    const uint64_t t = static_cast<uint64_t>(Timing_GetMicroseconds()) + static_cast<uint64_t>(Timing_GetStartReading());
    const uint32_t lo = static_cast<uint32_t>(t);
    const uint32_t hi = static_cast<uint32_t>(t >> 32);
    return Random_SetSeed((lo + hi) ^ (lo >> 16) ^ (lo << 16));
}

void Random_SeedCGeneratorFromClock() { std::srand(static_cast<unsigned>(Date_CurrentSeconds())); }

// ---- Direct entries ---------------------------------------------------------------------------

double F_Random_Direct(double x) { return Random_Real(1.0) * x; }

double F_RandomRange_Direct(double a, double b) { return Random_Real(1.0) * std::fabs(b - a) + std::fmin(a, b); }

int64_t F_IRandom_Direct(int64_t n) {
    const double wider = n >= 0 ? static_cast<double>(n) + 1.0 : static_cast<double>(n) - 1.0;
    return Random_Int64Below(Number_TruncToInt64(wider));
}

int64_t F_IRandomRange_Direct(int64_t a, int64_t b) {
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    // Wrap-around arithmetic: the full range wraps to 0, which Random_Int64Below accepts.
    const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    return static_cast<int64_t>(static_cast<uint64_t>(lo) +
                                static_cast<uint64_t>(Random_Int64Below(static_cast<int64_t>(span))));
}

namespace {

// The index choose picks among count values: the draw goes through a float and is rounded
// down, as the values' positions always were.
int32_t ChooseIndex(int32_t count) {
    const float k = std::floor(static_cast<float>(Random_Below(count)));
    return static_cast<int32_t>(k);
}

}  // namespace

ScriptValue* F_Choose_Direct(ScriptValue* result, int32_t count, ScriptValue** values) {
    if (count <= 0 || !values) {
        ScriptValue_Free(result);
        ScriptValue_SetReal(result, 0);
        return result;
    }
    int32_t k = ChooseIndex(count);
    if (k >= count) k = count - 1;  // a float may round the largest draws up
    Builtin_CopyResult(result, values[k]);
    return result;
}

// ---- Built-ins --------------------------------------------------------------------------------

void F_Random(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    result->real = F_Random_Direct(Arg_GetReal(args, 0));
}

void F_RandomRange(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    const double a = Arg_GetReal(args, 0);
    const double b = Arg_GetReal(args, 1);
    result->real = F_RandomRange_Direct(a, b);
}

void F_IRandom(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    const int64_t n = Arg_GetInt64(args, 0);
    const uint64_t u = static_cast<uint64_t>(n);
    const int64_t m = static_cast<int64_t>(n >= 0 ? u + 1 : u - 1);
    result->real = static_cast<double>(Random_Int64Below(m));
}

void F_IRandomRange(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    const int64_t a = Arg_GetInt64(args, 0);
    const int64_t b = Arg_GetInt64(args, 1);
    result->real = static_cast<double>(F_IRandomRange_Direct(a, b));
}

void F_RandomUseOldVersion(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    Random_SetOldVersion(Arg_GetInt32(args, 0) > 0);
}

void F_RandomSetSeed(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue* args) {
    ScriptValue_SetReal(result, 0);
    Random_SetSeed(Arg_GetUInt32(args, 0));
}

void F_RandomGetSeed(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, static_cast<double>(Random_GetSeed()));
}

void F_Randomize(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ScriptValue_SetReal(result, static_cast<double>(Random_SeedFromClock()));
}

void F_Choose(ScriptValue* result, CInstance*, CInstance*, int32_t argc, ScriptValue* args) {
    if (argc <= 0) {
        ScriptValue_Free(result);
        ScriptValue_SetReal(result, 0);
        return;
    }
    int32_t k = ChooseIndex(argc);
    if (k > argc - 1) k = argc - 1;
    Builtin_CopyResult(result, &args[k]);
}
