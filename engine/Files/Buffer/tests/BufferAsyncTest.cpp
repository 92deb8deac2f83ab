// Asynchronous buffer saves and loads in a running game: requests made between frames are
// done in the next frame's asynchronous event phase and reported as event 72.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/BufferFiles.h"
#include "engine/Files/Buffer/BufferManager.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Networking/HttpRequests.h"
#include "engine/Files/Object/EventState.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/DataStructures/DsMap.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

// Each save/load event's map as "id status error".
std::vector<std::string> g_events;
std::vector<std::string> g_errors;

double MapNumber(const CDS_Map* map, const char* key) {
    ScriptValue k;
    ScriptValue_SetString(&k, key);
    const CDS_MapEntry* e = map->Find(&k);
    ScriptValue_Free(&k);
    return e ? e->value.real : -99;
}

}  // namespace

namespace tsl::game {

TSL_EVENT(objSaver, Other, 72) {
    const CDS_Map* map = DsMap_Get(g_AsyncLoadMap);
    g_events.push_back(map ? std::to_string(static_cast<int>(MapNumber(map, "id"))) + " " +
                                 std::to_string(static_cast<int>(MapNumber(map, "status"))) + " " +
                                 std::to_string(static_cast<int>(MapNumber(map, "error")))
                           : "no map");
}

}  // namespace tsl::game

namespace {

struct Val {
    ScriptValue v;
    Val() { ScriptValue_SetUndefined(&v); }
    Val(int i) { ScriptValue_SetReal(&v, i); }
    Val(const char* text) { ScriptValue_SetString(&v, text); }
    Val(const Val& o) { ScriptValue_Copy(&v, &o.v); }
    ~Val() { ScriptValue_Free(&v); }
    int Int() const { return static_cast<int>(v.real); }
};

class BufferAsync : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::string(Platform_GetTempDirectory()) + "/wl_buffer_async_" + std::to_string(getpid());
        Platform_DeleteDirectoryTree(root_.c_str());
        ASSERT_TRUE(Platform_CreateDirectoryTree((root_ + "/bundle").c_str()));
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome_ = old ? old : "";
        setenv("XDG_DATA_HOME", root_.c_str(), 1);
        Platform_ForgetSavePrePend();
        g_events.clear();
        g_errors.clear();
        image_ = codetest::OneInstanceGame("Saver", "objSaver", "rmSaver");
        Harness_SetGame(tsl::RegisterGame());
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText() << Harness_ErrorText();
        s_root = root_;
        // The start-up's save area stays; the bundle is the test's own folder.
        static const LoadSaveAreas kAreas = {[] {
                                                 static std::string bundle;
                                                 bundle = s_root + "/bundle/";
                                                 return bundle.c_str();
                                             },
                                             Platform_GetSavePrePend};
        LoadSave_SetAreas(&kAreas);
    }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
        LoadSave_SetAreas(nullptr);
        setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        Platform_ForgetSavePrePend();
        Platform_DeleteDirectoryTree(root_.c_str());
    }
    // Calls a built-in; runtime errors are collected instead of ending the game.
    static Val Call(const char* name, std::vector<Val> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Code_FindFunction(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (Val& a : args) pointers.push_back(&a.v);
        const ErrorReportHandler previous = Error_SetReportHandler([](const char* m) { g_errors.push_back(m); });
        Val result;
        Builtin_CallByIndex(nullptr, nullptr, &result.v, static_cast<int32_t>(args.size()), id, pointers.data());
        Error_SetReportHandler(previous);
        return result;
    }
    std::string SaveFile(const std::string& name) { return Read(std::string(Platform_GetSavePrePend()) + name); }
    static std::string Read(const std::string& path) {
        int32_t n = 0;
        void* block = nullptr;
        size_t size = 0;
        const HostFileAllocator allocator{[](size_t b, void*) { return MemoryManager_Alloc(b, __FILE__, __LINE__, false); },
                                          [](void* p, void*) { MemoryManager_Free(p); }, nullptr};
        if (HostFile_ReadAll(path.c_str(), 1 << 20, allocator, &block, &size) != HostFileStatus::Ok) return "(missing)";
        std::string text(static_cast<char*>(block), size);
        MemoryManager_Free(block);
        (void)n;
        return text;
    }
    void PutBundle(const char* name, const std::string& bytes) {
        ASSERT_EQ(HostFile_WriteAll((root_ + "/bundle/" + name).c_str(), bytes.data(), bytes.size()), HostFileStatus::Ok);
    }
    int NewBuffer(const char* text, int kind = BUFFER_GROW) {
        const int index = Call("buffer_create", {0, kind, 1}).Int();
        Call("buffer_write", {index, BUFFER_TEXT, text});
        return index;
    }
    std::string root_, oldDataHome_;
    std::vector<uint8_t> image_;
    static std::string s_root;
};
std::string BufferAsync::s_root;

