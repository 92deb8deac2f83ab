// Arbitrary bytes as number text and as doubles: text reads as a number, whose text reads back
// as the same number; every double's decimal and radix texts stay inside their buffers; two
// texts always order one way (the code-point walk never runs off either end).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Script/JSConvert.h"
#include "engine/Files/Script/JSEquality.h"
#include "engine/Files/Script/JSNumberText.h"

namespace {

[[noreturn]] void Fail(const char* what, double value, const char* text) {
    std::fprintf(stderr, "%s: %a as \"%s\"\n", what, value, text);
    std::abort();
}

bool SameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// The shortest text and a text of the given digits read back as they should.
void CheckDouble(double value, int digits, int radix) {
    char text[1024];
    char* end = JS_NumberToText(text, value, 0, 64);
    if (!end) Fail("no shortest text", value, "");
    if (!SameNumber(JS_TextToNumber(text), value)) Fail("shortest text reads differently", value, text);

    end = JS_NumberToText(text, value, digits, static_cast<int>(sizeof text));
    if (!end || end >= text + sizeof text) Fail("no text of the digits", value, "");
    const double rounded = JS_TextToNumber(text);
    // Far from both ends of the range, where rounding to few digits can leave it.
    const double magnitude = std::fabs(value);
    if (magnitude > 1e-300 && magnitude < 1e300 &&
        std::fabs(rounded - value) > magnitude * std::pow(10.0, 1 - digits)) {
        Fail("rounded text too far", value, text);
    }

    char radixText[JS_RADIX_TEXT_SIZE];
    end = JS_NumberToRadixText(radixText, value, radix);
    if (end < radixText || end >= radixText + sizeof radixText || *end != '\0') Fail("radix text overran", value, "");
}

void Order(const std::string& a, const std::string& b) {
    ScriptValue x, y, less;
    ScriptValue_InitUnset(&x);
    ScriptValue_InitUnset(&y);
    ScriptValue_SetString(&x, a.c_str());
    ScriptValue_SetString(&y, b.c_str());
    ScriptValue_SetUndefined(&less);
    JS_Compare(&less, &x, &y, true);
    const bool xy = less.real == 1.0;
    JS_Compare(&less, &y, &x, true);
    const bool yx = less.real == 1.0;
    if ((a == b && (xy || yx)) || (a != b && xy == yx)) std::abort();
    ScriptValue_Free(&x);
    ScriptValue_Free(&y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input as text (up to its first NUL).
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double number = JS_TextToNumber(text.c_str());
    CheckDouble(number, 1 + (size % 40), 2 + static_cast<int>(size % 35));

    // Each eight bytes as a double.
    for (size_t at = 0; at + 9 <= size; at += 9) {
        double value;
        std::memcpy(&value, data + at, sizeof value);
        CheckDouble(value, 1 + data[at + 8] % 40, 2 + data[at + 8] % 35);
    }

    const std::string untilNul = text.c_str();
    const size_t half = untilNul.size() / 2;
    Order(untilNul.substr(0, half), untilNul.substr(half));
    return 0;
}
