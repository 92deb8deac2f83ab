#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/Host/System/HostFile.h"
#include "engine/Host/System/tests/TempFolder.h"

namespace {

// A folder "game" in a test's own folder; look-ups there stop ignoring case when the test ends.
class GameFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        ASSERT_EQ(mkdir((tmp / "game").c_str(), 0777), 0);
    }
    void TearDown() override { HostFile_SetGameFolder(nullptr); }
    TempFolder tmp;
};

void Put(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::string Backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// An allocator that counts what it hands out and takes back.
struct CountingAllocator {
    int allocated = 0;
    int released = 0;
    HostFileAllocator Get() {
        return {[](size_t bytes, void* self) {
                    ++static_cast<CountingAllocator*>(self)->allocated;
                    return std::malloc(bytes);
                },
                [](void* block, void* self) {
                    ++static_cast<CountingAllocator*>(self)->released;
                    std::free(block);
                },
                this};
    }
};

struct ReadResult {
    HostFileStatus status;
    std::string text;
};

ReadResult Read(const std::string& path, size_t maxBytes = 1 << 20) {
    CountingAllocator allocator;
    void* data = nullptr;
    size_t size = 0;
    const HostFileStatus status = HostFile_ReadAll(path.c_str(), maxBytes, allocator.Get(), &data, &size);
    ReadResult result{status, data ? std::string(static_cast<char*>(data), size) : "<none>"};
    if (data) {
        EXPECT_EQ(static_cast<char*>(data)[size], '\0') << path;
    }
    std::free(data);
    return result;
}

TEST(HostFileTest, EitherSeparatorReachesTheSameFile) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(mkdir((tmp / "sub").c_str(), 0777), 0);
    const std::string file = tmp / "sub/data.bin";
    ASSERT_EQ(HostFile_WriteAll(Backslashed(file).c_str(), "abc", 3), HostFileStatus::Ok);
    for (const std::string& path : {file, Backslashed(file), tmp.path() + "\\sub/data.bin"}) {
        EXPECT_EQ(Read(path).text, "abc") << path;
        const HostFileInfo info = HostFile_GetInfo(path.c_str());
        EXPECT_EQ(info.kind, HostFileKind::File) << path;
        EXPECT_EQ(info.size, 3) << path;
    }
    EXPECT_EQ(HostFile_GetInfo(Backslashed(tmp / "sub").c_str()).kind, HostFileKind::Directory);
    EXPECT_EQ(HostFile_GetInfo("/dev/null").kind, HostFileKind::Other);
    EXPECT_EQ(HostFile_GetInfo((tmp / "missing").c_str()).kind, HostFileKind::None);
    EXPECT_EQ(HostFile_GetInfo(nullptr).kind, HostFileKind::None);
}

TEST_F(GameFolderTest, LookUpsIgnoreCaseWhenTheExactNameIsMissing) {
    ASSERT_EQ(mkdir((tmp / "game/Local").c_str(), 0777), 0);
    Put(tmp / "game/Local/English.JSON", "english");
    Put(tmp / "game/options.ini", "lower");
    Put(tmp / "game/Options.ini", "capital");
    Put(tmp / "game/B.txt", "upper b");
    Put(tmp / "game/b.TXT", "lower b");
    ASSERT_EQ(mkdir((tmp / "game2").c_str(), 0777), 0);
    Put(tmp / "game2/File.txt", "beside");
    HostFile_SetGameFolder(Backslashed(tmp / "game/").c_str());

    struct Case {
        std::string path;
        const char* text;  // null: not found
    };
    const Case cases[] = {
        {tmp / "game/local/english.json", "english"},
        {Backslashed(tmp / "game/LOCAL/english.Json"), "english"},
        {tmp / "game/./Local//english.json", "english"},
        {tmp / "game/options.ini", "lower"},    // the exact name wins
        {tmp / "game/Options.ini", "capital"},  // over any other case
        {tmp / "game/b.txt", "upper b"},        // no exact name: the first in byte order
        {tmp / "game/Local/missing.json", nullptr},
        {tmp / "game/English.json", nullptr},         // parts keep their places
        {tmp / "game2/file.txt", nullptr},            // beside the folder, not in it
        {tmp / "GAME/options.ini", nullptr},          // the folder itself is exact
    };
    for (const Case& c : cases) {
        const ReadResult r = Read(c.path);
        if (c.text) {
            EXPECT_EQ(r.status, HostFileStatus::Ok) << c.path;
            EXPECT_EQ(r.text, c.text) << c.path;
            EXPECT_EQ(HostFile_GetInfo(c.path.c_str()).kind, HostFileKind::File) << c.path;
        } else {
            EXPECT_EQ(r.status, HostFileStatus::NotFound) << c.path;
        }
    }
    EXPECT_EQ(HostFile_GetInfo((tmp / "game/LOCAL").c_str()).kind, HostFileKind::Directory);

    // Writes make the name they are given.
    ASSERT_EQ(HostFile_Append((tmp / "game/local/new.txt").c_str(), "x", 1), HostFileStatus::NotFound);
    HostFile_SetGameFolder(nullptr);
    EXPECT_EQ(Read(tmp / "game/local/english.json").status, HostFileStatus::NotFound);
}