TEST_F(BufferAsync, SingleSaveIsWrittenAndReportedInTheNextFrame) {
    const int b = NewBuffer("hello");
    const int id = Call("buffer_save_async", {b, "slot.bin", 1, 3}).Int();
    ASSERT_GE(id, 0);
    Call("buffer_poke", {b, 1, BUFFER_U8, 'X'});  // the bytes were taken at the call
    EXPECT_EQ(SaveFile("default/slot.bin"), "(missing)");
    Harness_RunFrames(1);
    EXPECT_EQ(g_events, std::vector<std::string>{std::to_string(id) + " 1 0"});
    EXPECT_EQ(SaveFile("default/slot.bin"), "ell");
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(Http_RequestHead(), nullptr);
}

TEST_F(BufferAsync, AGroupIsOneRequestWritingIntoItsFolder) {
    const int a = NewBuffer("one"), b = NewBuffer("two");
    Call("buffer_async_group_begin", {"slot2"});
    EXPECT_EQ(Call("buffer_async_group_option", {"subtitle", "Saving"}).Int(), 1);
    EXPECT_EQ(Call("buffer_async_group_option", {"showdialog", 1}).Int(), 1);
    EXPECT_EQ(Call("buffer_async_group_option", {"savepadindex", 2}).Int(), 0);
    EXPECT_EQ(Call("buffer_async_group_option", {"temprloc", "/tmp"}).Int(), 0);  // refused: writes stay inside
    EXPECT_EQ(Call("buffer_async_group_option", {"colour", 1}).Int(), 0);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("unknown option colour passed to F_BUFFER_Async_Group_Option"),
              std::string::npos);
    EXPECT_EQ(Call("buffer_save_async", {a, "a.bin", 0, 3}).Int(), -1);
    EXPECT_EQ(Call("buffer_save_async", {b, "sub/b.bin", 0, 9}).Int(), -1);  // cut at the end of the block
    const int id = Call("buffer_async_group_end").Int();
    ASSERT_GE(id, 0);
    Harness_RunFrames(1);
    EXPECT_EQ(g_events, std::vector<std::string>{std::to_string(id) + " 1 0"});
    EXPECT_EQ(SaveFile("slot2/a.bin"), "one");
    EXPECT_EQ(SaveFile("slot2/sub/b.bin"), std::string("two\0", 4));
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(BufferAsync, GroupAndMixingMistakesAreRuntimeErrors) {
    const int b = NewBuffer("x");
    Call("buffer_async_group_begin", {"my slot"});
    Call("buffer_async_group_begin", {"a/b"});
    Call("buffer_async_group_end");
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_async_group_end");  // nothing in it
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_save_async", {b, "a.bin", 0, -1});
    EXPECT_EQ(Call("buffer_load_async", {b, "a.bin", 0, -1}).Int(), -1);
    Call("buffer_async_group_end");
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_load_async", {b, "a.bin", 0, -1});
    EXPECT_EQ(Call("buffer_save_async", {b, "a.bin", 0, -1}).Int(), -1);
    Call("buffer_async_group_end");
    EXPECT_EQ(g_errors, (std::vector<std::string>{
                            "Group name should not contain whitespace or slash characters.",
                            "Group name should not contain whitespace or slash characters.",
                            "no matching buffer_group_begin", "only one buffer group at a time",
                            "no content in group to save", "mixing async save and loads in the same group",
                            "mixing async save and loads in the same group"}));
    Harness_RunFrames(1);
    EXPECT_EQ(g_events.size(), 2u);  // the two groups that had content
}

