#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using Bytes = std::vector<uint8_t>;

ScriptValue Real(double d) {
    ScriptValue v;
    ScriptValue_SetReal(&v, d);
    return v;
}

Bytes Written(const IBuffer& b) { return Bytes(b.data, b.data + b.usedSize); }

TEST(BufferTest, GrowBufferDoublesUntilTheItemFits) {
    struct Case {
        int32_t startSize;
        int32_t type;
        int32_t grownSize;
    };
    const Case cases[] = {
        {1, BUFFER_S32, 4},  // 1 -> 2 -> 4
        {3, BUFFER_F64, 12},
        {0, BUFFER_S32, 4},  // an empty buffer grows too
        {8, BUFFER_U64, 8},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.startSize, BUFFER_GROW, 1);
        const ScriptValue v = Real(5);
        EXPECT_EQ(b.Write(c.type, &v), 0);
        EXPECT_EQ(b.size, c.grownSize) << c.startSize;
        EXPECT_EQ(b.position, b.usedSize);
    }
}

TEST(BufferTest, FixedBufferRefusesWhatDoesNotFit) {
    Buffer_Standard b(6, BUFFER_FIXED, 1);
    b.position = 4;
    const ScriptValue v = Real(-1);
    EXPECT_EQ(b.Write(BUFFER_S32, &v), -2);
    EXPECT_EQ(b.position, 4);
    EXPECT_EQ(b.usedSize, 0);
    b.position = 2;
    EXPECT_EQ(b.Write(BUFFER_S32, &v), 0);
    EXPECT_EQ(b.position, 6);
    EXPECT_EQ(b.Write(BUFFER_S32, &v), -2);
}

TEST(BufferTest, ItemsAreLittleEndianAndReadBackByType) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    ScriptValue i32, i64, real;
    ScriptValue_SetInt32(&i32, -1);
    ScriptValue_SetInt64(&i64, 0x0102030405060708LL);
    ScriptValue_SetReal(&real, 2.0);
    ASSERT_EQ(b.Write(BUFFER_S32, &i32), 0);
    ASSERT_EQ(b.Write(BUFFER_U64, &i64), 0);
    ASSERT_EQ(b.Write(BUFFER_F64, &real), 0);
    ASSERT_EQ(b.WriteString("hi"), 0);
    EXPECT_EQ(Written(b), (Bytes{0xff, 0xff, 0xff, 0xff, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0x40, 'h', 'i', 0}));

    b.position = 0;
    ScriptValue out;
    ASSERT_EQ(b.Read(BUFFER_S32, &out), 0);
    EXPECT_EQ(out.Kind(), VALUE_INT32);
    EXPECT_EQ(out.i32, -1);
    ASSERT_EQ(b.Read(BUFFER_U64, &out), 0);
    EXPECT_EQ(out.Kind(), VALUE_INT64);
    EXPECT_EQ(out.i64, 0x0102030405060708LL);
    ASSERT_EQ(b.Read(BUFFER_F64, &out), 0);
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, 2.0);
    char* text = b.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "hi");
    MemoryManager_Free(text);
}

TEST(BufferTest, WritesConvertToTheItemType) {
    struct Case {
        const char* name;
        ScriptValue value;
        int32_t type;
        Bytes bytes;
    };
    ScriptValue big, i64, t;
    ScriptValue_SetReal(&big, 4294967297.0);  // 2^32 + 1: keeps the low 32 bits
    ScriptValue_SetInt64(&i64, -2);
    ScriptValue_SetBool(&t, true);
    const Case cases[] = {
        {"s32 of 2.9 truncates", Real(2.9), BUFFER_S32, {2, 0, 0, 0}},
        {"s32 of -2.9 truncates", Real(-2.9), BUFFER_S32, {0xfe, 0xff, 0xff, 0xff}},
        {"s32 keeps the low bits", big, BUFFER_S32, {1, 0, 0, 0}},
        {"s32 of NaN", Real(std::nan("")), BUFFER_S32, {0, 0, 0, 0}},
        {"u64 of a number", Real(3), BUFFER_U64, {3, 0, 0, 0, 0, 0, 0, 0}},
        {"f64 of an int64", i64, BUFFER_F64, {0, 0, 0, 0, 0, 0, 0, 0xc0}},
        {"f64 of a bool", t, BUFFER_F64, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}},
        {"string of a number prints it", Real(2.5), BUFFER_STRING, {'2', '.', '5', '0', 0}},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(0, BUFFER_GROW, 1);
        ASSERT_EQ(b.Write(c.type, &c.value), 0) << c.name;
        EXPECT_EQ(Written(b), c.bytes) << c.name;
    }
}