TEST_F(GameFolderTest, CaseFallbackNeverLeavesTheFolder) {
    ASSERT_EQ(mkdir((tmp / "outside").c_str(), 0777), 0);
    Put(tmp / "outside/Secret.txt", "secret");
    Put(tmp / "game/Inside.txt", "inside");
    ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "game/Link").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "outside/Secret.txt").c_str(), (tmp / "game/Alias.txt").c_str()), 0);
    HostFile_SetGameFolder((tmp / "game").c_str());

    const std::string blocked[] = {
        tmp / "game/../outside/secret.txt",  // ".." is never taken
        tmp / "game/link/secret.txt",        // nor a link, in any case
        tmp / "game/LINK/Secret.txt",
        tmp / "game/alias.txt",
        tmp / "outside/secret.txt",  // outside every game folder: exact names only
    };
    for (const std::string& path : blocked) EXPECT_EQ(Read(path).status, HostFileStatus::NotFound) << path;
    // Exact names are the caller's own: they are opened as given.
    EXPECT_EQ(Read(tmp / "game/Link/Secret.txt").text, "secret");
    EXPECT_EQ(Read(tmp / "game/../game/inside.txt").status, HostFileStatus::NotFound);
    EXPECT_EQ(Read(tmp / "game/inside.txt").text, "inside");
}

TEST(HostFileTest, ReadsThatCannotBeDoneSayWhy) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0666), 0);
    Put(tmp / "big", std::string(100, 'x'));
    Put(tmp / "locked", "locked");
    chmod((tmp / "locked").c_str(), 0);

    struct Case {
        std::string path;
        size_t maxBytes;
        HostFileStatus status;
    };
    std::vector<Case> cases = {
        {tmp / "missing", 1000, HostFileStatus::NotFound},
        {tmp / "missing/below", 1000, HostFileStatus::NotFound},
        {"", 1000, HostFileStatus::NotFound},
        {tmp / "dir", 1000, HostFileStatus::NotAFile},
        {tmp / "pipe", 1000, HostFileStatus::NotAFile},  // refused, not waited on
        {"/dev/zero", 1000, HostFileStatus::NotAFile},
        {tmp / "big", 99, HostFileStatus::TooLarge},
        {tmp / "big", 100, HostFileStatus::Ok},
        // Claims 0 bytes and then gives more: never half-read.
        {"/proc/self/status", 1000, HostFileStatus::Failed},
    };
    // The superuser reads every file.
    if (geteuid() != 0) cases.push_back({tmp / "locked", 1000, HostFileStatus::Denied});
    for (const Case& c : cases) {
        CountingAllocator allocator;
        void* data = reinterpret_cast<void*>(1);
        size_t size = 7;
        EXPECT_EQ(HostFile_ReadAll(c.path.c_str(), c.maxBytes, allocator.Get(), &data, &size), c.status) << c.path;
        EXPECT_EQ(allocator.allocated - allocator.released, c.status == HostFileStatus::Ok ? 1 : 0) << c.path;
        if (c.status == HostFileStatus::TooLarge) {
            EXPECT_EQ(allocator.allocated, 0) << "allocated before the check";
        }
        if (c.status != HostFileStatus::Ok) {
            EXPECT_EQ(data, nullptr) << c.path;
            EXPECT_EQ(size, 0u) << c.path;
        }
        std::free(c.status == HostFileStatus::Ok ? data : nullptr);

        HostFile file;
        const HostFileStatus opened = HostFile_Open(&file, c.path.c_str(), HostFileMode::Read);
        if (c.status == HostFileStatus::TooLarge || c.status == HostFileStatus::Failed) {
            EXPECT_EQ(opened, HostFileStatus::Ok) << c.path;
        } else {
            EXPECT_EQ(opened, c.status) << c.path;
        }
        EXPECT_EQ(HostFile_IsOpen(file), opened == HostFileStatus::Ok) << c.path;
        HostFile_Close(&file);
    }
    EXPECT_STREQ(HostFile_StatusText(HostFileStatus::TooLarge), "too large");
}