TEST_F(BufferAsync, MissingFileReportsFailureAndHoldsTheBufferUntilTheEvent) {
    const int b = NewBuffer("keep");
    const int id = Call("buffer_load_async", {b, "missing.bin", 0, -1}).Int();
    Call("buffer_delete", {b});
    EXPECT_EQ(g_errors, std::vector<std::string>{"Cannot delete buffer, it's in use by 1 others"});
    Harness_RunFrames(1);
    EXPECT_EQ(g_events, std::vector<std::string>{std::to_string(id) + " 0 0"});
    EXPECT_EQ(Buffer_Get(b)->size, 4);
    EXPECT_EQ(Buffer_Get(b)->inUseCount, 0);
    Call("buffer_delete", {b});
    EXPECT_EQ(Buffer_Get(b), nullptr);
}

TEST_F(BufferAsync, LoadsGrowAGrowBufferAndFindBundleFiles) {
    PutBundle("level.bin", "0123456789");
    const int b = Call("buffer_create", {1, BUFFER_GROW, 1}).Int();
    const int id = Call("buffer_load_async", {b, "level.bin", 0, -1}).Int();
    const int partial = Call("buffer_create", {4, BUFFER_FIXED, 1}).Int();
    const int second = Call("buffer_load_async", {partial, "level.bin", 2, 5}).Int();
    EXPECT_EQ(second, id + 1);
    Harness_RunFrames(1);
    // Newest first: both finish in the same phase.
    EXPECT_EQ(g_events, (std::vector<std::string>{std::to_string(second) + " 1 0", std::to_string(id) + " 1 0"}));
    EXPECT_EQ(Buffer_Get(b)->size, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(partial)->data), 4), std::string("\0\0" "01", 4));
}

TEST_F(BufferAsync, LoadGroupsTakeEveryFileFromOnePlace) {
    PutBundle("x.bin", "x");
    PutBundle("y.bin", "y");
    const int a = NewBuffer(""), b = NewBuffer("");
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_load_async", {a, "x.bin", 0, -1});
    Call("buffer_load_async", {b, "y.bin", 0, -1});
    const int id = Call("buffer_async_group_end").Int();
    ASSERT_GE(id, 0);
    // One bundle file and one only in the save area: refused, and the buffers are free again.
    ASSERT_TRUE(Buffer_Get(a)->Save("z.bin", 0, -1));
    Call("buffer_async_group_begin", {"g2"});
    Call("buffer_load_async", {a, "x.bin", 0, -1});
    Call("buffer_load_async", {b, "z.bin", 0, -1});
    EXPECT_EQ(Call("buffer_async_group_end").Int(), -1);
    EXPECT_EQ(g_errors, std::vector<std::string>{"Do not mix buffer loads from bundle and savedata in one group."});
    Harness_RunFrames(1);
    EXPECT_EQ(g_events, std::vector<std::string>{std::to_string(id) + " 1 0"});
    EXPECT_EQ(Buffer_Get(a)->data[0], 'x');
    EXPECT_EQ(Buffer_Get(b)->data[0], 'y');
    EXPECT_EQ(Buffer_Get(a)->inUseCount, 0);
    EXPECT_EQ(Buffer_Get(b)->inUseCount, 0);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("LOAD: numFiles 2, numBundleFiles 1"), std::string::npos);
}

}  // namespace
