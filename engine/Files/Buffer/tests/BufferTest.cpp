#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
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


ScriptValue Int64(int64_t i) {
    ScriptValue v;
    ScriptValue_SetInt64(&v, i);
    return v;
}

ScriptValue Text(const char* text) {
    ScriptValue v;
    ScriptValue_SetString(&v, text);
    return v;
}

// What a value reads as: its kind and its number or text.
std::string Shown(const ScriptValue& v) {
    switch (v.Kind()) {
        case VALUE_INT32: return "int32 " + std::to_string(v.i32);
        case VALUE_INT64: return "int64 " + std::to_string(v.i64);
        case VALUE_REAL: {
            char text[64];
            std::snprintf(text, sizeof text, "number %.17g", v.real);
            return text;
        }
        case VALUE_STRING: return std::string("string ") + ScriptValue_GetText(&v);
        case VALUE_UNDEFINED: return "undefined";
        default: return "kind " + std::to_string(v.Kind());
    }
}

// One item of every type: the value written, its bytes and what reading gives back.
struct ItemCase {
    const char* name;
    int32_t type;
    ScriptValue value;
    Bytes bytes;
    std::string readBack;
};

std::vector<ItemCase> EveryType() {
    ScriptValue yes;
    ScriptValue_SetBool(&yes, true);
    return {
        {"u8", BUFFER_U8, Real(200), {200}, "int32 200"},
        {"u8 keeps the low byte", BUFFER_U8, Real(263), {7}, "int32 7"},
        {"s8", BUFFER_S8, Real(-2), {0xfe}, "int32 -2"},
        {"u16", BUFFER_U16, Real(65535), {0xff, 0xff}, "int32 65535"},
        {"s16", BUFFER_S16, Real(-2), {0xfe, 0xff}, "int32 -2"},
        {"u32", BUFFER_U32, Real(4294967295.0), {0xff, 0xff, 0xff, 0xff}, "int64 4294967295"},
        {"s32", BUFFER_S32, Real(-1), {0xff, 0xff, 0xff, 0xff}, "int32 -1"},
        {"f16", BUFFER_F16, Real(1.5), {0x00, 0x3e}, "number 1.5"},
        {"f32", BUFFER_F32, Real(0.1), {0xcd, 0xcc, 0xcc, 0x3d}, "number 0.10000000149011612"},
        {"f64", BUFFER_F64, Real(-2), {0, 0, 0, 0, 0, 0, 0, 0xc0}, "number -2"},
        {"bool", BUFFER_BOOL, yes, {1}, "int32 1"},
        {"string", BUFFER_STRING, Text("abc"), {'a', 'b', 'c', 0}, "string abc"},
        {"u64", BUFFER_U64, Int64(0x0102030405060708LL), {8, 7, 6, 5, 4, 3, 2, 1}, "int64 72623859790382856"},
        {"text", BUFFER_TEXT, Text("abc"), {'a', 'b', 'c'}, "string abc"},
    };
}

bool IsText(int32_t type) { return type == BUFFER_STRING || type == BUFFER_TEXT; }

// Every type on a fixed buffer of exactly its size and on a grow buffer of one byte: the bytes
// written, the value read back, peek's value (strings peek as number 0).
TEST(BufferItems, EveryTypeOnFixedAndGrowBuffers) {
    for (const ItemCase& c : EveryType()) {
        const int32_t n = static_cast<int32_t>(c.bytes.size());
        for (int32_t kind : {BUFFER_FIXED, BUFFER_GROW, BUFFER_VBUFFER}) {
            Buffer_Standard b(kind == BUFFER_GROW ? 1 : n, kind, 1);
            ASSERT_EQ(b.Write(c.type, &c.value), 0) << c.name << " kind " << kind;
            EXPECT_EQ(Bytes(b.data, b.data + n), c.bytes) << c.name << " kind " << kind;
            EXPECT_EQ(b.position, n) << c.name;
            EXPECT_EQ(b.usedSize, n) << c.name;
            EXPECT_GE(b.size, n) << c.name;
            EXPECT_EQ(b.Seek(BUFFER_SEEK_START, 0), 0);
            ScriptValue out;
            ASSERT_EQ(b.Read(c.type, &out), 0) << c.name;
            EXPECT_EQ(Shown(out), c.readBack) << c.name << " kind " << kind;
            ScriptValue_Free(&out);
            ScriptValue peeked;
            ScriptValue_SetUndefined(&peeked);
            b.Peek(0, c.type, &peeked);
            EXPECT_EQ(Shown(peeked), IsText(c.type) ? "number 0" : c.readBack) << c.name;
            EXPECT_EQ(b.position, c.type == BUFFER_TEXT ? n + 1 : n) << c.name;  // one past an unended text
        }
    }
}

