#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/Files/Support/Sha1.h"
#include "engine/Files/Support/SupportStream.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::string Take(char* text) {
    std::string s = text ? text : "(null)";
    MemoryManager_Free(text);
    return s;
}

TEST(SupportStreamTest, IntegersGrowTheStreamByDoubling) {
    SupportStream s;
    s.WriteInteger(1);
    EXPECT_EQ(s.GetSize(), 4);
    s.WriteInteger(2);
    EXPECT_EQ(s.GetSize(), 8);
    s.WriteInteger(3);
    EXPECT_EQ(s.GetSize(), 16);
    EXPECT_EQ(Take(s.ToHex()), "010000000200000003000000");
}

TEST(SupportStreamTest, HexTextGoesBothWays) {
    SupportStream s;
    EXPECT_EQ(s.ToHex(), nullptr);  // nothing before the position
    s.FromHex("01000000");
    EXPECT_EQ(s.ReadInteger(), 1);
    struct Case {
        const char* text;
        const char* bytes;
    } cases[] = {{"0aFfz0", "0AFF"}, {"abc", "AB"}, {"g0", ""}, {"2e01000000000000", "2E01000000000000"}};
    for (const Case& c : cases) {
        SupportStream t;
        t.FromHex(c.text);
        t.SetPosition(t.GetSize());
        EXPECT_EQ(Take(t.ToHex()), c.bytes[0] ? c.bytes : "(null)") << c.text;
    }
}

TEST(SupportStreamTest, ReadsStopAtTheEnd) {
    SupportStream s;
    s.FromHex("0300000061626300000000AABB");
    EXPECT_EQ(Take(s.ReadString()), "abc");
    EXPECT_EQ(s.ReadString(), nullptr);  // length 0
    EXPECT_EQ(s.ReadInteger(), 0);       // two bytes left
    EXPECT_EQ(s.GetPosition(), 11);
    EXPECT_EQ(s.ReadDouble(), 0.0);
    SupportStream t;
    t.FromHex("FFFFFF7F6162");  // a length far past the end reads what is there
    EXPECT_EQ(Take(t.ReadString()), "ab");
    SupportStream u;
    u.WriteDouble(1.0);
    u.WriteInt64(-2);
    u.WriteString("hi");
    u.WriteString(nullptr);
    EXPECT_EQ(Take(u.ToHex()), "000000000000F03FFEFFFFFFFFFFFFFF020000006869" "00000000");
    u.SetPosition(0);
    EXPECT_EQ(u.ReadDouble(), 1.0);
    EXPECT_EQ(u.ReadInt64(), -2);
}

std::string Sha1Text(const std::string& message) {
    Sha1Context c;
    SHA1_Init(&c);
    SHA1_Update(&c, message.data(), message.size());
    EXPECT_TRUE(SHA1_Final(&c));
    char text[41];
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(c.state[i]));
    return text;
}

TEST(Sha1Test, GivesTheStandardDigests) {
    EXPECT_EQ(Sha1Text(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Text("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Text(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    Sha1Context c;
    SHA1_Init(&c);
    SHA1_Final(&c);
    SHA1_Update(&c, "x", 1);  // after the end: the context is spoilt
    EXPECT_FALSE(SHA1_Final(&c));
}

}  // namespace
