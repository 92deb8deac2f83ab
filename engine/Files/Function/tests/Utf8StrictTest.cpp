#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Function/Utf8Text.h"

namespace {

// Every character of the bytes as the strict decoder takes them: "U+XXXX" for a good one, the
// error for a bad one, each with the bytes it took.
std::vector<std::string> Steps(const std::string& bytes) {
    std::vector<std::string> steps;
    for (size_t at = 0; at < bytes.size();) {
        const Utf8Decoded d = UTF8_DecodeStrict(bytes.data() + at, bytes.size() - at);
        char text[64];
        if (d.error == Utf8Error::None) {
            std::snprintf(text, sizeof text, "U+%04X/%u", d.codePoint, d.length);
        } else {
            EXPECT_EQ(d.codePoint, 0xFFFDu);
            std::snprintf(text, sizeof text, "%s/%u", UTF8_ErrorText(d.error), d.length);
        }
        steps.push_back(text);
        EXPECT_GE(d.length, 1u);
        at += d.length;
    }
    return steps;
}

const char* const kStray = "continuation byte without a lead byte";
const char* const kInvalid = "byte that never occurs in UTF-8";
const char* const kOverlong = "overlong form";
const char* const kSurrogate = "surrogate code point";
const char* const kAbove = "code point above U+10FFFF";
const char* const kTruncated = "truncated sequence";

std::string Step(const char* error, unsigned length) { return std::string(error) + "/" + std::to_string(length); }

TEST(Utf8StrictTest, DecodesGoodTextAndNamesEveryFault) {
    struct Case {
        std::string bytes;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        // Good: the first and last of each length, NUL, the edges around the surrogates.
        {std::string("A\0", 2), {"U+0041/1", "U+0000/1"}},
        {"\x7F\xC2\x80\xDF\xBF", {"U+007F/1", "U+0080/2", "U+07FF/2"}},
        {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", {"U+0800/3", "U+D7FF/3", "U+E000/3", "U+FFFF/3"}},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {"U+10000/4", "U+10FFFF/4"}},
        // Overlong forms: a slash in two, three and four bytes.
        {"\xC0\xAF", {Step(kOverlong, 1), Step(kStray, 1)}},
        {"\xC1\xBF", {Step(kOverlong, 1), Step(kStray, 1)}},
        {"\xE0\x80\xAF", {Step(kOverlong, 1), Step(kStray, 1), Step(kStray, 1)}},
        {"\xF0\x8F\xBF\xBF", {Step(kOverlong, 1), Step(kStray, 1), Step(kStray, 1), Step(kStray, 1)}},
        // Surrogates, high and low.
        {"\xED\xA0\x80", {Step(kSurrogate, 1), Step(kStray, 1), Step(kStray, 1)}},
        {"\xED\xBF\xBFz", {Step(kSurrogate, 1), Step(kStray, 1), Step(kStray, 1), "U+007A/1"}},
        // Above U+10FFFF.
        {"\xF4\x90\x80\x80", {Step(kAbove, 1), Step(kStray, 1), Step(kStray, 1), Step(kStray, 1)}},
        {"\xF5\x80", {Step(kAbove, 1), Step(kStray, 1)}},
        {"\xF8\xFE\xFF", {Step(kInvalid, 1), Step(kInvalid, 1), Step(kInvalid, 1)}},
        // Stray continuation bytes.
        {"\x80", {Step(kStray, 1)}},
        {"a\xBF" "b", {"U+0061/1", Step(kStray, 1), "U+0062/1"}},
        // Truncated: by the end, or by a byte that is no continuation (which starts anew).
        {"\xC3", {Step(kTruncated, 1)}},
        {"\xE2\x82", {Step(kTruncated, 2)}},
        {"\xF0\x9F\x98", {Step(kTruncated, 3)}},
        {"\xE2\x82" "A", {Step(kTruncated, 2), "U+0041/1"}},
        {"\xF0\x9F\xC3\xA9", {Step(kTruncated, 2), "U+00E9/2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Steps(c.bytes), c.steps) << testing::PrintToString(c.bytes);
}

TEST(Utf8StrictTest, ValidateReportsTheFirstFaultAndWhereItStarts) {
    struct Case {
        std::string bytes;
        bool good;
        size_t offset;
        Utf8Error error;
    };
    const Case cases[] = {
        {"", true, 0, Utf8Error::None},
        {"plain \xE2\x82\xAC text", true, 0, Utf8Error::None},
        {"ab\xE2\x82\xAC\xED\xA0\x80\x80", false, 5, Utf8Error::Surrogate},
        {"\xE2\x82\xAC\xE2\x82", false, 3, Utf8Error::Truncated},
        {"ok\xC0\x80", false, 2, Utf8Error::Overlong},
    };
    for (const Case& c : cases) {
        size_t offset = 99;
        Utf8Error error = Utf8Error::StrayContinuation;
        EXPECT_EQ(UTF8_Validate(c.bytes.data(), c.bytes.size(), &offset, &error), c.good) << c.bytes;
        EXPECT_EQ(error, c.error) << c.bytes;
        if (!c.good) {
            EXPECT_EQ(offset, c.offset) << c.bytes;
        }
    }
}

}  // namespace
