#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Function/StringFunctions.h"
#include "engine/Files/Function/Utf8Text.h"
#include "engine/Files/Function/tests/BuiltinTestSupport.h"

namespace {

using builtintest::Builtins;
using valuetest::Val;

using StringBuiltins = Builtins;

struct CallCase {
    const char* name;
    std::vector<std::string> args;
    std::string expect;
};

TEST_F(StringBuiltins, PositionsAndLengthsCountCharacters) {
    const CallCase cases[] = {
        {"string_length", {"s:héllo"}, "n:5"},
        {"string_length", {"n:123"}, "n:3"},
        {"string_length", {"n:1.5"}, "n:4"},  // "1.50"
        {"string_byte_length", {"s:é"}, "n:2"},
        {"string_length", {"s:é"}, "n:1"},
        {"string_pos", {"s:c", "s:abc"}, "n:3"},
        {"string_pos", {"s:", "s:abc"}, "n:0"},
        {"string_pos", {"s:b", "s:"}, "n:0"},
        {"string_pos", {"s:lo", "s:héllo"}, "n:4"},
        {"string_pos", {"s:x", "s:abc"}, "n:0"},
        {"string_copy", {"s:héllo", "n:2", "n:3"}, "s:éll"},
        {"string_copy", {"s:abc", "n:0", "n:2"}, "s:ab"},
        {"string_copy", {"s:abc", "n:3", "n:10"}, "s:c"},
        {"string_copy", {"s:abc", "n:5", "n:1"}, "s:"},
        {"string_copy", {"s:abc", "n:2", "n:-1"}, "s:"},
        {"string_char_at", {"s:abc", "n:0"}, "s:a"},
        {"string_char_at", {"s:abc", "n:4"}, "s:"},
        {"string_char_at", {"s:aéb", "n:2"}, "s:é"},
        {"string_ord_at", {"s:abc", "n:4"}, "n:-1"},
        {"string_ord_at", {"s:aéb", "n:2"}, "n:233"},
        {"string_ord_at", {"s:", "n:1"}, "n:-1"},
        {"string_byte_at", {"s:é", "n:2"}, "n:169"},
        {"string_byte_at", {"s:abc", "n:10"}, "n:99"},
        {"string_byte_at", {"s:abc", "n:-3"}, "n:97"},
        {"string_byte_at", {"s:", "n:1"}, "n:0"},
        {"string_set_byte_at", {"s:abc", "n:1", "n:321"}, "s:Abc"},
        {"string_set_byte_at", {"s:abc", "n:2", "n:0"}, "s:a"},
        {"string_delete", {"s:abcdef", "n:2", "n:3"}, "s:aef"},
        {"string_delete", {"s:abc", "n:0", "n:1"}, "s:abc"},
        {"string_delete", {"s:abc", "n:2", "n:99"}, "s:a"},
        {"string_delete", {"s:abc", "n:4", "n:1"}, "s:abc"},
        {"string_delete", {"s:abc", "n:1", "n:0"}, "s:abc"},
        {"string_delete", {"s:héllo", "n:2", "n:2"}, "s:hlo"},
        {"string_insert", {"s:X", "s:abc", "n:1"}, "s:Xabc"},
        {"string_insert", {"s:X", "s:abc", "n:10"}, "s:abcX"},
        {"string_insert", {"s:X", "s:abc", "n:-5"}, "s:Xabc"},
        {"string_insert", {"s:X", "s:éa", "n:2"}, "s:éXa"},
        {"ord", {"s:é"}, "n:233"},
        {"ord", {"s:"}, "n:0"},
        {"chr", {"n:233"}, "s:é"},
        {"chr", {"n:65"}, "s:A"},
        {"chr", {"n:0"}, "s:"},
        {"chr", {"n:128512"}, "s:\xF0\x9F\x98\x80"},
        {"ansi_char", {"n:233"}, "s:\xE9"},
        {"ansi_char", {"n:321"}, "s:A"},
        {"ansi_char", {"n:0"}, "s:"},
    };
    for (const CallCase& c : cases) EXPECT_EQ(Call(c.name, c.args), c.expect) << c.name << " " << c.args[0];
    EXPECT_EQ(TakeErrors(), "");
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(StringBuiltins, SearchReplaceFilterAndFormat) {
    const CallCase cases[] = {
        {"string_count", {"s:aa", "s:aaaa"}, "n:3"},
        {"string_count", {"s:", "s:abc"}, "n:3"},
        {"string_count", {"s:é", "s:éé"}, "n:2"},
        {"string_count", {"s:abcd", "s:abc"}, "n:0"},
        {"string_count", {"s:b", "s:abcbb"}, "n:3"},
        {"string_replace", {"s:a-b-c", "s:-", "s:+"}, "s:a+b-c"},
        {"string_replace", {"s:abc", "s:", "s:x"}, "s:abc"},
        {"string_replace", {"s:abc", "s:z", "s:x"}, "s:abc"},
        {"string_replace", {"s:", "s:a", "s:x"}, "s:"},
        {"string_replace_all", {"s:aaa", "s:a", "s:aa"}, "s:aaaaaa"},
        {"string_replace_all", {"s:abc", "s:", "s:x"}, "s:abc"},
        {"string_replace_all", {"s:héhé", "s:é", "s:e"}, "s:hehe"},
        {"string_replace_all", {"s:a-b-c", "s:-", "s:"}, "s:abc"},
        {"string_repeat", {"s:ab", "n:3"}, "s:ababab"},
        {"string_repeat", {"s:ab", "n:0"}, "s:"},
        {"string_repeat", {"s:ab", "n:-2"}, "s:"},
        {"string_repeat", {"n:7", "n:2"}, "s:77"},
        {"string_letters", {"s:a1-b2é"}, "s:ab"},
        {"string_digits", {"s:a1-b2"}, "s:12"},
        {"string_lettersdigits", {"s:a1-b2"}, "s:a1b2"},
        {"string_lower", {"s:ABC def 1"}, "s:abc def 1"},
        {"string_upper", {"s:ABC def 1"}, "s:ABC DEF 1"},
        {"string_format", {"n:3.14159", "n:5", "n:2"}, "s:    3.14"},
        {"string_format", {"n:7", "n:3", "n:0"}, "s:  7"},
        {"string_format", {"n:-7.5", "n:0", "n:1"}, "s:-7.5"},
        {"string_format", {"n:123456", "n:2", "n:0"}, "s:123456"},
        {"string_format", {"s:abc", "n:10", "n:2"}, "s:abc"},
        {"string_format", {"n:1", "n:-4", "n:-1"}, "s:1"},
        {"string_hash_to_newline", {"s:a#b"}, "s:a\r\nb"},
        {"string_hash_to_newline", {"s:a\\#b#"}, "s:a\\#b\r\n"},
        {"string_hash_to_newline", {"s:\\\\#"}, "s:\\\\#"},
        {"string_hash_to_newline", {"n:2"}, "s:2"},
        {"string_hash_to_newline", {"a"}, "s:{ { 5 },  }"},
    };
    for (const CallCase& c : cases) EXPECT_EQ(Call(c.name, c.args), c.expect) << c.name << " " << c.args[0];
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(StringBuiltins, CaseMappingFollowsTheUsersCharacterRules) {
    // The non-ASCII mappings hold wherever the user's locale knows them (any UTF-8 locale).
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    const bool unicode = user && towupper_l(0xE9, user) == 0xC9;
    if (user) freelocale(user);
    if (!unicode) GTEST_SKIP() << "the user's locale maps ASCII only";
    EXPECT_EQ(Call("string_upper", {"s:héllo"}), "s:HÉLLO");
    EXPECT_EQ(Call("string_lower", {"s:ÀÉ"}), "s:àé");
    // Capital I with dot maps to a one-byte letter: the text gets shorter.
    EXPECT_EQ(Call("string_lower", {"s:\xC4\xB0"}), "s:i");
    // Characters beyond 16 bits keep their full mapping.
    EXPECT_EQ(Call("string_lower", {"s:\xF0\x90\x90\x80"}), "s:\xF0\x90\x90\xA8");
}

TEST_F(StringBuiltins, SetByteOutsideTheTextReportsAndReturnsTheCopy) {
    for (const char* position : {"n:0", "n:4", "n:-1"}) {
        EXPECT_EQ(Call("string_set_byte_at", {"s:abc", position, "n:65"}), "s:abc") << position;
        EXPECT_NE(TakeReport().find("string_set_byte_at : index beyond end of string"), std::string::npos);
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(StringBuiltins, WrongArgumentKindsNameTheBuiltinAndArgument) {
    const CallCase cases[] = {
        {"string_pos", {"s:a", "a"}, "string_pos argument 2 incorrect type (array) expecting a String (ZQGS)"},
        {"string_insert", {"s:a", "s:b", "u"},
         "string_insert argument 3 incorrect type (undefined) expecting a Number (ZQGI32)"},
        {"ord", {"u"}, "ord argument 1 incorrect type (undefined) expecting a String (ZQGS)"},
        {"string_format", {"a", "n:1", "n:1"},
         "string_format argument 1 incorrect type (array) expecting a Number (ZQGR)"},
        {"chr", {"s:x"}, "chr argument 1 incorrect type (string) expecting a Number (ZQGI32)"},
        {"string_repeat", {"s:a", "a"}, "string_repeat argument 2 incorrect type (array) expecting a Number (ZQGI32)"},
    };
    for (const CallCase& c : cases) {
        Call(c.name, c.args);
        EXPECT_EQ(TakeErrors(), " !" + c.expect) << c.name;
    }
}

TEST_F(StringBuiltins, DirectEntries) {
    EXPECT_EQ(F_StringByteAt_Direct("é", 2), 169);
    EXPECT_EQ(F_StringByteAt_Direct("", 1), 0);
    EXPECT_EQ(F_StringByteAt_Direct(nullptr, 1), 0);
    EXPECT_EQ(F_Ord_Direct("\xF0\x9F\x98\x80"), 0x1F600);
    EXPECT_EQ(F_Ord_Direct(nullptr), 0);
}

// ---- UTF-8 routines ------------------------------------------------------------------------------

std::string Take(char* text) {
    std::string s = text ? text : "(null)";
    Code_Free(text);
    return s;
}

TEST(Utf8Text, DecodingStopsAtTheTerminatorInsideACutCharacter) {
    const struct {
        const char* text;
        int32_t length;
        uint32_t first;
    } cases[] = {
        {"", 0, 0},
        {"a", 1, 'a'},
        {"é", 1, 0xE9},
        {"\xE2\x82\xAC", 1, 0x20AC},
        {"\xF0\x9F\x98\x80x", 2, 0x1F600},
        {"\xF0\x9F", 1, 0x1F},   // announces four bytes, has two
        {"\xE2", 1, 0x02},
        {"a\xC3", 2, 'a'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UTF8_Length(c.text), c.length) << c.text;
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_DecodeChar(&cursor), c.first) << c.text;
        EXPECT_LE(cursor, c.text + std::strlen(c.text));
        EXPECT_LE(UTF8_Skip(c.text, 99), c.text + std::strlen(c.text));
    }
    EXPECT_EQ(UTF8_Length(nullptr), 0);
}

TEST(Utf8Text, EncodingTakesOneToFourBytes) {
    for (const uint32_t cp : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        char text[8] = {};
        char* cursor = text;
        UTF8_EncodeChar(&cursor, cp);
        EXPECT_EQ(cursor - text, UTF8_EncodedSize(cp)) << cp;
        const char* read = text;
        EXPECT_EQ(UTF8_DecodeChar(&read), cp);
    }
}

TEST(Utf8Text, ComparisonAndSearch) {
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 2), 0);
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(UTF8_CompareN("ab", "abc", 3), -'c');  // a text that ends early differs
    EXPECT_EQ(UTF8_CompareN("é", "e", 1), 0xE9 - 'e');
    EXPECT_EQ(UTF8_CompareNoCase("HeLLo", "hello"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("abc", "ab"), 'c');
    EXPECT_EQ(UTF8_CompareNoCase("ab", "abc"), -'c');
    EXPECT_EQ(UTF8_IndexOf("é", "aéé"), 1);
    EXPECT_EQ(UTF8_IndexOf("", "abc"), -1);
    EXPECT_EQ(UTF8_IndexOf(nullptr, "abc"), -1);
    // Continuation bytes are not validated: a malformed "é" still matches the real one.
    EXPECT_EQ(UTF8_IndexOf("é", "a\xC3\x29"), 1);
    // A needle cut short matches the character it decodes to, not a longer one.
    EXPECT_EQ(UTF8_IndexOf("\xC3", "é"), -1);
    const char* text = "a/b\\c/d";
    EXPECT_EQ(UTF8_FindLastOfEither(text, '/', '\\'), text + 5);
    EXPECT_EQ(UTF8_FindLastOfEither("abc", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_Find("", "a"), nullptr);
    EXPECT_STREQ(UTF8_Find("abcbc", "bc"), "bcbc");
    EXPECT_STREQ(UTF8_Find("abcbc", "cb"), "cbc");
}

TEST(Utf8Text, EditingRoutines) {
    char text[] = "héllo";
    UTF8_DeleteRange(text, 2, 2);
    EXPECT_STREQ(text, "hlo");
    UTF8_DeleteRange(text, 0, 1);
    UTF8_DeleteRange(text, 4, 1);
    EXPECT_STREQ(text, "hlo");

    char* holder = nullptr;
    UTF8_Substring(&holder, "héllo", 1, 3);
    EXPECT_STREQ(holder, "éll");
    UTF8_Substring(&holder, "abc", 5, 1);
    EXPECT_STREQ(holder, "");
    String_AppendText(&holder, "x");
    String_AppendText(&holder, "é");
    EXPECT_EQ(Take(holder), "xé");

    char* none = nullptr;
    String_AppendText(&none, nullptr);
    EXPECT_EQ(Take(none), "");

    const uint16_t wide[] = {'a', 0x1E9, 'c', 0};
    EXPECT_EQ(Take(Text_WideToNarrow(wide)), "a\xE9"
                                             "c");
    Val number("n:2.5");
    EXPECT_EQ(Take(ScriptValue_DupText(&number)), "2.50");
}

}  // namespace