// On a wrap buffer every number type straddles the end: its bytes continue at offset 0, and a
// read or peek from the same place gives the value back.
TEST(BufferItems, EveryNumberTypeWrapsAcrossTheEnd) {
    for (const ItemCase& c : EveryType()) {
        if (IsText(c.type)) continue;
        const int32_t n = static_cast<int32_t>(c.bytes.size());
        const int32_t size = n + 3;
        Buffer_Standard b(size, BUFFER_WRAP, 1);
        b.Seek(BUFFER_SEEK_START, size - 1);
        ASSERT_EQ(b.Write(c.type, &c.value), 0) << c.name;
        Bytes expected(static_cast<size_t>(size), 0);
        for (int32_t i = 0; i < n; ++i) expected[static_cast<size_t>((size - 1 + i) % size)] = c.bytes[static_cast<size_t>(i)];
        EXPECT_EQ(Bytes(b.data, b.data + size), expected) << c.name;
        EXPECT_EQ(b.position, n == 1 ? size : n - 1) << c.name;  // a one-byte item leaves it at the end
        b.Seek(BUFFER_SEEK_START, size - 1);
        ScriptValue out;
        ASSERT_EQ(b.Read(c.type, &out), 0) << c.name;
        EXPECT_EQ(Shown(out), c.readBack) << c.name;
        ScriptValue_SetUndefined(&out);
        b.Peek(size - 1 + size, c.type, &out);  // peek offsets wrap too
        EXPECT_EQ(Shown(out), c.readBack) << c.name;
    }
}

