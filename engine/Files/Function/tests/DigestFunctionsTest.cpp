#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Function/DigestFunctions.h"

namespace {

using valuetest::Val;
using valuetest::Var;

std::string Call(BuiltinFunction function, const std::string& argument) {
    Val arg(argument);
    Var result;
    function(&result.v, nullptr, nullptr, 1, &arg.v);
    return valuetest::Show(&result.v);
}

// A call with one argument (value notation) and the text it must give.
struct CallCase {
    BuiltinFunction function;
    std::string argument;
    std::string text;
};

void ExpectTexts(std::initializer_list<CallCase> cases) {
    for (const CallCase& c : cases) EXPECT_EQ(Call(c.function, c.argument), "s:" + c.text) << c.argument;
}

const std::string kLong = "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890";

TEST(DigestFunctions, TextDigestsMatchTheStandardTestSuites) {
    ExpectTexts({
        {F_Md5StringUtf8, "s:", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_Md5StringUtf8, "s:abc", "900150983cd24fb0d6963f7d28e17f72"},
        {F_Md5StringUtf8, "s:message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {F_Md5StringUtf8, "s:" + kLong.substr(0, 80), "57edf4a22be3c955ac49da2e2107b67a"},
        {F_Md5StringUtf8, "n:1", "c4ca4238a0b923820dcc509a6f75849b"},  // a number hashes as its text
        {F_Sha1StringUtf8, "s:", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {F_Sha1StringUtf8, "s:abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {F_Sha1StringUtf8, "s:abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // Two bytes per unit: "abc" hashes as 61 00 62 00 63 00.
        {F_Md5StringUnicode, "s:", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_Md5StringUnicode, "s:abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {F_Sha1StringUnicode, "s:abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        // é is one unit (E9 00); U+1F600 is two, its low bits then its high ones (00 F6 01 00).
        {F_Md5StringUnicode, "s:\xC3\xA9", "ed71e8ffd3d8c47c1a2e22c53cd384aa"},
        {F_Md5StringUnicode, "s:\xF0\x9F\x98\x80", "3a027bf5e5541e10f98dc576cc42b991"},
        {F_Sha1StringUnicode, "s:\xF0\x9F\x98\x80", "c7caa935d2910f33488d8a17bd12be06d29cee1c"},
    });
}

TEST(DigestFunctions, WideUnitsSplitCodePointsAboveTheBasicPlane) {
    struct Case {
        const char* text;
        std::vector<uint16_t> units;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {0x61, 0x62}},
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        {"\xF0\x9F\x98\x80x", {0xF600, 0x0001, 0x78}},  // not a surrogate pair
    };
    for (const Case& c : cases) {
        const size_t count = UTF8_ToWideUnits(c.text, nullptr);
        ASSERT_EQ(count, c.units.size()) << c.text;
        std::vector<uint16_t> out(count + 1, 0xFFFF);
        EXPECT_EQ(UTF8_ToWideUnits(c.text, out.data()), count);
        EXPECT_EQ(out.back(), 0) << c.text;
        out.pop_back();
        EXPECT_EQ(out, c.units) << c.text;
    }
    EXPECT_EQ(UTF8_ToWideUnits(nullptr, nullptr), 0u);
}

TEST(DigestFunctions, Base64EncodesTextAndDecodesUpToTheFirstZero) {
    ExpectTexts({
        {F_Base64Encode, "s:", ""},
        {F_Base64Encode, "s:f", "Zg=="},
        {F_Base64Encode, "s:fo", "Zm8="},
        {F_Base64Encode, "s:foo", "Zm9v"},
        {F_Base64Encode, "s:foobar", "Zm9vYmFy"},
        {F_Base64Encode, "s:\xC3\xA9", "w6k="},
        {F_Base64Encode, "n:12", "MTI="},
        {F_Base64Decode, "s:Zm9vYmFy", "foobar"},
        {F_Base64Decode, "s:Zm8", "fo"},           // padding may be left out
        {F_Base64Decode, "s:Zm8=Zm9v", "fo"},      // '=' ends the text
        {F_Base64Decode, "s:YQBi", "a"},           // bytes 61 00 62: the text ends at the zero
        {F_Base64Decode, "s:", ""},
        {F_Base64Decode, "s:!!!!", ""},
        {F_Base64Decode, "s:Zg", "f"},
    });
    // Round trip of a long text.
    const std::string encoded = Call(F_Base64Encode, "s:" + kLong);
    EXPECT_EQ(Call(F_Base64Decode, encoded), "s:" + kLong);
}

using DigestFiles = SandboxTest;

TEST_F(DigestFiles, FilesHashTheSaveAreaCopyFirstAndMissingOnesGiveNothing) {
    const std::string big(5000, 'a');  // more than two read pieces
    Put(s_bundle + "both.txt", "bundle");
    Put(s_save + "both.txt", "abc");
    Put(s_bundle + "bundle.txt", "abc");
    Put(s_save + "big.bin", big);
    Put(s_bundle + "empty.bin", "");
    ExpectTexts({
        {F_Md5File, "s:both.txt", "900150983cd24fb0d6963f7d28e17f72"},
        {F_Md5File, "s:bundle.txt", "900150983cd24fb0d6963f7d28e17f72"},
        {F_Md5File, "s:empty.bin", "d41d8cd98f00b204e9800998ecf8427e"},
        {F_Sha1File, "s:both.txt", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {F_Sha1File, "s:bundle.txt", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {F_Md5File, "s:missing.txt", ""},
        {F_Sha1File, "s:missing.txt", ""},
        {F_Md5File, "s:../escape.txt", ""},
    });
    EXPECT_EQ(Call(F_Md5File, "s:big.bin"), Call(F_Md5StringUtf8, "s:" + big));
    EXPECT_EQ(Call(F_Sha1File, "s:big.bin"), Call(F_Sha1StringUtf8, "s:" + big));
}

}  // namespace
