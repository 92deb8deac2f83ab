#include "engine/Files/Script/JSNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Script/UnicodeProperty.h"

namespace {

const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// A double has at most 767 significant decimal digits; asking for more only adds zeros.
constexpr int kMaxSignificantDigits = 780;

// Appends to a bounded buffer; once a write would pass the end, every later one fails.
struct CTextWriter {
    char* at;
    char* end;  // one past the last byte the text may use, the NUL included
    bool Put(char c) {
        if (at >= end) return false;
        *at++ = c;
        return true;
    }
    bool Put(const char* text, size_t length) {
        if (length > static_cast<size_t>(end - at)) return false;
        std::memcpy(at, text, length);
        at += length;
        return true;
    }
    bool PutRepeated(char c, int count) {
        if (count < 0 || count > end - at) return false;
        std::memset(at, c, static_cast<size_t>(count));
        at += count;
        return true;
    }
    char* Finish() { return Put('\0') ? at - 1 : nullptr; }
};

bool RadixSupported(int radix) { return radix >= 2 && radix <= 36; }

}  // namespace

char* JS_FormatDigits(char* buffer, const char* digits, const char* digitsEnd, int exponent,
                      bool negative, int bufferSize) {
    const int k = static_cast<int>(digitsEnd - digits);
    if (!buffer || k <= 0 || bufferSize < k + 6) return nullptr;
    CTextWriter out{buffer, buffer + bufferSize};
    if (negative && !out.Put('-')) return nullptr;

    const int n = exponent;
    bool ok;
    if (n <= -6 || n > k + 20) {
        ok = out.Put(digits[0]);
        if (k > 1) ok = ok && out.Put('.') && out.Put(digits + 1, static_cast<size_t>(k - 1));
        const int e = n - 1;
        char text[16];
        const auto written = std::to_chars(text, text + sizeof text, e < 0 ? -e : e);
        ok = ok && out.Put('e') && out.Put(e < 0 ? '-' : '+') &&
             out.Put(text, static_cast<size_t>(written.ptr - text));
    } else if (n <= 0) {
        ok = out.Put("0.", 2) && out.PutRepeated('0', -n) && out.Put(digits, static_cast<size_t>(k));
    } else if (n < k) {
        ok = out.Put(digits, static_cast<size_t>(n)) && out.Put('.') &&
             out.Put(digits + n, static_cast<size_t>(k - n));
    } else {
        ok = out.Put(digits, static_cast<size_t>(k)) && out.PutRepeated('0', n - k);
    }
    return ok ? out.Finish() : nullptr;
}

char* JS_NumberToText(char* buffer, double value, int digits, int bufferSize) {
    if (!buffer || bufferSize < (digits > 0 ? digits : 0) + 10) return nullptr;
    CTextWriter out{buffer, buffer + bufferSize};
    if (std::isnan(value)) return out.Put("NaN", 3) ? out.Finish() : nullptr;
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        return (!negative || out.Put('-')) && out.Put("Infinity", 8) ? out.Finish() : nullptr;
    }
    if (value == 0.0) return (!negative || out.Put('-')) && out.Put('0') ? out.Finish() : nullptr;

    // Scientific form "d[.ddd]e±x" of the magnitude: the shortest round-trip digits, or the
    // correctly rounded leading digits when a count is asked for.
    char scientific[kMaxSignificantDigits + 16];
    const double magnitude = std::fabs(value);
    const auto written =
        digits <= 0
            ? std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                            std::chars_format::scientific)
            : std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                            std::chars_format::scientific,
                            (digits < kMaxSignificantDigits ? digits : kMaxSignificantDigits) - 1);
    if (written.ec != std::errc()) return nullptr;

    char significand[kMaxSignificantDigits + 1];
    int k = 0;
    const char* p = scientific;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p != '.') significand[k++] = *p;
    }
    while (k > 1 && significand[k - 1] == '0') --k;  // trailing zeros are never part of it
    int exponent = 0;
    if (p < written.ptr) std::from_chars(p[1] == '+' ? p + 2 : p + 1, written.ptr, exponent);
    return JS_FormatDigits(buffer, significand, significand + k, exponent + 1, negative, bufferSize);
}

