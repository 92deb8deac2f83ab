#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Runner/ChunkReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 64-byte image: the chunk "TEST" frames bytes 8..39 (payload 16..39); the rest is the file
// around it. Words are put where each case needs them.
struct Image {
    Bytes bytes = Bytes(64, 0);
    Image() {
        std::memcpy(bytes.data() + 8, "TEST", 4);
        Put(12, 24);
    }
    void Put(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Text(size_t at, const char* text) { std::memcpy(bytes.data() + at, text, std::strlen(text) + 1); }
};

constexpr uint32_t kTag = 'T' | 'E' << 8 | 'S' << 16 | static_cast<uint32_t>('T') << 24;

std::string Damage(const char* why) {
    return std::string("Failed to load the game data: the TEST chunk is damaged (") + why + ")\n";
}

TEST(ChunkReader, FieldsAreLittleEndianAndPatchedInPlace) {
    Image image;
    image.Put(16, 0x04030201);
    image.Put(20, 0xBF800000);  // -1.0f
    image.Put(24, 0xFFFFFFFE);
    CChunkReader r(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    const CChunkRecord p = r.Payload();
    EXPECT_EQ(p.Offset(), 16u);
    EXPECT_EQ(p.Size(), 24u);
    EXPECT_EQ(p.U8(1), 2);
    EXPECT_EQ(p.I16(2), 0x0403);
    EXPECT_EQ(p.U32(0), 0x04030201u);
    EXPECT_EQ(p.F32(4), -1.0f);
    EXPECT_EQ(p.I32(8), -2);
    EXPECT_EQ(p.U64(0), 0xBF80000004030201ull);
    EXPECT_TRUE(p.Bool(0));
    p.PutU32(8, 7);
    p.PutI16(12, -3);
    EXPECT_EQ(p.U32(8), 7u);
    EXPECT_EQ(p.I16(12), -3);
    EXPECT_EQ(image.bytes[24], 7);
    EXPECT_TRUE(r.Ok());
    EXPECT_STREQ(r.TagText(), "TEST");
}

// Each case damages the chunk with the text it names, or (CHUNK_OPTIONAL) reads as absent.
TEST(ChunkReader, EveryOffsetAndCountIsCheckedAgainstTheFile) {
    struct Case {
        const char* what;
        void (*setUp)(Image&);
        bool (*read)(CChunkReader&);  // true when what was read is present
        const char* damage;           // null: absent without damage
    };
    const Case cases[] = {
        {"record past the end", [](Image&) {},
         [](CChunkReader& r) { return static_cast<bool>(r.Record(60, 8, "record")); }, "record"},
        {"optional record past the end", [](Image&) {},
         [](CChunkReader& r) { return static_cast<bool>(r.Record(60, 8, CHUNK_OPTIONAL)); }, nullptr},
        {"record offset and size overflowing", [](Image&) {},
         [](CChunkReader& r) { return static_cast<bool>(r.Record(8, UINT64_MAX, "record")); }, "record"},
        {"text without its terminator", [](Image& i) { std::memset(i.bytes.data() + 56, 'a', 8); },
         [](CChunkReader& r) { return r.Text(56, "text") != nullptr; }, "text"},
        {"text past the end", [](Image&) {}, [](CChunkReader& r) { return r.Text(64, "text") != nullptr; }, "text"},
        {"list count past the file", [](Image& i) { i.Put(48, 4); },
         [](CChunkReader& r) { return r.List(48, 4, "list").Count() > 0; }, "list"},
        {"list count word past the file", [](Image&) {},
         [](CChunkReader& r) { return r.List(62, 4, "list").Count() > 0; }, "list"},
        {"payload list that fits the file but not the chunk", [](Image& i) { i.Put(16, 6); },
         [](CChunkReader& r) { return r.PayloadList().Count() > 0; }, "count larger than the chunk"},
        {"payload list of pairs", [](Image& i) { i.Put(20, 3); },
         [](CChunkReader& r) { return r.PayloadList(4, 8).Count() > 0; }, "count larger than the chunk"},
        {"part before the file", [](Image&) {},
         [](CChunkReader& r) { return static_cast<bool>(r.Payload().Part(-17, 4, "part")); }, "part"},
        {"part running past the file", [](Image&) {},
         [](CChunkReader& r) { return static_cast<bool>(r.Payload().Part(40, 12, "part")); }, "part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        c.setUp(image);
        CChunkReader r(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
        const bool present = c.read(r);
        EXPECT_FALSE(present);
        if (c.damage) {
            EXPECT_FALSE(r.Ok());
            EXPECT_EQ(r.FailureMessage(), Damage(c.damage));
        } else {
            EXPECT_TRUE(r.Ok());
        }
    }
}

TEST(ChunkReader, OffsetZeroIsNoneExceptAsAPosition) {
    Image image;
    image.Put(16, 0);
    CChunkReader r(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    const CChunkRecord p = r.Payload();
    EXPECT_FALSE(p.Record(0, 4, "record"));
    EXPECT_EQ(p.Text(0, "text"), nullptr);
    EXPECT_EQ(p.List(0, 4, "list").Count(), 0u);
    EXPECT_EQ(p.List(0, 4, "list").Data(), nullptr);
    EXPECT_TRUE(r.At(0, 8, "at"));  // a distance walk may land anywhere, the file's start too
    EXPECT_TRUE(r.Ok());
}

TEST(ChunkReader, ListsLeadToTheirRecordsAndTexts) {
    Image image;
    image.Put(16, 2);   // the payload's list: two offsets
    image.Put(20, 44);
    image.Put(24, 0);   // an empty slot
    image.Put(44, 52);  // the record at 44 names the text at 52
    image.Text(52, "hero");
    CChunkReader r(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    const CChunkList list = r.PayloadList();
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Word(0), 44u);
    EXPECT_EQ(list.Word(2), 0u);  // outside the list
    const CChunkRecord first = list.Record(0, 8, "record");
    ASSERT_TRUE(first);
    EXPECT_STREQ(first.Text(0, "name"), "hero");
    EXPECT_FALSE(list.Record(1, 8, "record"));
    EXPECT_EQ(list.Data(), image.bytes.data() + 20);
    EXPECT_TRUE(r.Ok());
}

TEST(ChunkReader, TheFirstDamageIsKeptAndEverythingAfterReadsAsAbsent) {
    Image image;
    image.Put(16, 1);
    image.Put(20, 44);
    image.Text(52, "hero");
    CChunkReader r(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    const CChunkRecord before = r.Record(44, 8, "record");
    EXPECT_FALSE(r.Record(100, 4, "first"));
    EXPECT_FALSE(r.Damaged("second"));
    EXPECT_FALSE(r.FailLoad("third"));
    EXPECT_EQ(r.FailureMessage(), Damage("first"));
    EXPECT_FALSE(r.Payload());
    EXPECT_EQ(r.PayloadList().Count(), 0u);
    EXPECT_EQ(r.Text(52, "text"), nullptr);
    EXPECT_FALSE(r.At(44, 4, "at"));
    // A record made before the damage still reads what it checked.
    EXPECT_EQ(before.U32(0), 0u);
}

TEST(ChunkReader, ShortPayloadsAndLoadErrors) {
    Image image;
    CChunkReader shortChunk(image.bytes.data(), image.bytes.size(), kTag, 16, 3);
    EXPECT_EQ(shortChunk.PayloadList().Count(), 0u);
    EXPECT_EQ(shortChunk.FailureMessage(), Damage("no count"));

    CChunkReader outside(image.bytes.data(), image.bytes.size(), kTag, 60, 8);
    EXPECT_FALSE(outside.Ok());

    // Only a reader written past its own layout reads outside a span it checked.
    CChunkReader overrun(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    EXPECT_EQ(overrun.Payload().Part(0, 4, "part").U32(2), 0u);
    EXPECT_EQ(overrun.FailureMessage(), Damage("a field lies outside its record"));

    CChunkReader named(image.bytes.data(), image.bytes.size(), kTag, 16, 24);
    EXPECT_FALSE(named.FailLoad("Error on load\nUnable to find variable hp\n"));
    EXPECT_STREQ(named.FailureMessage(), "Error on load\nUnable to find variable hp\n");
}

}  // namespace
