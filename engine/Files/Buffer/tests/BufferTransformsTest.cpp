// Files, digests, Base64, zlib and surfaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/BufferFiles.h"
#include "engine/Files/Buffer/BufferSurfaces.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const IBuffer& b) { return Bytes(b.data, b.data + b.size); }

void Fill(IBuffer* b, const std::string& text) {
    b->WriteBytes(text.data(), 1, static_cast<int32_t>(text.size()));
}

std::string TextOf(const ScriptValue& v) { return v.Kind() == VALUE_STRING ? ScriptValue_GetText(&v) : "(not a string)"; }

TEST(BufferDigests, StandardDigestsOfTheRange) {
    struct Case {
        const char* message;
        int32_t offset;
        int32_t count;
        const char* md5;
        const char* sha1;
    };
    const Case cases[] = {
        {"abc", 0, -1, "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"xxabcxx", 2, 3, "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", -5, -1, "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abc", 1, 0, "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 0, 1000, "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(0, BUFFER_GROW, 1);
        Fill(&b, c.message);
        ScriptValue md5, sha1;
        ScriptValue_SetReal(&md5, 0);
        ScriptValue_SetReal(&sha1, 0);
        b.MD5(&md5, c.offset, c.count);
        b.SHA1(&sha1, c.offset, c.count);
        EXPECT_EQ(TextOf(md5), c.md5) << c.message;
        EXPECT_EQ(TextOf(sha1), c.sha1) << c.message;
        ScriptValue_Free(&md5);
        ScriptValue_Free(&sha1);
    }
}

TEST(BufferDigests, WrapRangesContinueAtTheStartAndEmptyBuffers) {
    Buffer_Standard wrap(5, BUFFER_WRAP, 1);
    Fill(&wrap, "cxxab");
    ScriptValue md5;
    ScriptValue_SetReal(&md5, 0);
    wrap.MD5(&md5, 3, 3);  // a b | c
    EXPECT_EQ(TextOf(md5), "900150983cd24fb0d6963f7d28e17f72");
    ScriptValue_Free(&md5);
    // MD5 of an empty buffer gives nothing; SHA-1 gives the digest of no bytes.
    Buffer_Standard empty(0, BUFFER_GROW, 1);
    ScriptValue_SetReal(&md5, 7);
    empty.MD5(&md5, 0, -1);
    EXPECT_EQ(md5.Kind(), VALUE_REAL);
    ScriptValue sha1;
    ScriptValue_SetReal(&sha1, 0);
    empty.SHA1(&sha1, 0, -1);
    EXPECT_EQ(TextOf(sha1), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    ScriptValue_Free(&sha1);
}

TEST(BufferBase64, EncodesTheWrittenPartAndDecodesIntoAnyOffset) {
    Buffer_Standard b(100, BUFFER_FIXED, 1);
    Fill(&b, "abc");
    ScriptValue text;
    ScriptValue_SetReal(&text, 0);
    b.Base64Encode(&text, 0, -1);
    EXPECT_EQ(TextOf(text), "YWJj");
    b.Base64Encode(&text, 1, 1);
    EXPECT_EQ(TextOf(text), "Yg==");
    ScriptValue_Free(&text);

    Buffer_Standard decoded;
    ASSERT_TRUE(decoded.Base64Decode("YWJj", 0, -1));
    EXPECT_EQ(Contents(decoded), (Bytes{'a', 'b', 'c'}));
    Buffer_Standard at(0, BUFFER_GROW, 1);
    ASSERT_TRUE(at.Base64Decode("YWJj", 2, 2));
    EXPECT_EQ(Contents(at), (Bytes{0, 0, 'a', 'b'}));
    Buffer_Standard fixed(2, BUFFER_FIXED, 1);
    ASSERT_TRUE(fixed.Base64Decode("YWJj", 1, -1));  // cut at the end
    EXPECT_EQ(Contents(fixed), (Bytes{0, 'a'}));
    EXPECT_FALSE(decoded.Base64Decode(nullptr, 0, -1));
    EXPECT_FALSE(decoded.Base64Decode("", 0, -1));
}

std::string g_log;

class BufferZlib : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        previous_ = Console_SetStdoutSink([](const char* text, size_t length) { g_log.append(text, length); });
    }
    void TearDown() override {
        Console_SetStdoutSink(previous_);
        Buffer_SetDecompressLimit(256 << 20);
    }
    static Bytes Inflated(IBuffer* packed) {
        int32_t n = 0;
        uint8_t* block = packed->Decompress(&n);
        if (!block) return Bytes{0xEE};
        Bytes bytes(block, block + n);
        MemoryManager_Free(block);
        return bytes;
    }
    ConsoleStdoutSink previous_ = nullptr;
};

