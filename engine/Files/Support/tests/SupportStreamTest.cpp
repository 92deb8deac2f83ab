#include <gtest/gtest.h>
#include <zlib.h>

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

// "abc" as zlib's default compression writes it.
const char kAbcZlib[] = "789C4B4C4A0600024D0127";

std::string Bytes(const SupportStream& s) {
    return s.GetData() ? std::string(reinterpret_cast<const char*>(s.GetData()), static_cast<size_t>(s.GetSize())) : "";
}

TEST(SupportStreamTest, CompressedRecordsAreALengthAndAZlibStream) {
    SupportStream s;
    s.FromHex((std::string("0B000000") + kAbcZlib + "FFEE").c_str());
    SupportStream* out = SupportStream_ZDecompress(&s);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out), "abc");
    EXPECT_EQ(out->GetPosition(), 0);
    EXPECT_EQ(s.GetPosition(), 15);  // right after the record, the trailing bytes left
    delete out;

    // Length 0: the whole source, from its start.
    SupportStream bare;
    bare.FromHex(kAbcZlib);
    bare.SetPosition(bare.GetSize());
    out = SupportStream_ZDecompress(&bare);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out), "abc");
    EXPECT_EQ(bare.GetPosition(), bare.GetSize());
    delete out;
}

TEST(SupportStreamTest, DamagedRecordsGiveNoStream) {
    const std::string abc = kAbcZlib;
    const std::string cases[] = {
        "0C000000" + abc,                       // longer than the bytes present
        "FFFFFFFF" + abc,                       // far longer: nothing is allocated for it
        "0A000000" + abc.substr(0, 20),         // cut short
        "0B000000" + abc.substr(0, 20) + "28",  // a wrong checksum
        "04000000DEADBEEF",                     // no zlib stream at all
    };
    for (const std::string& hex : cases) {
        SupportStream s;
        s.FromHex(hex.c_str());
        EXPECT_EQ(SupportStream_ZDecompress(&s), nullptr) << hex;
    }
}

TEST(SupportStreamTest, InflationIsCappedAndEndsWithItsBytes) {
    const std::string zeros(100000, '\0');
    uLongf length = compressBound(zeros.size());
    std::string packed(length, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(zeros.data()),
                       zeros.size()), Z_OK);
    for (int64_t cap : {int64_t{100000}, int64_t{99999}}) {
        SupportStream source;
        source.Write(packed.data(), static_cast<int64_t>(length));
        source.SetPosition(0);
        SupportStream out;
        EXPECT_EQ(SupportStream_Inflate(&source, &out, cap), cap == 100000 ? 0 : -1);
    }
    // A record of many chunks decompresses to exactly its bytes.
    SupportStream record;
    record.WriteInteger(static_cast<int32_t>(length));
    record.Write(packed.data(), static_cast<int64_t>(length));
    record.SetPosition(0);
    SupportStream* out = SupportStream_ZDecompress(&record);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out), zeros);
    delete out;
}

TEST(SupportStreamTest, SeeksAndCopiesStayInsideTheData) {
    SupportStream s;
    s.FromHex("0102030405");
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t position;
    } seeks[] = {{2, 0, 2}, {1, 1, 3}, {-1, 2, 4}, {7, 0x10000, 7}, {9, 3, 7}};
    for (const Case& c : seeks) EXPECT_EQ(s.Seek(c.offset, c.origin), c.position) << c.origin;

    s.SetPosition(1);
    SupportStream view;
    EXPECT_EQ(view.CopyFrom(&s, 100, true), 4);  // a borrowed view ends with the source
    EXPECT_EQ(Take(view.ToHex()), "(null)");
    view.SetPosition(4);
    EXPECT_EQ(Take(view.ToHex()), "02030405");
    SupportStream copy;
    s.SetPosition(3);
    EXPECT_EQ(copy.CopyFrom(&s, 1, false), 1);
    EXPECT_EQ(copy.CopyFrom(&s, 0, false), 5);  // the whole source
    EXPECT_EQ(s.GetPosition(), 5);
    EXPECT_EQ(Take(copy.ToHex()), "040102030405");

    // A position outside the data reads nothing and writes nothing there.
    s.SetPosition(-8);
    EXPECT_EQ(s.ReadInteger(), 0);
    EXPECT_EQ(s.Write("x", 1), 0);
    s.SetPosition(9);
    EXPECT_EQ(Take(s.ToHex()), "0102030405");
    EXPECT_EQ(s.Write("\xAA", 1), 1);  // the gap reads as zeros
    EXPECT_EQ(Take(s.ToHex()), "010203040500000000AA");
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
