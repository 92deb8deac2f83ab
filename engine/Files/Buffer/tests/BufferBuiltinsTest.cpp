// The buffer table and the buffer built-ins as scripts call them: results, messages and the
// holds that keep a buffer from being deleted or moved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/Builtins/BufferBuiltins.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"

namespace {

std::vector<std::string> g_errors;
std::string g_console;

// A script value that releases what it holds.
struct Val {
    ScriptValue v;
    Val() { ScriptValue_SetUndefined(&v); }
    Val(double d) { ScriptValue_SetReal(&v, d); }
    Val(int i) { ScriptValue_SetReal(&v, i); }
    Val(const char* text) { ScriptValue_SetString(&v, text); }
    Val(const Val& o) { ScriptValue_Copy(&v, &o.v); }
    ~Val() { ScriptValue_Free(&v); }
    double Real() const { return v.Kind() == VALUE_REAL ? v.real : v.Kind() == VALUE_INT32 ? v.i32 : -999; }
    std::string Text() const { return v.Kind() == VALUE_STRING ? ScriptValue_GetText(&v) : "(not a string)"; }
};

class BufferBuiltins : public ::testing::Test {
protected:
    void SetUp() override {
        Builtin_Shutdown();
        InitBufferFunctions();
        g_errors.clear();
        g_console.clear();
        previousHandler_ = Error_SetReportHandler([](const char* m) { g_errors.push_back(m); });
        previousSink_ = Console_SetStdoutSink([](const char* text, size_t n) { g_console.append(text, n); });
    }
    void TearDown() override {
        Error_SetReportHandler(previousHandler_);
        Console_SetStdoutSink(previousSink_);
        Buffer_DeleteAll();
        Builtin_Shutdown();
    }
    static Val Call(const char* name, std::vector<Val> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (Val& a : args) pointers.push_back(&a.v);
        Val result;
        Builtin_CallByIndex(nullptr, nullptr, &result.v, static_cast<int32_t>(args.size()), id, pointers.data());
        return result;
    }
    ErrorReportHandler previousHandler_ = nullptr;
    ConsoleStdoutSink previousSink_ = nullptr;
};

TEST_F(BufferBuiltins, IndexesAreTheLowestFreeAndTheTableDoubles) {
    EXPECT_EQ(Call("buffer_create", {16, BUFFER_FIXED, 3}).Real(), 0);
    EXPECT_EQ(Call("buffer_get_alignment", {0}).Real(), 4);
    Call("buffer_delete", {0});
    EXPECT_EQ(Call("buffer_create", {1, BUFFER_GROW, 1}).Real(), 0);
    for (int i = 1; i < 33; ++i) EXPECT_EQ(Call("buffer_create", {1, BUFFER_WRAP, 1}).Real(), i);
    EXPECT_EQ(Buffer_CountUsed(), 33);
    EXPECT_EQ(Buffer_AllocIndex(), 33);  // a reserved index is never handed out twice
    EXPECT_EQ(Buffer_Get(33), nullptr);
    EXPECT_EQ(Call("buffer_create", {1, BUFFER_WRAP, 1}).Real(), 34);
    Buffer_Store(33, nullptr);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BufferBuiltins, CreateRefusesBadArguments) {
    struct Case {
        double size, kind, alignment;
        const char* message;
    };
    const Case cases[] = {
        {-1, BUFFER_FIXED, 1, "buffer_create: Illegal size -1"},
        {4, BUFFER_FIXED, 0, "buffer_create: Illegal alignment size 0"},
        {4, BUFFER_FIXED, 1025, "buffer_create: Illegal alignment size 1025"},
        {4, 9, 1, "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
    };
    for (const Case& c : cases) {
        g_errors.clear();
        EXPECT_EQ(Call("buffer_create", {c.size, c.kind, c.alignment}).Real(), -1) << c.message;
        ASSERT_EQ(g_errors.size(), 1u) << c.message;
        EXPECT_EQ(g_errors[0], c.message);
    }
    EXPECT_EQ(Buffer_CountUsed(), 0);  // the unknown kind released its index
}

TEST_F(BufferBuiltins, EveryIndexedBuiltInRefusesAMissingBuffer) {
    const char* names[] = {"buffer_write", "buffer_read", "buffer_poke", "buffer_peek", "buffer_seek", "buffer_save",
                           "buffer_save_ext", "buffer_load_ext", "buffer_load_partial", "buffer_fill", "buffer_get_size",
                           "buffer_tell", "buffer_resize", "buffer_md5", "buffer_sha1", "buffer_base64_encode",
                           "buffer_base64_decode_ext", "buffer_get_address", "buffer_get_surface", "buffer_set_surface",
                           "buffer_save_async", "buffer_load_async"};
    for (const char* name : names) {
        for (double index : {-1.0, 7.0}) {
            g_errors.clear();
            Call(name, {index, 0, 0, 0, 0});
            ASSERT_EQ(g_errors.size(), 1u) << name;
            EXPECT_EQ(g_errors[0], "Illegal Buffer Index " + std::to_string(static_cast<int>(index))) << name;
        }
    }
    // The probes, delete and the zlib pair report nothing fatal.
    g_errors.clear();
    EXPECT_EQ(Call("buffer_exists", {7}).v.Kind(), VALUE_BOOL);
    EXPECT_EQ(Call("buffer_get_type", {7}).Real(), -1);
    Call("buffer_delete", {7});
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(Call("buffer_compress", {7, 0, -1}).Real(), -1);
    EXPECT_EQ(Call("buffer_decompress", {-1}).Real(), -1);
}

TEST_F(BufferBuiltins, ReadPastTheEndRaisesAndPeekGivesUndefined) {
    Call("buffer_create", {2, BUFFER_FIXED, 1});
    EXPECT_EQ(Call("buffer_write", {0, BUFFER_U16, 513}).Real(), 0);
    EXPECT_EQ(Call("buffer_write", {0, BUFFER_U8, 1}).Real(), -2);
    Call("buffer_seek", {0, BUFFER_SEEK_START, 0});
    EXPECT_EQ(Call("buffer_read", {0, BUFFER_U16}).Real(), 513);
    EXPECT_EQ(Call("buffer_read", {0, BUFFER_U8}).Real(), 0);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Attempting to read from outside the buffer, returning 0");
    EXPECT_EQ(Call("buffer_peek", {0, 1, BUFFER_U16}).v.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("buffer_peek", {0, 1, BUFFER_U8}).Real(), 2);
    EXPECT_EQ(Call("buffer_tell", {0}).Real(), 2);
    EXPECT_EQ(g_errors.size(), 1u);
}

TEST_F(BufferBuiltins, ProbesTakeOnlyNumberLikeArguments) {
    for (int i = 0; i < 4; ++i) Call("buffer_create", {1, BUFFER_GROW, 1});
    EXPECT_EQ(Call("buffer_exists", {"3"}).v.real, 1.0);
    EXPECT_EQ(Call("buffer_get_type", {"3"}).Real(), BUFFER_GROW);
    EXPECT_EQ(Call("buffer_exists", {Val()}).v.real, 0.0);
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(Call("buffer_sizeof", {BUFFER_F64}).Real(), 8);
    EXPECT_EQ(Call("buffer_sizeof", {BUFFER_STRING}).Real(), 0);
    EXPECT_EQ(Call("buffer_sizeof", {99}).Real(), 0);
}

TEST_F(BufferBuiltins, HeldBuffersAreNeitherDeletedNorMoved) {
    Call("buffer_create", {4, BUFFER_GROW, 1});
    IBuffer* buffer = Buffer_Get(0);
    ++buffer->inUseCount;  // a pending load
    Call("buffer_delete", {0});
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "Cannot delete buffer, it's in use by 1 others");
    EXPECT_EQ(Buffer_Get(0), buffer);
    Call("buffer_resize", {0, 64});  // a load may still grow it
    EXPECT_EQ(buffer->size, 64);
    --buffer->inUseCount;

    // The mixer reads the block in place: no resize, no growth, no delete by anyone.
    ++buffer->pinCount;
    const uint8_t* block = buffer->data;
    g_errors.clear();
    Call("buffer_resize", {0, 8});
    Call("buffer_seek", {0, BUFFER_SEEK_START, 62});
    EXPECT_EQ(Call("buffer_write", {0, BUFFER_U32, 1}).Real(), -2);
    Call("buffer_delete", {0});
    Buffer_Delete(0);
    EXPECT_EQ((std::vector<std::string>{"Cannot resize buffer, it's in use by 1 others",
                                        "Cannot delete buffer, it's in use by 1 others"}),
              g_errors);
    EXPECT_EQ(Buffer_Get(0), buffer);
    EXPECT_EQ(buffer->data, block);
    EXPECT_EQ(buffer->size, 64);
    --buffer->pinCount;
    Call("buffer_delete", {0});
    EXPECT_EQ(Buffer_Get(0), nullptr);
}

TEST_F(BufferBuiltins, CopyChecksBothBuffers) {
    Call("buffer_create", {4, BUFFER_FIXED, 1});
    Call("buffer_create", {0, BUFFER_GROW, 1});
    Call("buffer_poke", {0, 0, BUFFER_U32, 0x04030201});
    Call("buffer_copy", {0, 1, 2, 1, 3});
    EXPECT_EQ(Buffer_Get(1)->size, 5);
    EXPECT_EQ(Buffer_Get(1)->data[3], 2);
    Call("buffer_copy", {5, 0, 1, 1, 0});
    Call("buffer_copy", {0, 0, 1, 5, 0});
    Call("buffer_copy", {0, 0, 1, 0, 0});
    EXPECT_EQ(g_errors, (std::vector<std::string>{"Illegal Source Buffer Index 5", "Illegal Destination Buffer Index 5",
                                                  "Source and Destination buffers can't be the same"}));
}

TEST_F(BufferBuiltins, CompressBase64AndDigestsMakeAndFillBuffers) {
    Call("buffer_create", {0, BUFFER_GROW, 1});
    EXPECT_EQ(Call("buffer_compress", {0, 0, -1}).Real(), -1);  // nothing written
    Call("buffer_write", {0, BUFFER_TEXT, "abcabcabcabc"});
    const double packed = Call("buffer_compress", {0, 0, -1}).Real();
    ASSERT_EQ(packed, 1);
    EXPECT_EQ(Buffer_Get(1)->kind, BUFFER_FIXED);
    const double unpacked = Call("buffer_decompress", {packed}).Real();
    ASSERT_EQ(unpacked, 2);
    EXPECT_EQ(Call("buffer_md5", {2, 0, -1}).Text(), Call("buffer_md5", {0, 0, 12}).Text());
    EXPECT_EQ(Call("buffer_sha1", {0, 0, 3}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Call("buffer_base64_encode", {0, 0, 3}).Text(), "YWJj");
    EXPECT_EQ(Call("buffer_base64_decode", {"YWJj"}).Real(), 3);
    EXPECT_EQ(Buffer_Get(3)->size, 3);
    EXPECT_EQ(Call("buffer_base64_decode", {"!"}).Real(), -1);
    EXPECT_EQ(Buffer_CountUsed(), 4);  // the failed decode kept no index
    Call("buffer_fill", {0, 0, BUFFER_U8, 120, 2});
    EXPECT_EQ(Buffer_Get(0)->data[1], 120);
    EXPECT_EQ(Call("buffer_get_address", {0}).v.ptr, Buffer_Get(0)->data);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BufferBuiltins, MissingFilesAndSurfaces) {
    EXPECT_EQ(Call("buffer_load", {"no such file.bin"}).Real(), -1);
    EXPECT_NE(g_console.find("ERROR!!! :: Failed to open file: no such file.bin for buffer_load()"), std::string::npos);
    EXPECT_EQ(Buffer_CountUsed(), 0);
    Call("buffer_create", {64, BUFFER_FIXED, 1});
    Call("buffer_get_surface", {0, 3, 0, 0, 0});
    Call("buffer_set_surface", {0, 4, 0, 0, 0});
    EXPECT_EQ(g_errors, (std::vector<std::string>{"surface does not exist 3", "surface does not exist 4"}));
}

}  // namespace