TEST_F(BufferZlib, CompressThenDecompressGivesTheBytesBack) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i % 97) + "\n";
    Fill(&b, text);
    int32_t n = 0;
    uint8_t* block = b.Compress(0, -1, &n);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x78);  // a zlib stream, no size of our own before it
    Buffer_Standard packed(block, n, BUFFER_FIXED, 1, true);
    packed.usedSize = n;
    const Bytes back = Inflated(&packed);
    EXPECT_EQ(std::string(back.begin(), back.end()), text);
    // Nothing written: nothing to compress or inflate.
    Buffer_Standard empty(10, BUFFER_FIXED, 1);
    EXPECT_EQ(empty.Compress(0, -1, &n), nullptr);
    EXPECT_EQ(Inflated(&empty), Bytes{0xEE});
}

TEST_F(BufferZlib, DamagedAndOversizedStreamsGiveNothing) {
    Buffer_Standard garbage(0, BUFFER_GROW, 1);
    Fill(&garbage, "this is not zlib");
    EXPECT_EQ(Inflated(&garbage), Bytes{0xEE});
    EXPECT_NE(g_log.find("inflate failed with error:-3 incorrect header check"), std::string::npos) << g_log;

    // Truncated: no stream end.
    Buffer_Standard b(0, BUFFER_GROW, 1);
    Fill(&b, std::string(100000, 'z'));
    int32_t n = 0;
    uint8_t* block = b.Compress(0, -1, &n);
    ASSERT_NE(block, nullptr);
    Buffer_Standard cut(block, n - 4, BUFFER_FIXED, 1, true);
    cut.usedSize = n - 4;
    EXPECT_EQ(Inflated(&cut), Bytes{0xEE});

    // 100000 bytes out of a few hundred: refused once the output passes the limit.
    Buffer_Standard whole(0, BUFFER_GROW, 1);
    block = b.Compress(0, -1, &n);
    whole.WriteBytes(block, 1, n);
    MemoryManager_Free(block);
    Buffer_SetDecompressLimit(65536);
    g_log.clear();
    EXPECT_EQ(Inflated(&whole), Bytes{0xEE});
    EXPECT_NE(g_log.find("inflate stopped: the output passes 65536 bytes"), std::string::npos) << g_log;
    Buffer_SetDecompressLimit(100000);
    EXPECT_EQ(Inflated(&whole).size(), 100000u);  // exactly the limit still fits
}

// Buffer files in two folders of their own.
class BufferFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::string(Platform_GetTempDirectory()) + "/wl_buffer_files_" + std::to_string(getpid()) + "/";
        Platform_DeleteDirectoryTree(root_.c_str());
        ASSERT_TRUE(Platform_CreateDirectoryTree((root_ + "save").c_str()));
        ASSERT_TRUE(Platform_CreateDirectoryTree((root_ + "bundle").c_str()));
        s_root = root_;
        static const LoadSaveAreas kAreas = {[] {
                                                 static std::string bundle;
                                                 return (bundle = s_root + "bundle/").c_str();
                                             },
                                             [] {
                                                 static std::string save;
                                                 return (save = s_root + "save/").c_str();
                                             }};
        LoadSave_SetAreas(&kAreas);
    }
    void TearDown() override {
        LoadSave_SetAreas(nullptr);
        Platform_DeleteDirectoryTree(root_.c_str());
    }
    void Put(const char* area, const char* name, const std::string& bytes) {
        ASSERT_EQ(HostFile_WriteAll((root_ + area + name).c_str(), bytes.data(), bytes.size()), HostFileStatus::Ok);
    }
    std::string Get(const char* area, const char* name) {
        int32_t n = 0;
        uint8_t* block = std::string(area) == "save/" ? BufferFile_ReadSave(name, &n) : BufferFile_ReadBundle(name, &n);
        if (!block) return "(missing)";
        std::string text(reinterpret_cast<char*>(block), static_cast<size_t>(n));
        MemoryManager_Free(block);
        return text;
    }
    std::string root_;
    static std::string s_root;
};
std::string BufferFilesTest::s_root;

TEST_F(BufferFilesTest, SaveWritesTheWrittenPartOnly) {
    Buffer_Standard b(100, BUFFER_FIXED, 1);
    Fill(&b, "0123456789");
    ASSERT_TRUE(b.Save("out.bin", 0, -1));
    EXPECT_EQ(Get("save/", "out.bin"), "0123456789");
    ASSERT_TRUE(b.Save("sub/part.bin", 3, 4));  // folders are made
    EXPECT_EQ(Get("save/", "sub/part.bin"), "3456");
    Buffer_Standard empty(10, BUFFER_FIXED, 1);
    ASSERT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_EQ(Get("save/", "empty.bin"), "");
}