TEST(BufferItems, WrapBufferCarriesTheAlignmentPhaseAcrossPasses) {
    // Size 10 at position 8: a u32 lands in bytes 8, 9, 0, 1.
    Buffer_Standard ten(10, BUFFER_WRAP, 1);
    ten.position = 8;
    ScriptValue v = Real(0x04030201);
    ASSERT_EQ(ten.Write(BUFFER_U32, &v), 0);
    EXPECT_EQ((Bytes{ten.data[8], ten.data[9], ten.data[0], ten.data[1]}), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(ten.position, 2);
    // Size 6, alignment 4: after one pass the phase is 2, so the next item starts at 2.
    Buffer_Standard six(6, BUFFER_WRAP, 4);
    ASSERT_EQ(six.Write(BUFFER_U32, &v), 0);
    ASSERT_EQ(six.Write(BUFFER_U32, &v), 0);
    EXPECT_EQ(six.wrapPhase, 2);
    EXPECT_EQ(six.position, 2);
    ASSERT_EQ(six.Write(BUFFER_U8, &v), 0);
    EXPECT_EQ(six.position, 3);
    EXPECT_EQ(six.Write(BUFFER_U32, &v), 0);  // aligned to stream offset 12: block offset 4
    EXPECT_EQ(six.data[4], 1);
    // A far seek stands for many passes at once: 2^31 - 1 aligns up to 2^31 = 6 x 357913941 + 2,
    // so the phase moves by 357913941 x 6 mod 4 = 2 and the item lands at 2.
    six.Seek(BUFFER_SEEK_START, INT32_MAX);
    ASSERT_EQ(six.Write(BUFFER_U8, &v), 0);
    EXPECT_EQ(six.position, 3);
    EXPECT_EQ(six.wrapPhase, 2);
}

TEST(BufferItems, FastBuffersTakeBytesOnly) {
    Buffer_Fast b(3, BUFFER_FAST, 1);
    for (int i = 0; i < 3; ++i) {
        const ScriptValue v = Real(250 + i);
        ASSERT_EQ(b.Write(BUFFER_U8, &v), 0);
    }
    const ScriptValue v = Real(1);
    EXPECT_EQ(b.Write(BUFFER_U8, &v), -2);
    EXPECT_EQ(b.Write(BUFFER_U16, &v), -4);
    EXPECT_EQ(b.usedSize, 3);
    b.Seek(BUFFER_SEEK_START, 0);
    ScriptValue out;
    EXPECT_EQ(b.Read(BUFFER_U16, &out), -4);
    ASSERT_EQ(b.Read(BUFFER_U8, &out), 0);
    EXPECT_EQ(Shown(out), "number 250");  // a number, not an int32
    b.Seek(BUFFER_SEEK_START, 3);
    EXPECT_EQ(b.Read(BUFFER_U8, &out), -2);
    EXPECT_EQ(Shown(out), "number 0");
    b.Peek(2, BUFFER_U8, &out);
    EXPECT_EQ(Shown(out), "number 252");
    b.Peek(3, BUFFER_U8, &out);
    EXPECT_EQ(Shown(out), "number 0");
    b.Poke(0, BUFFER_U8, &v);
    b.Poke(3, BUFFER_U8, &v);  // outside: nothing
    EXPECT_EQ(Written(b), (Bytes{1, 251, 252}));
}

TEST(BufferItems, HalfPrecisionRoundsAsStored) {
    struct Case {
        double value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.00048828125, 0x3C01},   // half up, away from zero
        {-1.00048828125, 0xBC01},
        {65504, 0x7BFF},
        {65519.99, 0x7BFF},
        {65520, 0x7C00},
        {70000, 0x7C00},
        {-INFINITY, 0xFC00},
        {std::nan(""), 0x7E00},
        {-0.0, 0x8000},
        {3e-8, 0x0000},            // below 2^-24
        {std::ldexp(1.0, -24), 0x0001},
        {std::ldexp(1.0, -14), 0x0400},
        {1e-5, 0x00A7},            // subnormal, truncated
        {2047.5, 0x6800},          // carry into the exponent
    };
    for (const Case& c : cases) {
        Buffer_Standard b(2, BUFFER_FIXED, 1);
        const ScriptValue v = Real(c.value);
        ASSERT_EQ(b.Write(BUFFER_F16, &v), 0) << c.value;
        EXPECT_EQ(b.data[0] | b.data[1] << 8, c.half) << c.value;
    }
    struct Back {
        uint16_t half;
        double value;
    };
    const Back back[] = {{0x3C01, 1.0009765625}, {0x0001, std::ldexp(1.0, -24)}, {0x8000, -0.0},
                         {0xFC00, -INFINITY}, {0x03FF, std::ldexp(1023.0, -24)}};
    for (const Back& c : back) {
        const float f = std::bit_cast<float>(Half_ToFloat(c.half));
        EXPECT_EQ(static_cast<double>(f), c.value) << c.half;
        EXPECT_EQ(std::signbit(f), std::signbit(c.value)) << c.half;
    }
    EXPECT_TRUE(std::isnan(std::bit_cast<float>(Half_ToFloat(0x7E00))));
}

TEST(BufferItems, ReadsOutsideEveryKindFailWithoutTouchingOtherMemory) {
    struct Case {
        int32_t kind;
        int32_t size;
        int32_t position;
        int32_t type;
        int32_t result;
        double out;
    };
    const Case cases[] = {
        {BUFFER_FIXED, 4, 4, BUFFER_U8, -1, -3},
        {BUFFER_FIXED, 6, 4, BUFFER_U32, -1, -3},
        {BUFFER_GROW, 6, 4, BUFFER_F64, -1, -3},  // reading never grows
        {BUFFER_GROW, 0, 0, BUFFER_STRING, -1, -3},
        {BUFFER_WRAP, 0, 0, BUFFER_U8, -1, -3},   // an empty wrap buffer has nothing to wrap to
        {BUFFER_FIXED, 4, 0, 14, -1, 0},          // unknown type
        {BUFFER_FIXED, 4, 0, -1, -1, 0},
        {BUFFER_FIXED, 4, INT32_MAX, BUFFER_U8, -1, -3},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.kind, 1);
        b.position = c.position;
        ScriptValue out;
        EXPECT_EQ(b.Read(c.type, &out), c.result) << c.kind << " " << c.type;
        EXPECT_EQ(Shown(out), Shown(Real(c.out))) << c.kind << " " << c.type;
    }
}

