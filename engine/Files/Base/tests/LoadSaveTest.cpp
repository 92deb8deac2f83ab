#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Base/tests/SandboxFixture.h"
#include "engine/Files/Support/SupportStream.h"
#include "engine/Platform/MemoryManager.h"

namespace {

using LoadSaveTest = SandboxTest;

std::string BundlePath(const std::string& name) {
    char out[kLoadSavePathBytes] = "x";
    EXPECT_EQ(LoadSave_GetBundlePath(out, sizeof out, name.c_str()), 0) << name;
    return out;
}

std::string SavePath(const std::string& name) {
    char out[kLoadSavePathBytes] = "x";
    EXPECT_EQ(LoadSave_GetSavePath(out, sizeof out, name.c_str()), 0) << name;
    return out;
}

// The whole file as the sandbox reads it, or "(null)".
std::string Read(const char* name) {
    size_t size = 0;
    uint8_t* data = LoadSave_ReadFile(name, &size);
    std::string text = data ? std::string(reinterpret_cast<char*>(data), size) : "(null)";
    MemoryManager_Free(data);
    return text;
}

TEST_F(LoadSaveTest, NamesResolveInsideEachArea) {
    ASSERT_EQ(mkdir((tmp / "bundle/Sub").c_str(), 0777), 0);
    ASSERT_EQ(symlink((tmp / "bundle/Sub").c_str(), (tmp / "bundle/inner").c_str()), 0);
    struct Case {
        std::string name, bundle, save;
    } cases[] = {
        {"data.txt", s_bundle + "data.txt", s_save + "data.txt"},
        {"a\\b.txt", s_bundle + "a/b.txt", s_save + "a/b.txt"},
        {"./a/./b/../c.txt", s_bundle + "a/c.txt", s_save + "a/c.txt"},
        {"inner/x", s_bundle + "inner/x", s_save + "inner/x"},  // a link that stays inside
        // working_directory and game_save_id prefixes: the bundle's is read there and written
        // to the same place in the save area; the save area's is never read from the bundle.
        {s_bundle + "maps/1.txt", s_bundle + "maps/1.txt", s_save + "maps/1.txt"},
        {s_save + "slot/0.sav", "", s_save + "slot/0.sav"},
        {s_save + "x/../y.sav", "", s_save + "y.sav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BundlePath(c.name), c.bundle) << c.name;
        EXPECT_EQ(SavePath(c.name), c.save) << c.name;
    }
    EXPECT_EQ(s_log, "");
}

TEST_F(LoadSaveTest, HostilePathsNeverLeaveTheAreas) {
    ASSERT_EQ(mkdir((tmp / "outside").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((tmp / "bundle2").c_str(), 0777), 0);
    Put(tmp / "outside/secret", "secret");
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "save/link").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "bundle/link").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "outside/none").c_str(), (tmp / "save/dangling").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "outside/none").c_str(), (tmp / "bundle/dangling").c_str()), 0);
    const std::string names[] = {
        "../x", "..\\x", "a/../../x", "/etc/passwd", "\\etc\\passwd", "C:\\x", "c:/x", "", "..", ".", "a/..",
        "link/secret",          // a link inside that points out
        "dangling",             // opening it for writing would create its target outside
        tmp / "outside/secret", s_save + "../outside/secret", tmp / "bundle2/x",  // a sibling sharing the prefix
        std::string(5000, 'a'),
    };
    for (const std::string& name : names) {
        for (auto resolve : {LoadSave_GetBundlePath, LoadSave_GetSavePath}) {
            char out[kLoadSavePathBytes] = "x";
            resolve(out, sizeof out, name.c_str());
            EXPECT_STREQ(out, "") << name;
        }
    }
    EXPECT_NE(s_log.find("Error! not allowing file operation with filename '/etc/passwd'.\n"), std::string::npos);
    EXPECT_FALSE(LoadSave_WriteSaveFile("link/secret", "x", 1));
    EXPECT_FALSE(LoadSave_WriteSaveFile("dangling", "x", 1));
    EXPECT_EQ(Read("link/secret"), "(null)");
    EXPECT_EQ(Get(tmp / "outside/secret"), "secret");
    EXPECT_EQ(Get(tmp / "outside/none"), "(missing)");
}

