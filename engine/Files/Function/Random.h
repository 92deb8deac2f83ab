// The engine's one pseudo-random generator (WELL512), shared by the random built-ins,
// particles, shuffles and every other engine user, and the random built-ins themselves.
#pragma once

#include <cstdint>

class CInstance;
struct ScriptValue;

struct RandomState {
    uint32_t state[16];
    uint32_t index;  // 0..15
    uint32_t seed;   // the last seed given to Random_SetSeed
    uint32_t mask;   // tempering mask of the state step
};

constexpr uint32_t RANDOM_MASK_CURRENT = 0xDA442D24u;
constexpr uint32_t RANDOM_MASK_OLD = 0xDA442D20u;

// Seeded with 0 when the process starts; the mask is never reset by seeding.
extern RandomState g_RandomState;

// Refills the state from seed; returns seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();
// Selects the old tempering mask when flag is set, the current one otherwise.
void Random_SetOldVersion(bool flag);
uint32_t Random_Next32();
// The next output scaled into [0, x) (or (x, 0] for a negative x).
double Random_Real(double x);
// Next output modulo |n|; n must not be 0 (0 is answered with 0).
int32_t Random_Below(int32_t n);
// A 63-bit draw modulo |m|, carrying m's sign; m must not be 0 (0 is answered with the draw).
int64_t Random_Int64Below(int64_t m);
// Seeds from the microsecond clock (randomize); returns the new seed.
uint32_t Random_SeedFromClock();
// Seeds the C library's generator with the current date and time in seconds.
void Random_SeedCGeneratorFromClock();

// ---- Built-ins (registered by InitMathFunctions) --------------------------------------------
void F_Random(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RandomRange(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IRandom(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_IRandomRange(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RandomUseOldVersion(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RandomSetSeed(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_RandomGetSeed(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Randomize(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);
void F_Choose(ScriptValue* result, CInstance* self, CInstance* other, int32_t argc, ScriptValue* args);

// ---- Direct entries for compiled code -------------------------------------------------------
double F_Random_Direct(double x);
double F_RandomRange_Direct(double a, double b);
int64_t F_IRandom_Direct(int64_t n);
int64_t F_IRandomRange_Direct(int64_t a, int64_t b);
ScriptValue* F_Choose_Direct(ScriptValue* result, int32_t count, ScriptValue** values);