void JS_IntegerToRadix(double value, char* destination, int radix, int capacity) {
    if (capacity <= 0) return;
    if (!RadixSupported(radix) || !(value >= 0.0) || std::isinf(value)) {
        destination[0] = '\0';
        return;
    }
    // Least significant first; a double's integer part has at most 1,024 digits (radix 2).
    char reversed[1100];
    int count = 0;
    do {
        reversed[count++] = kDigits[static_cast<int>(std::fmod(value, radix))];
        value = std::floor(value / radix);
    } while (value > 0.0 && count < static_cast<int>(sizeof reversed));
    int written = 0;
    while (count > 0 && written < capacity - 1) destination[written++] = reversed[--count];
    destination[written] = '\0';
}

void JS_FractionToRadix(double fraction, char* destination, int radix, int capacity) {
    if (capacity <= 0) return;
    int written = 0;
    if (RadixSupported(radix) && fraction > 0.0 && fraction < 1.0) {
        while (fraction > 0.0 && written < capacity - 1) {
            double digit;
            fraction = std::modf(fraction * radix, &digit);
            destination[written++] = kDigits[static_cast<int>(digit)];
        }
    }
    destination[written] = '\0';
}

char* JS_NumberToRadixText(char* buffer, double value, int radix) {
    if (!std::isfinite(value) || !RadixSupported(radix)) {
        return JS_NumberToText(buffer, value, 0, JS_RADIX_TEXT_SIZE);
    }
    char* at = buffer;
    if (value < 0.0) *at++ = '-';
    double integral;
    const double fraction = std::modf(std::fabs(value), &integral);
    char* const end = buffer + JS_RADIX_TEXT_SIZE;
    JS_IntegerToRadix(integral, at, radix, static_cast<int>(end - at));
    at += std::strlen(at);
    if (fraction != 0.0 && end - at > 2) {
        *at++ = '.';
        JS_FractionToRadix(fraction, at, radix, static_cast<int>(end - at));
        at += std::strlen(at);
    }
    return at;
}

int JS_DigitValue(int character, int radix) {
    int value;
    if (character >= '0' && character <= '9') {
        value = character - '0';
    } else if (character >= 'a' && character <= 'z') {
        value = character - 'a' + 10;
    } else if (character >= 'A' && character <= 'Z') {
        value = character - 'A' + 10;
    } else {
        return -1;
    }
    return value < radix && value < 36 ? value : -1;
}

bool JS_IsRadixDigit(int character, int radix) { return JS_DigitValue(character, radix) != -1; }

bool JS_IsWhiteSpace(uint32_t codePoint) {
    switch (codePoint) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x2028:
            return true;
        default:
            break;
    }
    if (codePoint <= 0xA0 || codePoint > 0x10FFFF) return false;
    const int16_t category = Unicode_GetProperty(codePoint)->category;
    return category == UNICODE_MC || (category >= UNICODE_ZS && category <= UNICODE_CO);
}

int JS_DecodeUtf8(const char* text, uint32_t* codePoint) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    *codePoint = s[0];
    if (s[0] == 0) return 0;
    if (s[0] < 0x80) return 1;
    int length;
    uint32_t c, least;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) {
        length = 2, c = s[0] & 0x1F, least = 0x80;
    } else if ((s[0] & 0xF0) == 0xE0) {
        length = 3, c = s[0] & 0x0F, least = 0x800;
    } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
        length = 4, c = s[0] & 0x07, least = 0x10000;
    } else {
        length = 0, c = 0, least = 0;
    }
    bool ok = length > 0;
    for (int i = 1; ok && i < length; ++i) {
        ok = (s[i] & 0xC0) == 0x80;  // the terminator fails here, so it is never passed
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
        *codePoint = c;
        return length;
    }
    *codePoint = 0xDC00 + s[0];
    return -1;
}