TEST(BufferItems, WritesThatDoNotFitAreRefusedWhole) {
    const ScriptValue v = Real(1);
    Buffer_Standard fixed(6, BUFFER_FIXED, 1);
    fixed.position = 4;
    EXPECT_EQ(fixed.Write(BUFFER_U32, &v), -2);
    EXPECT_EQ(fixed.usedSize, 0);
    EXPECT_EQ(fixed.Write(BUFFER_U16, &v), 0);
    EXPECT_EQ(fixed.Write(BUFFER_U8, &v), -2);
    // The aligned position stays even when the item is refused.
    Buffer_Standard aligned(6, BUFFER_FIXED, 4);
    aligned.position = 1;
    EXPECT_EQ(aligned.Write(BUFFER_U32, &v), -2);
    EXPECT_EQ(aligned.position, 4);
    Buffer_Standard empty(0, BUFFER_WRAP, 1);
    EXPECT_EQ(empty.Write(BUFFER_U8, &v), -2);
    // A pinned grow buffer cannot move its block, so it cannot grow.
    Buffer_Standard pinned(2, BUFFER_GROW, 1);
    pinned.pinCount = 1;
    EXPECT_EQ(pinned.Write(BUFFER_U32, &v), -2);
    EXPECT_FALSE(pinned.Resize(8));
    EXPECT_EQ(pinned.size, 2);
    pinned.pinCount = 0;
    EXPECT_EQ(pinned.Write(BUFFER_U32, &v), 0);
}

TEST(BufferItems, AlignedItemsLeaveTheGapsAlone) {
    Buffer_Standard b(8, BUFFER_FIXED, 4);
    std::memset(b.data, 0xAA, 8);
    const ScriptValue one = Real(1), two = Real(2);
    ASSERT_EQ(b.Write(BUFFER_U8, &one), 0);
    ASSERT_EQ(b.Write(BUFFER_U32, &two), 0);
    EXPECT_EQ(Bytes(b.data, b.data + 8), (Bytes{1, 0xAA, 0xAA, 0xAA, 2, 0, 0, 0}));
    b.Seek(BUFFER_SEEK_START, 0);
    ScriptValue out;
    ASSERT_EQ(b.Read(BUFFER_U8, &out), 0);
    EXPECT_EQ(Shown(out), "int32 1");
    ASSERT_EQ(b.Read(BUFFER_U32, &out), 0);
    EXPECT_EQ(Shown(out), "int64 2");
}

TEST(BufferItems, SeekBasesAndWrapPasses) {
    struct Case {
        int32_t kind;
        int32_t alignment;
        int32_t start;
        int32_t base;
        int32_t offset;
        int32_t position;
        int32_t phase;
    };
    const Case cases[] = {
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_START, -3, 0, 0},
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_START, 50, 50, 0},   // never clamped upwards
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_RELATIVE, -9, 0, 0},
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_RELATIVE, INT32_MAX, INT32_MAX, 0},
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_END, 3, 7, 0},
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_END, -3, 10, 0},
        {BUFFER_FIXED, 1, 5, BUFFER_SEEK_END, 30, 0, 0},
        {BUFFER_FIXED, 1, 5, 7, 3, 5, 0},                      // unknown base
        {BUFFER_WRAP, 4, 5, BUFFER_SEEK_RELATIVE, 7, 2, 2},    // one pass forward
        {BUFFER_WRAP, 4, 5, BUFFER_SEEK_RELATIVE, -7, 8, 2},   // one pass back
        {BUFFER_WRAP, 4, 5, BUFFER_SEEK_RELATIVE, 25, 0, 2},   // three passes: phase 30 mod 4
    };
    for (const Case& c : cases) {
        Buffer_Standard b(10, c.kind, c.alignment);
        b.position = c.start;
        EXPECT_EQ(b.Seek(c.base, c.offset), c.position) << c.base << " " << c.offset;
        EXPECT_EQ(b.wrapPhase, c.phase) << c.base << " " << c.offset;
    }
}