TEST_F(LoadSaveTest, NullNamesSmallResultsAndMissingAreasGiveNothing) {
    char out[16] = "x";
    EXPECT_EQ(LoadSave_GetBundlePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    // A path that does not fit is refused whole, never cut.
    EXPECT_EQ(LoadSave_GetSavePath(out, sizeof out, "a-long-enough-name.txt"), -1);
    EXPECT_STREQ(out, "");
    LoadSave_SetAreas(nullptr);
    s_log.clear();
    EXPECT_EQ(SavePath("data.txt"), "");
    EXPECT_EQ(s_log, "");  // no save area yet is no refusal
    EXPECT_FALSE(LoadSave_WriteSaveFile("data.txt", "x", 1));
}

TEST_F(LoadSaveTest, ReadsTryTheSaveAreaThenTheBundleAndWritesGoToTheSaveArea) {
    Put(s_bundle + "Data.TXT", "bundle");
    EXPECT_TRUE(LoadSave_BundleFileExists("data.txt"));  // the bundle ignores case
    EXPECT_FALSE(LoadSave_SaveFileExists("data.txt"));
    EXPECT_EQ(Read("data.txt"), "bundle");
    ASSERT_TRUE(LoadSave_WriteSaveFile("data.txt", "saved", 5));
    EXPECT_EQ(Read("data.txt"), "saved");
    EXPECT_EQ(Get(s_bundle + "Data.TXT"), "bundle");
    ASSERT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", "\0\1", 2));  // folders made
    EXPECT_EQ(Get(s_save + "deep/er/file.bin"), std::string("\0\1", 2));
    EXPECT_TRUE(LoadSave_DeleteSaveFile("deep/er/file.bin"));
    EXPECT_FALSE(LoadSave_SaveFileExists("deep/er/file.bin"));
    HostFileStatus status = HostFileStatus::Ok;
    size_t size = 0;
    EXPECT_EQ(LoadSave_ReadSaveFile("none", &size, &status), nullptr);
    EXPECT_EQ(status, HostFileStatus::NotFound);
    EXPECT_EQ(LoadSave_ReadSaveFile("data.txt", &size, &status, 4), nullptr);
    EXPECT_EQ(status, HostFileStatus::TooLarge);
}

TEST_F(LoadSaveTest, OnlySingleFilesTheUserNamedArePermitted) {
    Put(tmp / "Chosen.txt", "mine");
    const std::string chosen = tmp / "chosen.txt";
    EXPECT_EQ(BundlePath(chosen), "");
    ASSERT_NE(LoadSave_PermitAdd(&g_LoadSaveReadPermits, (tmp / "Chosen.txt").c_str(), 0), nullptr);
    EXPECT_EQ(BundlePath(chosen), chosen);  // matched without regard to case
    EXPECT_EQ(SavePath(chosen), "");        // reading it does not permit writing it
    s_log.clear();
    EXPECT_EQ(LoadSave_PermitAdd(&g_LoadSaveWritePermits, tmp.path().c_str(), 1), nullptr);
    EXPECT_NE(s_log.find("Not adding the folder"), std::string::npos);
    EXPECT_EQ(SavePath(tmp / "x.txt"), "");
    EXPECT_FALSE(LoadSave_PermitListHasFolder(g_LoadSaveWritePermits, tmp.path().c_str()));
    // A file the user chose inside the bundle is still written to the save area, with a warning.
    ASSERT_NE(LoadSave_PermitAdd(&g_LoadSaveWritePermits, (s_bundle + "opts.txt").c_str(), 0), nullptr);
    s_log.clear();
    EXPECT_EQ(SavePath(s_bundle + "opts.txt"), s_save + "opts.txt");
    EXPECT_EQ(s_log, "Warning! Save location - redirected to: '" + s_save + "opts.txt'\n");
    EXPECT_TRUE(LoadSave_PermitListMatches(g_LoadSaveReadPermits, chosen.c_str()));
}

TEST_F(LoadSaveTest, StreamsLoadWholeFilesAfterASkip) {
    Put(s_bundle + "blob.bin", "HEADbody");
    SupportStream s;
    s.WriteInteger(7);
    s.LoadFile("blob.bin", 4);
    ASSERT_EQ(s.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 4), "body");
    EXPECT_EQ(s.GetPosition(), 4);  // kept
    s.LoadFile("blob.bin", 9);       // a skip past the end leaves it empty
    EXPECT_EQ(s.GetSize(), 0);
    s.LoadFile("missing.bin", 0);
    EXPECT_EQ(s.GetSize(), 0);
}

TEST_F(LoadSaveTest, SearchesListTheSaveAreaThenTheBundleByAttributes) {
    Put(s_save + "a.sav", "");
    Put(s_save + ".hidden.sav", "");
    Put(s_bundle + "B.SAV", "");
    Put(s_bundle + "a.sav", "");
    Put(s_bundle + "locked.sav", "");
    ASSERT_EQ(chmod((s_bundle + "locked.sav").c_str(), 0444), 0);
    ASSERT_EQ(mkdir((s_bundle + "dir.sav").c_str(), 0777), 0);
    Put(s_bundle + "other.txt", "");
    const auto find = [](int32_t mask) {
        std::vector<std::string> names;
        File_FindMatching([](void* list, const char* name) { static_cast<std::vector<std::string>*>(list)->push_back(name); },
                          &names, SavePath("*.sav").c_str(), BundlePath("*.sav").c_str(), mask);
        return names;
    };
    struct Case {
        int32_t mask;
        std::set<std::string> save, bundle;
    } cases[] = {
        {0, {"a.sav", ".hidden.sav"}, {"B.SAV", "a.sav", "locked.sav"}},
        {0x10, {"a.sav", ".hidden.sav"}, {"B.SAV", "a.sav", "locked.sav", "dir.sav"}},
        {0x01, {}, {"locked.sav"}},
        {0x02, {".hidden.sav"}, {}},
        {0x20, {"a.sav", ".hidden.sav"}, {"B.SAV", "a.sav", "locked.sav"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = find(c.mask);
        ASSERT_EQ(names.size(), c.save.size() + c.bundle.size()) << c.mask;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + c.save.size()), c.save) << c.mask;
        EXPECT_EQ(std::set<std::string>(names.begin() + c.save.size(), names.end()), c.bundle) << c.mask;
    }
    EXPECT_EQ(File_GetAttributes(BundlePath("LOCKED.sav").c_str()), 0x21);
    EXPECT_EQ(File_GetAttributes(BundlePath("dir.sav").c_str()), 0x10);
    EXPECT_EQ(File_GetAttributes(BundlePath("none").c_str()), 0);
    EXPECT_EQ(File_GetAttributes(""), 0);
}

}  // namespace
