// Numbers as text and text as numbers in the object runtime: ToString of a number writes the
// shortest round-trip text, ToNumber of a string reads it back.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSConvert.h"
#include "engine/Files/Script/JSNumberText.h"

namespace {

const double kTypical[] = {0, 1, 42, 123456, -7, 0.5, 0.1, 3.14159, 1.0 / 3.0, 2.5e-5, 1e21,
                           5e-324, 1.7976931348623157e308, 9007199254740993.0};

// Writes the text of each value in turn.
void TextOfEach(benchmark::State& state, const double* values, size_t count, int digits) {
    char buffer[256];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JS_NumberToText(buffer, values[i], digits, sizeof buffer));
        i = (i + 1) % count;
    }
}

void BM_NumberToTextTypical(benchmark::State& state) {
    TextOfEach(state, kTypical, sizeof kTypical / sizeof kTypical[0], 0);
}
BENCHMARK(BM_NumberToTextTypical);

// Doubles of every magnitude: random bit patterns, the infinities and NaNs left out.
std::vector<double> RandomDoubles() {
    std::mt19937_64 random(7);
    std::vector<double> values;
    while (values.size() < 4096) {
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (d == d && d - d == 0) values.push_back(d);
    }
    return values;
}

void BM_NumberToTextRandom(benchmark::State& state) {
    const std::vector<double> values = RandomDoubles();
    TextOfEach(state, values.data(), values.size(), 0);
}
BENCHMARK(BM_NumberToTextRandom);

void BM_NumberToTextSixDigits(benchmark::State& state) {
    TextOfEach(state, kTypical, sizeof kTypical / sizeof kTypical[0], 6);
}
BENCHMARK(BM_NumberToTextSixDigits);

void BM_NumberToRadixText(benchmark::State& state) {
    const int radix = static_cast<int>(state.range(0));
    char buffer[JS_RADIX_TEXT_SIZE];
    for (auto _ : state) benchmark::DoNotOptimize(JS_NumberToRadixText(buffer, 123456.789, radix));
}
BENCHMARK(BM_NumberToRadixText)->Arg(2)->Arg(16)->Arg(36);

// ToString of a number value, the new string included.
void BM_ToStringOfNumber(benchmark::State& state) {
    ScriptValue number;
    ScriptValue_SetReal(&number, 3.14159);
    for (auto _ : state) {
        ScriptValue text;
        F_JS_ToString(&text, &number);
        benchmark::DoNotOptimize(text.str);
        ScriptValue_Free(&text);
    }
}
BENCHMARK(BM_ToStringOfNumber);

void BM_TextToNumber(benchmark::State& state) {
    static const char* const texts[] = {"12345", "3.14159", "0x1A2B", "  1e21 ", "-Infinity",
                                        "0.30000000000000004", "12px"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JS_TextToNumber(texts[i]));
        i = (i + 1) % (sizeof texts / sizeof texts[0]);
    }
}
BENCHMARK(BM_TextToNumber);

void BM_TextToNumberRoundTrip(benchmark::State& state) {
    const std::vector<double> values = RandomDoubles();
    std::vector<std::vector<char>> texts;
    for (double d : values) {
        std::vector<char> text(64);
        JS_NumberToText(text.data(), d, 0, static_cast<int>(text.size()));
        texts.push_back(text);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JS_TextToNumber(texts[i].data()));
        i = (i + 1) & 4095;
    }
}
BENCHMARK(BM_TextToNumberRoundTrip);

}  // namespace