TEST(HostFileTest, WholeWritesReplaceAndLeaveNothingBehind) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0777), 0);
    const std::string path = tmp / "report.txt";
    ASSERT_EQ(HostFile_WriteAll(path.c_str(), "first version", 13), HostFileStatus::Ok);
    ASSERT_EQ(HostFile_WriteAll(path.c_str(), "second", 6), HostFileStatus::Ok);
    EXPECT_EQ(Read(path).text, "second");
    ASSERT_EQ(HostFile_WriteAll(path.c_str(), "", 0), HostFileStatus::Ok);
    EXPECT_EQ(Read(path).text, "");
    EXPECT_EQ(tmp.Names(), (std::set<std::string>{"dir", "report.txt"}));

    EXPECT_EQ(HostFile_WriteAll((tmp / "missing/report.txt").c_str(), "x", 1), HostFileStatus::NotFound);
    EXPECT_EQ(HostFile_WriteAll((tmp / "dir").c_str(), "x", 1), HostFileStatus::NotAFile);
    EXPECT_EQ(HostFile_WriteAll(nullptr, "x", 1), HostFileStatus::NotFound);
    EXPECT_EQ(tmp.Names(), (std::set<std::string>{"dir", "report.txt"}));
    EXPECT_EQ(tmp.Names("dir"), std::set<std::string>{});
}

TEST(HostFileTest, AppendsAndStreamsKeepEveryByteInOrder) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const std::string log = tmp / "log.txt";
    ASSERT_EQ(HostFile_Append(log.c_str(), "one\n", 4), HostFileStatus::Ok);
    ASSERT_EQ(HostFile_Append(Backslashed(log).c_str(), "two\n", 4), HostFileStatus::Ok);
    EXPECT_EQ(Read(log).text, "one\ntwo\n");
    EXPECT_EQ(HostFile_Append((tmp / "no/log.txt").c_str(), "x", 1), HostFileStatus::NotFound);
    EXPECT_EQ(HostFile_Append(tmp.path().c_str(), "x", 1), HostFileStatus::NotAFile);

    // Frames written one by one come back one by one, then nothing.
    const std::string recording = tmp / "input.rec";
    HostFile out;
    ASSERT_EQ(HostFile_Open(&out, recording.c_str(), HostFileMode::Write), HostFileStatus::Ok);
    for (char frame = 'a'; frame <= 'c'; ++frame) EXPECT_TRUE(HostFile_Write(&out, std::string(5, frame).data(), 5));
    HostFile_Close(&out);
    HostFile_Close(&out);  // twice: nothing
    EXPECT_FALSE(HostFile_Write(&out, "x", 1));
    HostFile in;
    ASSERT_EQ(HostFile_Open(&in, recording.c_str(), HostFileMode::Read), HostFileStatus::Ok);
    char frame[5];
    for (char expected = 'a'; expected <= 'c'; ++expected) {
        ASSERT_EQ(HostFile_Read(&in, frame, sizeof frame), sizeof frame);
        EXPECT_EQ(std::string(frame, 5), std::string(5, expected));
    }
    EXPECT_EQ(HostFile_Read(&in, frame, sizeof frame), 0u);
    HostFile_Close(&in);

    // Write empties what was there; Append adds to it.
    ASSERT_EQ(HostFile_Open(&out, recording.c_str(), HostFileMode::Write), HostFileStatus::Ok);
    HostFile_Close(&out);
    EXPECT_EQ(Read(recording).text, "");
    ASSERT_EQ(HostFile_Open(&out, recording.c_str(), HostFileMode::Append), HostFileStatus::Ok);
    EXPECT_TRUE(HostFile_Write(&out, "z", 1));
    HostFile_Close(&out);
    EXPECT_EQ(Read(recording).text, "z");
}

