#include "engine/Files/Code/Object/ObjectRuntime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Files/Code/Value/ScriptValue.h"

namespace {

// The quiet NaN with every bit set but the sign bit.
double TextNaN() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The result is fresh, so it is written field by field with nothing to release.
void StoreNumber(ScriptValue* result, double d) {
    result->real = d;
    result->flags = 0;
    result->kind = VALUE_REAL;
}

bool IsWhiteSpaceCodePoint(uint32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Length in bytes of the white-space character at p, 0 when p does not start one. Stops at
// the terminator, so a truncated sequence is never read past.
int WhiteSpaceLength(const char* p) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    if (s[0] < 0x80) return IsWhiteSpaceCodePoint(s[0]) ? 1 : 0;
    int length;
    uint32_t c;
    if ((s[0] & 0xE0) == 0xC0) {
        length = 2;
        c = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        length = 3;
        c = s[0] & 0x0F;
    } else {
        return 0;  // nothing longer is white space
    }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    return IsWhiteSpaceCodePoint(c) ? length : 0;
}

const char* SkipWhiteSpace(const char* p) {
    for (int n; (n = WhiteSpaceLength(p)) > 0;) p += n;
    return p;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// End of the decimal number at p (sign, digits, fraction, exponent), or p when there is none.
const char* ScanDecimal(const char* p) {
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (IsDigit(*p)) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p, digits = true;
    }
    if (!digits) return start;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (IsDigit(*e)) {
            while (IsDigit(*e)) ++e;
            p = e;
        }
    }
    return p;
}

double TextToNumber(const char* text) {
    if (!text) return 0.0;
    const char* p = SkipWhiteSpace(text);
    if (*p == '\0') return 0.0;

    double value = 0.0;
    const char* end = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        end = p + 2;
        if (HexDigit(*end) < 0) return TextNaN();
        for (int d; (d = HexDigit(*end)) >= 0; ++end) value = value * 16.0 + d;
    } else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0) {
        value = p[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        end = p + 9;
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        value = HUGE_VAL;
        end = p + 8;
    } else {
        end = ScanDecimal(p);
        if (end == p) return TextNaN();
        // Only decimal text and white space remain, so strtod reads exactly the scanned span.
        if (*SkipWhiteSpace(end) != '\0') return TextNaN();
        return std::strtod(p, nullptr);
    }
    if (*SkipWhiteSpace(end) != '\0') return TextNaN();
    return value;
}

}  // namespace

int F_JS_ToNumber(ScriptValue* result, ScriptValue* value) {
    switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            StoreNumber(result, value->real);
            return 0;
        case VALUE_INT32:
            StoreNumber(result, value->i32);
            return 0;
        case VALUE_INT64:
            StoreNumber(result, static_cast<double>(value->i64));
            return 0;
        case VALUE_UNDEFINED:
            StoreNumber(result, TextNaN());
            return 0;
        case VALUE_NULL:
            StoreNumber(result, 0.0);
            return 0;
        case VALUE_STRING:
            StoreNumber(result, TextToNumber(value->str ? value->str->text : nullptr));
            return 0;
        case VALUE_OBJECT:
            // No object has a valueOf or toString member yet.
            StoreNumber(result, TextNaN());
            return 0;
        default:
            return 0;
    }
}