TEST(BufferItems, PokeWritesInPlaceAndNeverGrows) {
    const ScriptValue v = Real(0x0201);
    Buffer_Standard grow(4, BUFFER_GROW, 4);
    grow.Poke(3, BUFFER_U16, &v);  // does not fit: nothing
    grow.Poke(-1, BUFFER_U8, &v);
    grow.Poke(1, 99, &v);
    EXPECT_EQ(grow.size, 4);
    EXPECT_EQ(grow.usedSize, 0);
    grow.Poke(1, BUFFER_U16, &v);  // unaligned
    EXPECT_EQ(Written(grow), (Bytes{0, 1, 2}));
    EXPECT_EQ(grow.position, 0);
    const ScriptValue text = Text("hey");
    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.Poke(6, BUFFER_STRING, &text);  // offset 2: h e | y 0
    EXPECT_EQ(Bytes(wrap.data, wrap.data + 4), (Bytes{'y', 0, 'h', 'e'}));
    EXPECT_EQ(wrap.usedSize, 4);
}

TEST(BufferItems, PeekLeavesTheValueForPlacesOutside) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    for (const auto& [offset, type] : std::vector<std::pair<int32_t, int32_t>>{{-1, BUFFER_U8}, {3, BUFFER_U16}, {4, BUFFER_U8}, {INT32_MAX, BUFFER_F64}}) {
        ScriptValue out;
        ScriptValue_SetUndefined(&out);
        b.Peek(offset, type, &out);
        EXPECT_EQ(out.Kind(), VALUE_UNDEFINED) << offset;
    }
}

TEST(BufferItems, FillPlacesItemsAndZeroesTheGaps) {
    struct Case {
        int32_t alignment;
        int32_t offset;
        int32_t size;
        int32_t type;
        int32_t stride;
        Bytes bytes;
    };
    const Case cases[] = {
        {4, 0, 10, BUFFER_U16, -1, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0xAA, 0xAA}},
        {4, 1, -1, BUFFER_U8, -1, {0xAA, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}},
        {1, 2, 7, BUFFER_U16, 3, {0xAA, 0xAA, 7, 0, 0, 7, 0, 0, 0, 0xAA, 0xAA, 0xAA}},
        {1, 0, 3, BUFFER_U32, -1, {0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},  // no room: a gap
        {1, 12, -1, BUFFER_U8, -1, Bytes(12, 0xAA)},                                               // outside
    };
    const ScriptValue seven = Real(7);
    for (const Case& c : cases) {
        Buffer_Standard b(12, BUFFER_FIXED, c.alignment);
        std::memset(b.data, 0xAA, 12);
        b.Fill(c.offset, c.size, c.type, &seven, c.stride, true);
        EXPECT_EQ(Bytes(b.data, b.data + 12), c.bytes) << c.offset << " " << c.type;
        EXPECT_EQ(b.position, 0);
    }
    Buffer_Standard wrap(5, BUFFER_WRAP, 1);
    wrap.Fill(-2, 4, BUFFER_U16, &seven, -1, true);  // from 3: 7 0 | 7 0
    EXPECT_EQ(Bytes(wrap.data, wrap.data + 5), (Bytes{7, 0, 0, 7, 0}));
}

TEST(BufferItems, CopiesFollowEachSidesKind) {
    const uint8_t source[] = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        int32_t kind;
        int32_t size;
        int32_t sourceOffset;
        int32_t count;
        int32_t destinationOffset;
        bool sourceWraps;
        int32_t end;
        Bytes bytes;
    };
    const Case cases[] = {
        {"grow to exactly the end", BUFFER_GROW, 2, 1, 3, 4, false, 7, {0, 0, 0, 0, 2, 3, 4}},
        {"fixed cuts at its end", BUFFER_FIXED, 4, 0, -1, 2, false, 4, {0, 0, 1, 2}},
        {"fixed past its end takes nothing", BUFFER_FIXED, 4, 0, -1, 4, false, -1, {0, 0, 0, 0}},
        {"source offset clamped", BUFFER_FIXED, 4, 9, -1, 0, false, 1, {5, 0, 0, 0}},
        {"source wraps: the end is taken modulo the size", BUFFER_FIXED, 4, 3, 4, 0, true, 0, {4, 5, 1, 2}},
        {"destination wraps", BUFFER_WRAP, 4, 0, 3, -2, false, 1, {3, 0, 1, 2}},
        {"negative destination counts as 0", BUFFER_FIXED, 4, 0, 2, -5, false, 2, {1, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.kind, 1);
        EXPECT_EQ(Buffer_CopyFromMemory(&b, source, 5, c.sourceOffset, c.count, c.destinationOffset, true,
                                        c.kind == BUFFER_WRAP, c.sourceWraps),
                  c.end)
            << c.name;
        EXPECT_EQ(Bytes(b.data, b.data + b.size), c.bytes) << c.name;
        EXPECT_EQ(b.position, 0) << c.name;
    }
    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    EXPECT_EQ(Buffer_CopyFromMemory(&empty, source, 5, 0, -1, 0, true, false, false), -1);
    EXPECT_EQ(Buffer_CopyFromMemory(&empty, source, 0, 0, -1, 0, true, false, false), -1);
    // Buffer to buffer: a wrap source continues at its start.
    Buffer_Standard from(4, BUFFER_WRAP, 1), to(0, BUFFER_GROW, 1);
    std::memcpy(from.data, source, 4);
    from.CopyTo(3, 3, &to, 0);
    EXPECT_EQ(Bytes(to.data, to.data + to.size), (Bytes{4, 1, 2}));
}