TEST(HostFileTest, WritesTakeRegularFilesOnlyAndNeverWait) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(mkdir((tmp / "dir").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0666), 0);
    struct Case {
        std::string path;
        HostFileStatus status;
    };
    const Case cases[] = {
        {tmp / "pipe", HostFileStatus::NotAFile},  // nobody reads it: refused, not waited on
        {tmp / "dir", HostFileStatus::NotAFile},
        {"/dev/null", HostFileStatus::NotAFile},  // a log may append to it (below)
        {tmp / "no/file", HostFileStatus::NotFound},
        {tmp / "new.rec", HostFileStatus::Ok},
    };
    for (HostFileMode mode : {HostFileMode::Write, HostFileMode::Append}) {
        for (const Case& c : cases) {
            const bool logToDevice = mode == HostFileMode::Append && c.path == "/dev/null";
            const HostFileStatus status = logToDevice ? HostFileStatus::Ok : c.status;
            HostFile file;
            EXPECT_EQ(HostFile_Open(&file, c.path.c_str(), mode), status) << c.path;
            EXPECT_EQ(HostFile_IsOpen(file), status == HostFileStatus::Ok) << c.path;
            HostFile_Close(&file);
        }
    }
    // With a reader on the pipe it opens at once, and is still no file.
    const int reader = open((tmp / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    HostFile file;
    EXPECT_EQ(HostFile_Open(&file, (tmp / "pipe").c_str(), HostFileMode::Write), HostFileStatus::NotAFile);
    close(reader);
}

TEST(HostFileTest, SameFileComparesWhatPathsNameNotTheirText) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    ASSERT_EQ(mkdir((tmp / "sub").c_str(), 0777), 0);
    Put(tmp / "data.win", "game");
    Put(tmp / "other.win", "game");
    ASSERT_EQ(link((tmp / "data.win").c_str(), (tmp / "hard.win").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "data.win").c_str(), (tmp / "soft.win").c_str()), 0);
    const HostFileInfo data = HostFile_GetInfo((tmp / "data.win").c_str());
    struct Case {
        std::string path;
        bool same;
    };
    const Case cases[] = {
        {tmp / "data.win", true},         {tmp / "sub/../data.win", true}, {Backslashed(tmp / "data.win"), true},
        {tmp / "hard.win", true},         {tmp / "soft.win", true},        {tmp / "other.win", false},
        {tmp / "missing.win", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HostFile_SameFile(data, HostFile_GetInfo(c.path.c_str())), c.same) << c.path;
    const HostFileInfo none = HostFile_GetInfo((tmp / "missing.win").c_str());
    EXPECT_FALSE(HostFile_SameFile(none, none));

    HostFile file;
    ASSERT_EQ(HostFile_Open(&file, (tmp / "hard.win").c_str(), HostFileMode::Read), HostFileStatus::Ok);
    EXPECT_TRUE(HostFile_SameFile(data, HostFile_GetOpenInfo(file)));
    EXPECT_EQ(HostFile_GetOpenInfo(file).size, 4);
    HostFile_Close(&file);
    EXPECT_EQ(HostFile_GetOpenInfo(file).kind, HostFileKind::None);
}

}  // namespace
