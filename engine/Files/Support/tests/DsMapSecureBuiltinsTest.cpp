// ds_map_secure_save and _load, to files in the save folder and through buffers, with stand-ins
// for the JSON conversion: the map's JSON is a fixed text, and a loaded map keeps the text it
// was given under "json".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Support/DataStructures/DsSecure.h"
#include "engine/Files/Support/tests/DsBuiltinsTestSupport.h"
#include "engine/Platform/MemoryManager.h"

namespace dstest {
namespace {

class DsMapSecure : public DsBuiltinTest {
protected:
    void SetUp() override {
        DsBuiltinTest::SetUp();
        char pattern[] = "/tmp/ds_secure_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder() = std::string(pattern) + "/";
        buffer() = nullptr;
        static const LoadSaveAreas kAreas = {[] { return folder().c_str(); }, [] { return folder().c_str(); }};
        LoadSave_SetAreas(&kAreas);
        DsBuiltins_SetHooks({CountingDraw, Encode, Decode, [](int32_t index) { return index == 0 ? buffer() : nullptr; }});
    }
    void TearDown() override {
        LoadSave_SetAreas(nullptr);
        std::filesystem::remove_all(folder());
        DsBuiltinTest::TearDown();
    }

    static std::string& folder() {
        static std::string f;
        return f;
    }
    static IBuffer*& buffer() {
        static IBuffer* b = nullptr;
        return b;
    }
    static char* Encode(int32_t) {
        const char json[] = "{ \"hp\": 3 }";
        auto* text = static_cast<char*>(MemoryManager_Alloc(sizeof json, __FILE__, __LINE__, true));
        std::memcpy(text, json, sizeof json);
        return text;
    }
    static int32_t Decode(const char* json) {
        if (json[0] != '{') return -1;
        const int32_t map = DsMap_Create();
        DsMap_AddString(map, "json", json);
        return map;
    }
    static std::string Json(const std::string& shown) {
        DsMutexGuard guard;
        const CDS_Map* map = DsMap_Get(std::atoi(shown.c_str() + 2));
        const CDS_MapEntry* e = map ? map->FindText("json") : nullptr;
        return e ? Show(&e->value) : "(none)";
    }
    static std::string FileText(const char* name) {
        std::ifstream in(folder() + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DsMapSecure, FilesInTheSaveFolderRoundTrip) {
    Call("ds_map_create", {});
    EXPECT_EQ(Call("ds_map_secure_save", {"n:0", "s:slot.dat"}), "n:0");
    const std::string file = FileText("slot.dat");
    ASSERT_GT(file.size(), DS_SECURE_SIGNATURE_LENGTH);
    EXPECT_TRUE(DsSecure_CheckSignature(file.c_str()));
    const std::string loaded = Call("ds_map_secure_load", {"s:slot.dat"});
    EXPECT_EQ(loaded, "n:1");
    EXPECT_EQ(Json(loaded), "s:{ \"hp\": 3 }");

    // A missing map is saved as the empty object.
    Call("ds_map_secure_save", {"n:5", "s:none.dat"});
    EXPECT_EQ(Json(Call("ds_map_secure_load", {"s:none.dat"})), "s:{ }");
    EXPECT_FALSE(Reported(kDsNoSuchStructure));
}

TEST_F(DsMapSecure, FilesThatAreNoMapsLoadAsMinusOne) {
    Call("ds_map_create", {});
    char* other = DsSecure_SignatureFor("another machine");
    std::ofstream(folder() + "other.dat") << other << "e30A";
    MemoryManager_Free(other);
    std::ofstream(folder() + "short.dat") << "abc";
    const CallCase cases[] = {
        {"ds_map_secure_load", {"s:missing.dat"}, "n:-1"},
        {"ds_map_secure_load", {"s:other.dat"}, "n:-1"},
        {"ds_map_secure_load", {"s:short.dat"}, "n:-1"},
        // Names that would leave the save folder are neither written nor read.
        {"ds_map_secure_save", {"n:0", "s:../out.dat"}, "n:0"},
        {"ds_map_secure_save", {"n:0", "s:/tmp/out.dat"}, "n:0"},
        {"ds_map_secure_load", {"s:a\\..\\..\\x.dat"}, "n:-1"},
        {"ds_map_secure_load", {"s:"}, "n:-1"},
    };
    for (const CallCase& c : cases) EXPECT_EQ(Call(c.name, c.args), c.expect) << c.args.back();
    EXPECT_FALSE(std::filesystem::exists(folder() + "../out.dat"));
    EXPECT_FALSE(Reported(""));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(DsMapSecure, BuffersFromTheirPosition) {
    Call("ds_map_create", {});
    char* text = DsSecure_Encode("{ \"b\": 1 }");
    const std::string bytes = std::string("junk") + text;
    MemoryManager_Free(text);
    Buffer_Standard stored(static_cast<int32_t>(bytes.size()), BUFFER_GROW, 1);
    std::memcpy(stored.data, bytes.data(), bytes.size());
    stored.position = 4;
    buffer() = &stored;
    EXPECT_EQ(Json(Call("ds_map_secure_load_buffer", {"n:0"})), "s:{ \"b\": 1 }");
    EXPECT_EQ(Call("ds_map_secure_load_buffer", {"n:1"}), "n:-1");
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {"n:0", "n:3"}), "n:-1");
    EXPECT_EQ(TakeErrors(), " !Illegal Buffer Index 3");
}

}  // namespace
}  // namespace dstest