TEST_F(BufferFilesTest, LoadPrefersTheSaveAreaThenTheBundle) {
    Put("bundle/", "a.txt", "bundle");
    Put("bundle/", "b.txt", "0123456789");
    Put("save/", "a.txt", "saved");
    Buffer_Standard a;
    ASSERT_TRUE(a.Load("a.txt", 0, -1, 0));
    EXPECT_EQ(Contents(a), (Bytes{'s', 'a', 'v', 'e', 'd'}));
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    ASSERT_TRUE(grow.Load("b.txt", 0, -1, 4));
    EXPECT_EQ(grow.size, 14);
    EXPECT_EQ(Bytes(grow.data, grow.data + 5), (Bytes{0, 0, 0, 0, '0'}));
    Buffer_Standard partial(4, BUFFER_FIXED, 1);
    ASSERT_TRUE(partial.Load("b.txt", 8, 5, 1));  // two bytes left in the file, three places
    EXPECT_EQ(Contents(partial), (Bytes{0, '8', '9', 0}));
    EXPECT_EQ(partial.position, 0);
}

TEST_F(BufferFilesTest, NamesThatLeaveTheAreasOrAreMissingLoadNothing) {
    Put("bundle/", "a.txt", "x");
    Buffer_Standard none;
    EXPECT_FALSE(none.Load("missing.txt", 0, -1, 0));
    for (const char* name : {"../bundle/a.txt", "/etc/hostname", "sub/../../x", ""}) {
        Buffer_Standard b;
        EXPECT_FALSE(b.Load(name, 0, -1, 0)) << name;
        EXPECT_EQ(b.size, 0) << name;
        EXPECT_FALSE(b.Save(name, 0, -1)) << name;
    }
    for (const char* web : {"http://host/a.txt", "https://host/a.txt"}) {
        Buffer_Standard b;
        EXPECT_FALSE(b.Load(web, 0, -1, 0)) << web;
    }
    LoadSave_SetAreas(nullptr);  // no areas: nothing is read or written
    Buffer_Standard b;
    EXPECT_FALSE(b.Load("a.txt", 0, -1, 0));
}

// A surface of 2 x 2 pixels held in memory.
uint8_t g_pixels[16];
bool FakeSize(int32_t surface, int32_t* w, int32_t* h) {
    if (surface != 5) return false;
    *w = *h = 2;
    return true;
}
uint8_t* FakeRead(int32_t) {
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(16, __FILE__, __LINE__, false));
    std::memcpy(block, g_pixels, 16);
    return block;
}
void FakeWrite(int32_t, const uint8_t* pixels) { std::memcpy(g_pixels, pixels, 16); }

TEST(BufferSurfaces, PixelsGoRowByRowWithTheirGaps) {
    const BufferSurfaceAccess access{FakeSize, FakeRead, FakeWrite};
    Buffer_SetSurfaceAccess(&access);
    for (int i = 0; i < 16; ++i) g_pixels[i] = static_cast<uint8_t>(i + 1);
    Buffer_Standard b(20, BUFFER_FIXED, 1);
    std::memset(b.data, 0xAA, 20);
    b.GetSurface(5, 0, 1, 3);  // rows at 1 and 12
    Bytes expected(20, 0xAA);
    for (int i = 0; i < 8; ++i) {
        expected[static_cast<size_t>(1 + i)] = static_cast<uint8_t>(i + 1);
        expected[static_cast<size_t>(12 + i)] = static_cast<uint8_t>(i + 9);
    }
    EXPECT_EQ(Contents(b), expected);
    Buffer_Standard small(18, BUFFER_FIXED, 1);  // one byte short
    small.GetSurface(5, 0, 0, 3);
    EXPECT_EQ(Contents(small), Bytes(18, 0));
    b.GetSurface(6, 0, 0, 0);  // no such surface
    EXPECT_EQ(Contents(b), expected);

    b.SetSurface(5, 4, 99);  // contiguous from 4; the gap is not used
    EXPECT_EQ(Bytes(g_pixels, g_pixels + 16), Bytes(expected.begin() + 4, expected.end()));
    b.SetSurface(5, 5, 0);  // 5 + 16 > 20
    EXPECT_EQ(g_pixels[0], expected[4]);
    Buffer_SetSurfaceAccess(nullptr);
}

}  // namespace