TEST(BufferTest, UnknownTypesAreRefused) {
    Buffer_Standard b(16, BUFFER_GROW, 1);
    const ScriptValue n = Real(1);
    EXPECT_EQ(b.Write(99, &n), -1);
    EXPECT_EQ(b.Write(0, &n), -1);
    EXPECT_EQ(b.position, 0);
}

std::vector<std::string> g_messages;

TEST(BufferTest, ValuesOfTheWrongKindRaiseTheReaderError) {
    g_messages.clear();
    const ErrorReportHandler previous = Error_SetReportHandler([](const char* m) { g_messages.push_back(m); });
    Buffer_Standard b(0, BUFFER_GROW, 1);
    ScriptValue undefined;
    ScriptValue_SetUndefined(&undefined);
    EXPECT_EQ(b.Write(BUFFER_S32, &undefined), 0);
    Error_SetReportHandler(previous);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("incorrect type (undefined)"), std::string::npos) << g_messages[0];
    EXPECT_EQ(Written(b), (Bytes{0, 0, 0, 0}));
}

TEST(BufferTest, ReadsOutsideTheBlockFailWithMinusThree) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard b(const_cast<uint8_t*>(bytes), 6, BUFFER_FIXED, 1, false);
    ScriptValue out;
    b.position = 4;
    EXPECT_EQ(b.Read(BUFFER_S32, &out), -1);
    EXPECT_EQ(out.Kind(), VALUE_REAL);
    EXPECT_EQ(out.real, -3.0);
    EXPECT_EQ(b.position, 4);
    b.position = 6;
    EXPECT_EQ(b.Read(BUFFER_STRING, &out), -1);
    EXPECT_EQ(out.real, -3.0);
    EXPECT_EQ(b.ReadString(), nullptr);
    b.position = 0;
    EXPECT_EQ(b.Read(77, &out), -1);
    EXPECT_EQ(out.real, 0.0);
}

TEST(BufferTest, StringWithoutTerminatorTakesTheRest) {
    const uint8_t bytes[] = {'a', 'b', 0, 'c', 'd'};
    Buffer_Standard b(const_cast<uint8_t*>(bytes), 5, BUFFER_FIXED, 1, false);
    char* first = b.ReadString();
    char* rest = b.ReadString();
    EXPECT_STREQ(first, "ab");
    EXPECT_STREQ(rest, "cd");
    EXPECT_EQ(b.position, 6);  // one past the size
    MemoryManager_Free(first);
    MemoryManager_Free(rest);
}

TEST(BufferTest, NullTextIsWrittenAsCodeFour) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    EXPECT_EQ(b.WriteString(nullptr), 0);
    EXPECT_EQ(Written(b), (Bytes{4, 0}));
}

TEST(BufferTest, AlignedItemsStartAtMultiplesOfTheAlignment) {
    Buffer_Standard b(0, BUFFER_GROW, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data) % 8, 0u);
    ScriptValue one;
    ScriptValue_SetInt32(&one, 1);
    const ScriptValue d = Real(0.5);
    ASSERT_EQ(b.Write(BUFFER_S32, &one), 0);
    ASSERT_EQ(b.Write(BUFFER_F64, &d), 0);
    EXPECT_EQ(b.position, 16);
    b.position = 0;
    ScriptValue out;
    ASSERT_EQ(b.Read(BUFFER_S32, &out), 0);
    ASSERT_EQ(b.Read(BUFFER_F64, &out), 0);
    EXPECT_EQ(out.real, 0.5);
    // Alignment is raised to a power of two and capped.
    EXPECT_EQ(Buffer_Standard(4, BUFFER_FIXED, 3).alignment, 4);
    EXPECT_EQ(Buffer_Standard(4, BUFFER_FIXED, 0).alignment, 1);
    EXPECT_EQ(Buffer_Standard(4, BUFFER_FIXED, 5000).alignment, 1024);
}

TEST(BufferTest, WrapsABlockWithoutCopying) {
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(4, "test", __LINE__, true));
    {
        Buffer_Standard b(block, 4, BUFFER_FIXED, 1, false);
        EXPECT_EQ(b.data, block);
        ScriptValue seven;
        ScriptValue_SetInt32(&seven, 7);
        ASSERT_EQ(b.Write(BUFFER_S32, &seven), 0);
    }
    EXPECT_EQ(block[0], 7);  // written in place, and the buffer left the block alone
    MemoryManager_Free(block);
}

TEST(BufferTest, ResizeKeepsBytesAndResetsAPositionPastTheEnd) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    for (int i = 0; i < 4; ++i) {
        const ScriptValue v = Real(i);
        ASSERT_EQ(b.Write(BUFFER_S32, &v), 0);
    }
    b.Resize(64);
    EXPECT_EQ(b.size, 64);
    EXPECT_EQ(b.position, 16);
    EXPECT_EQ(Written(b), (Bytes{0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(b.data[40], 0);
    b.Resize(8);
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(b.usedSize, 8);
}

}  // namespace