TEST(BufferItems, BlockTransfersAtThePosition) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard grow(0, BUFFER_GROW, 4);
    EXPECT_EQ(grow.WriteBytes(bytes, 1, 5), 5);
    EXPECT_EQ(grow.size, 5);  // exactly, no doubling
    EXPECT_EQ(grow.WriteBlock(BUFFER_U16, bytes, 2), -4);
    EXPECT_EQ(grow.WriteBlock(BUFFER_U8, bytes, 2), 0);
    EXPECT_EQ(grow.size, 10);
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    fixed.position = 2;
    EXPECT_EQ(fixed.WriteBytes(bytes, 2, 3), 2);
    EXPECT_EQ(fixed.WriteBlock(BUFFER_U8, bytes, 1), -2);
    uint8_t out[8] = {};
    fixed.position = -7;
    EXPECT_EQ(fixed.ReadBytes(out, 1, 8), 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0, 0, 1, 2}));
    EXPECT_EQ(fixed.ReadBytes(out, 1, 1), 0);
    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.position = 3;
    EXPECT_EQ(wrap.WriteBytes(bytes, 1, 6), 6);  // 3 0 1 2 3 0
    EXPECT_EQ(Bytes(wrap.data, wrap.data + 4), (Bytes{6, 3, 4, 5}));
    EXPECT_EQ(wrap.position, 1);
    wrap.position = 2;
    EXPECT_EQ(wrap.ReadBytes(out, 3, 1), 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{4, 5, 6}));
    EXPECT_EQ(wrap.ReadBytes(out, -1, 3), 0);
}

TEST(BufferItems, GetBytesTakesTheWrittenPartOrTheWholeRing) {
    Buffer_Standard b(6, BUFFER_WRAP, 1);
    const uint8_t bytes[] = {1, 2, 3, 4};
    b.WriteBytes(bytes, 1, 4);
    uint8_t* block = nullptr;
    int32_t n = 0;
    ASSERT_TRUE(b.GetBytes(&block, &n, 2, -1, false));
    EXPECT_EQ(Bytes(block, block + n), (Bytes{3, 4}));
    MemoryManager_Free(block);
    ASSERT_TRUE(b.GetBytes(&block, &n, -1, 3, true));
    EXPECT_EQ(Bytes(block, block + n), (Bytes{0, 1, 2}));
    MemoryManager_Free(block);
    Buffer_Standard none(6, BUFFER_FIXED, 1);
    ASSERT_TRUE(none.GetBytes(&block, &n, 0, -1, false));
    EXPECT_EQ(n, 0);
    MemoryManager_Free(block);
    EXPECT_FALSE(none.GetBytes(nullptr, &n, 0, -1, false));
}

TEST(BufferItems, ResizeOutsideTheRangeChangesNothing) {
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    b.position = 50;
    EXPECT_FALSE(b.Resize(-1));
    EXPECT_FALSE(b.Resize(INT32_MAX));
    EXPECT_EQ(b.size, 8);
    EXPECT_TRUE(b.Resize(20));
    EXPECT_EQ(b.position, 0);
    EXPECT_EQ(Bytes(b.data + 8, b.data + 20), Bytes(12, 0));
}

}  // namespace
