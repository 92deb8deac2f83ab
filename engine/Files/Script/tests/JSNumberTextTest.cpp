#include "engine/Files/Script/JSNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/Files/Script/UnicodeProperty.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Repeat(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string NumberText(double value, int digits = 0, int size = 256) {
    char buffer[1024];
    char* end = JS_NumberToText(buffer, value, digits, size);
    if (!end) return "(null)";
    EXPECT_EQ(*end, '\0');
    return std::string(buffer, end);
}

std::string RadixText(double value, int radix) {
    char buffer[JS_RADIX_TEXT_SIZE];
    char* end = JS_NumberToRadixText(buffer, value, radix);
    EXPECT_LT(end, buffer + JS_RADIX_TEXT_SIZE);
    EXPECT_EQ(*end, '\0');
    return std::string(buffer, end);
}

TEST(JSNumberText, ShortestRoundTripText) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0." + Repeat("3", 16)},
        {-1.5, "-1.5"},
        {123.5, "123.5"},
        {100, "100"},
        {1.2345678901234568e20, "123456789012345680000"},  // n = 21, k = 17
        {1e20, "1" + Repeat("0", 20)},
        {1e21, "1e+21"},
        {1.5e21, "15" + Repeat("0", 20)},             // k + 20 = 22 still holds n = 22
        {std::ldexp(1.0, 70), "11805916207174113" + Repeat("0", 5)},
        {1.2345e24, "12345" + Repeat("0", 20)},
        {1.2345e25, "1.2345e+25"},
        {1e100, "1e+100"},
        {1e-6, "0.000001"},
        {1.234e-6, "0.000001234"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {9007199254740993.0, "9007199254740992"},
        {0.0, "0"},
        {-0.0, "-0"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(JSNumberText, SignificantDigits) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {1.0 / 3.0, 5, "0.33333"},
        {123.456, 2, "120"},
        {123456, 2, "120000"},
        {0.5, 1, "0.5"},
        {2.5, 1, "2"},     // an exact tie rounds to even
        {3.5, 1, "4"},
        {1.005, 3, "1"},   // the double is just below 1.005; trailing zeros are dropped
        {1e21, 3, "1e+21"},
        {-2.0 / 3.0, 3, "-0.667"},
        {0.1, 30, "0.100000000000000005551115123126"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.value, c.digits, 1024), c.text) << c.text;

    // Asking for more digits than a double has gives its exact value: 2^-1074 is 5^1074 (751
    // digits) scaled by 10^-1074.
    const std::string exact = NumberText(5e-324, 800, 1024);
    EXPECT_EQ(exact.substr(0, 24), "4.9406564584124654417656");
    EXPECT_EQ(exact.substr(exact.size() - 8), "625e-324");
    EXPECT_EQ(exact.size(), 751 + std::strlen(".e-324"));
}

// Every double reads back from its text as itself.
TEST(JSNumberText, ShortestTextReadsBackExactly) {
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = NumberText(value);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST(JSNumberText, NeverWritesPastTheBuffer) {
    struct Case {
        double value;
        int digits;
        int size;
        const char* text;  // null: nothing fits
    };
    const Case cases[] = {
        {0.1, 0, 9, nullptr},   // below the ten bytes every text may need
        {0.1, 0, 10, "0.1"},
        {0.5, 5, 14, nullptr},  // below digits + 10
        {0.5, 5, 15, "0.5"},
        {1e20, 0, 21, nullptr},  // 21 characters and the NUL
        {1e20, 0, 22, "100000000000000000000"},
        {1.2345678901234566e-7, 0, 23, "1.2345678901234566e-7"},
        {1.2345678901234566e-7, 0, 22, nullptr},  // fits, but below 17 digits + 6
        {-1e-300, 0, 12, "-1e-300"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        char* end = JS_NumberToText(buffer, c.value, c.digits, c.size);
        EXPECT_EQ(end ? std::string(buffer, end) : "(null)", c.text ? c.text : "(null)") << c.size;
        for (size_t i = static_cast<size_t>(c.size); i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], '#') << "wrote past a buffer of " << c.size;
        }
    }
}

