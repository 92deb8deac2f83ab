// zip_unzip: entries written under the named folder of the save area, and entries that would
// leave it (climbing, absolute, drive names, links) skipped.
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Files/Function/tests/FileFormatTestSupport.h"

namespace fileformattest {
namespace {

struct Entry {
    std::string name;
    std::string bytes;  // a name ending in '/' is a folder
    bool link = false;
};

class Zip : public FileFormatTest {
protected:
    static void WriteZip(const std::string& path, const std::vector<Entry>& entries) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const Entry& e : entries) {
            zip_int64_t index;
            if (!e.name.empty() && e.name.back() == '/') {
                index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_UTF_8);
            } else {
                zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
                index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
            }
            ASSERT_GE(index, 0) << e.name;
            if (e.link) zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
        }
        ASSERT_EQ(zip_close(archive), 0);
    }
    // Every file under the temporary root, relative to it.
    static std::vector<std::string> Files() {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root()))
            if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), root()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(Zip, WritesEveryFileEntryUnderTheFolder) {
    WriteZip(Save() + "pack.zip", {{"dir/", ""}, {"dir/a.txt", "hello"}, {"b.txt", "world"}, {"empty.txt", ""}});
    EXPECT_EQ(Call("zip_unzip", {"s:pack.zip", "s:out"}), "n:4");
    EXPECT_EQ(ReadFile(Save() + "out/dir/a.txt"), "hello");
    EXPECT_EQ(ReadFile(Save() + "out/b.txt"), "world");
    EXPECT_EQ(Files(), (std::vector<std::string>{"save/out/b.txt", "save/out/dir/a.txt", "save/pack.zip"}));
}

TEST_F(Zip, EntriesThatWouldLeaveTheFolderAreSkipped) {
    const std::vector<Entry> hostile = {
        {"../escape.txt", "x"}, {"/abs.txt", "x"},       {"dir/../../up.txt", "x"}, {"..\\win.txt", "x"},
        {"C:drive.txt", "x"},   {"link", "/etc/passwd", true}, {"fine.txt", "ok"},
    };
    WriteZip(Bundle() + "evil.zip", hostile);
    EXPECT_EQ(Call("zip_unzip", {"s:evil.zip", "s:out"}), "n:7");
    EXPECT_EQ(Files(), (std::vector<std::string>{"bundle/evil.zip", "save/out/fine.txt"}));
    EXPECT_NE(Logs().find("UNZIP: skipping entry ../escape.txt"), std::string::npos) << Logs();
    // A folder argument that climbs stays inside the save area too.
    EXPECT_EQ(Call("zip_unzip", {"s:evil.zip", "s:../../.."}), "n:7");
    for (const std::string& f : Files()) EXPECT_TRUE(f.rfind("save/", 0) == 0 || f == "bundle/evil.zip") << f;
}

TEST_F(Zip, AnArchiveThatCannotBeOpenedGivesZero) {
    EXPECT_EQ(Call("zip_unzip", {"s:none.zip", "s:out"}), "n:0");
    EXPECT_NE(Logs().find("Unable to open " + Save() + "none.zip for decompression"), std::string::npos) << Logs();
    WriteFile(Save() + "junk.zip", "PK\x03\x04 not really a zip");
    EXPECT_EQ(Call("zip_unzip", {"s:junk.zip", "s:out"}), "n:0");
    EXPECT_FALSE(std::filesystem::exists(Save() + "out"));
}

}  // namespace
}  // namespace fileformattest