TEST(JSNumberText, FormatDigitsLaysOutEveryForm) {
    struct Case {
        const char* digits;
        int exponent;
        bool negative;
        const char* text;
    };
    const Case cases[] = {
        {"15", 22, false, "1500000000000000000000"},
        {"15", 23, false, "1.5e+22"},
        {"123", -2, true, "-0.00123"},
        {"1", -5, false, "0.000001"},
        {"1", -6, false, "1e-7"},
        {"25", 1, false, "2.5"},
        {"25", 0, false, "0.25"},
        {"7", 1, true, "-7"},
        {"12345", 3, false, "123.45"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        char* end = JS_FormatDigits(buffer, c.digits, c.digits + std::strlen(c.digits),
                                          c.exponent, c.negative, sizeof buffer);
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_EQ(std::string(buffer, end), c.text);
    }
    char small[8];
    EXPECT_EQ(JS_FormatDigits(small, "123", "123", 1, false, 8), nullptr);  // no digits
    EXPECT_EQ(JS_FormatDigits(small, "12", "12" + 2, 1, false, 7), nullptr);  // below k + 6
}

TEST(JSNumberText, RadixText) {
    struct Case {
        double value;
        int radix;
        std::string text;
    };
    const Case cases[] = {
        {255, 16, "ff"},
        {-255.5, 16, "-ff.8"},
        {0.5, 2, "0.1"},
        {0.1, 2, "0.0001" + Repeat("1001", 12) + "101"},
        {0, 2, "0"},
        {-0.0, 2, "0"},
        {35, 36, "z"},
        {36, 36, "10"},
        {255, 2, "11111111"},
        {std::ldexp(1.0, 53), 2, "1" + Repeat("0", 53)},
        {-1.7976931348623157e308, 2, "-" + Repeat("1", 53) + Repeat("0", 971)},
        {5e-324, 2, "0." + Repeat("0", 1073) + "1"},
        {kNaN, 2, "NaN"},
        {-kInf, 16, "-Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(RadixText(c.value, c.radix), c.text) << c.text;

    // A fraction that never ends in the radix is cut within the buffer.
    const std::string third = RadixText(0.25, 3);
    EXPECT_EQ(third.substr(0, 12), "0.0202020202");
    EXPECT_LT(third.size(), static_cast<size_t>(JS_RADIX_TEXT_SIZE));
}

TEST(JSNumberText, DigitValues) {
    struct Case {
        char character;
        int radix;
        int value;
    };
    const Case cases[] = {
        {'F', 16, 15}, {'f', 16, 15}, {'g', 16, -1}, {'z', 36, 35}, {'Z', 36, 35}, {'9', 10, 9},
        {'a', 10, -1}, {'0', 2, 0},   {'2', 2, -1},  {'/', 36, -1}, {':', 36, -1}, {'@', 36, -1},
        {'[', 36, -1}, {'1', 1, -1},  {' ', 10, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JS_DigitValue(c.character, c.radix), c.value) << c.character << " radix " << c.radix;
        EXPECT_EQ(JS_IsRadixDigit(c.character, c.radix), c.value != -1) << c.character;
    }
}

TEST(JSNumberText, WhiteSpaceClass) {
    struct Case {
        uint32_t codePoint;
        bool white;
    };
    const Case cases[] = {
        {0x20, true},    {0x09, true},    {0x0A, true},     {0x0B, true},    {0x0C, true},
        {0x0D, true},    {0xA0, true},    {0x2028, true},   {0x2029, true},  {0x3000, true},
        {0xFEFF, true},  {0x0903, true},  {0x1680, true},   {0x200B, true},  {0x061C, true},
        {0xE000, true},  {0xD800, true},  {0x85, false},    {0x1C, false},   {'a', false},
        {'0', false},    {0x4E00, false}, {0x08E2, false},  // assigned after 8.0
        {0x10FFFF, false}, {0x110000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(JS_IsWhiteSpace(c.codePoint), c.white) << std::hex << c.codePoint;
}

TEST(JSNumberText, UnicodeProperties) {
    struct Case {
        uint32_t codePoint;
        int category, upper, lower;
    };
    const Case cases[] = {
        {'A', UNICODE_LU, -1, 'a'},
        {'a', UNICODE_LL, 'A', -1},
        {0xDF, UNICODE_LL, -1, -1},       // sharp s has no single-character upper case
        {0x0130, UNICODE_LU, -1, 'i'},
        {0x10D0, UNICODE_LL, -1, -1},     // its capital was assigned after 8.0
        {0x0663, UNICODE_ND, -1, -1},
        {0x3400, UNICODE_LO, -1, -1},     // inside a range of the database
        {0x9FD5, UNICODE_LO, -1, -1},
        {0x9FD6, UNICODE_CN, -1, -1},     // past that range in 8.0
        {0x110000, UNICODE_CN, -1, -1},
    };
    for (const Case& c : cases) {
        const UnicodeProperty* p = Unicode_GetProperty(c.codePoint);
        EXPECT_EQ(p->category, c.category) << std::hex << c.codePoint;
        EXPECT_EQ(p->upper, c.upper) << std::hex << c.codePoint;
        EXPECT_EQ(p->lower, c.lower) << std::hex << c.codePoint;
    }
}

TEST(JSNumberText, DecodeUtf8) {
    struct Case {
        const char* text;
        int length;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"A", 1, 'A'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x80\xA8", 3, 0x2028},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xC0\x80", -1, 0xDCC0},          // overlong
        {"\xE0\x80\x80", -1, 0xDCE0},      // overlong
        {"\xED\xA0\x80", -1, 0xDCED},      // surrogate
        {"\xF4\x90\x80\x80", -1, 0xDCF4},  // past U+10FFFF
        {"\x80", -1, 0xDC80},
        {"\xE2\x80", -1, 0xDCE2},          // cut off by the terminator
        {"\xFF", -1, 0xDCFF},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 1234;
        EXPECT_EQ(JS_DecodeUtf8(c.text, &codePoint), c.length) << c.text;
        EXPECT_EQ(codePoint, c.codePoint) << c.text;
    }
}

}  // namespace
