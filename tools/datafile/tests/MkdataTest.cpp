#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/datafile/Manifest.h"
#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/tests/ChunkBytes.h"

using datafile_test::PayloadOf;
using datafile_test::TextAt;
using datafile_test::WordAt;

namespace {

// A temporary folder with a manifest and the files it names; removed afterwards.
class MkdataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mkdataXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        datafile::RgbaImage red(2, 3);
        for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = red.pixels[i + 3] = 255;
        Write("red.png", datafile::EncodePng(red));
        Write("beep.wav", std::string("RIFFbeep"));
        Write("plain.vsh", std::string("#version 330 core\nvoid main() {}\n"));
        Write("plain.fsh", std::string("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    template <class Bytes>
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(m_dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Manifest(const std::string& json) {
        Write("manifest.json", json);
        return m_dir + "/manifest.json";
    }

    std::string m_dir;
};

const char* const kManifest = R"({
  "header": {"version": 17, "projectName": "Tiny", "gameId": 7, "windowWidth": 320,
             "windowHeight": 240, "flags": 32768, "frameRate": 60},
  "options": {"newAudio": true, "constants": {"@@SleepMargin": "2"}},
  "pageSize": 256,
  "code": ["tsl_Object_objBall_Create_0", "tsl_Script_scrHello"],
  "globalScripts": ["tsl_Script_scrHello"],
  "sprites": [{"name": "sprBall", "images": ["red.png", "red.png"], "xOrigin": 1}],
  "objects": [{"name": "objBall", "sprite": "sprBall",
               "events": [{"type": 0, "code": "tsl_Object_objBall_Create_0"}]}],
  "rooms": [{"name": "rmStart", "width": 320, "height": 240,
             "instances": [{"object": "objBall", "x": 10, "y": 20},
                           {"object": "objBall", "x": 30, "y": 40, "id": 100050}]},
            {"name": "rmSecond"}],
  "scripts": [{"name": "scrHello", "code": "tsl_Script_scrHello"}],
  "audioGroups": ["audiogroup_default"],
  "sounds": [{"name": "sndBeep", "file": "beep.wav", "data": "beep.wav"}],
  "shaders": [{"name": "shPlain", "vertex": "plain.vsh", "fragment": "plain.fsh",
               "attributes": ["in_Position"]}],
  "fonts": [{"name": "fntMain", "size": 12, "image": "red.png",
             "glyphs": [{"char": 65, "x": 0, "y": 0, "w": 2, "h": 3}, {"char": 32, "w": 1, "h": 1}]}],
  "timelines": [{"name": "tlIntro", "moments": [{"time": 0, "code": "tsl_Script_scrHello"}, {"time": 30}]}]
})";

TEST_F(MkdataTest, BuildsEveryChunkTheManifestNames) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(Manifest(kManifest), file, error)) << error;
    ASSERT_EQ(WordAt(file, 4), file.size() - 8);

    const size_t gen8 = PayloadOf(file, "GEN8");
    EXPECT_EQ(file[gen8 + 1], 17);
    EXPECT_EQ(TextAt(file, WordAt(file, gen8 + 40)), "Tiny");
    EXPECT_EQ(TextAt(file, WordAt(file, gen8 + 100)), "Tiny");  // display name defaults to it
    EXPECT_EQ(WordAt(file, gen8 + 12), 100050u);  // the largest placed instance id
    EXPECT_EQ(WordAt(file, gen8 + 128), 2u);      // every room, in manifest order
    EXPECT_EQ(WordAt(file, gen8 + 136), 1u);

    const size_t optn = PayloadOf(file, "OPTN");
    EXPECT_EQ(WordAt(file, optn + 8) & (1u << 2), 1u << 2);
    EXPECT_EQ(TextAt(file, WordAt(file, optn + 64)), "@@SleepMargin");

    const size_t code = PayloadOf(file, "CODE");
    ASSERT_EQ(WordAt(file, code), 2u);
    const size_t script = WordAt(file, code + 8);
    EXPECT_EQ(TextAt(file, WordAt(file, script)), "tsl_Script_scrHello");
    EXPECT_EQ(WordAt(file, script + 4), 0u);  // compiled code: no bytecode
    EXPECT_EQ(WordAt(file, PayloadOf(file, "GLOB") + 4), 1u);

    const size_t scpt = PayloadOf(file, "SCPT");
    EXPECT_EQ(WordAt(file, WordAt(file, scpt + 4) + 4), 1u);

    const size_t tpag = PayloadOf(file, "TPAG");
    EXPECT_EQ(WordAt(file, tpag), 3u);  // one entry per sprite frame and font atlas
    const size_t txtr = PayloadOf(file, "TXTR");
    ASSERT_EQ(WordAt(file, txtr), 1u);
    const size_t image = WordAt(file, WordAt(file, txtr + 4) + 8);  // version-2 layout
    EXPECT_EQ(std::string(file.begin() + image + 1, file.begin() + image + 4), "PNG");

    for (const char* tag : {"SPRT", "OBJT", "ROOM", "SOND", "AGRP", "SHDR", "TMLN", "FONT"}) {
        EXPECT_NO_THROW(PayloadOf(file, tag)) << tag;
    }
    const size_t audo = PayloadOf(file, "AUDO");
    EXPECT_EQ(WordAt(file, WordAt(file, audo + 4)), 8u);
}

TEST_F(MkdataTest, CommandLineWritesTheFile) {
    const std::string manifest = Manifest(kManifest);
    const std::string out = m_dir + "/data.win";
    const char* argv[] = {"mkdata", manifest.c_str(), out.c_str()};
    ASSERT_EQ(datafile::MkdataMain(3, argv), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(manifest, built, error));
    EXPECT_EQ(written, built);
}

// Each bad manifest is refused with a message naming the key, and the tool exits with 1.
TEST_F(MkdataTest, BadManifestsNameTheKey) {
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {R"({"options": {}})", "\"header\": missing"},
        {R"({"header": {}, "objets": []})", "\"objets\": unknown key"},
        {R"({"header": {"version": 300}})", "\"header.version\": out of range"},
        {R"({"header": {}, "options": {"newAudio": 1}})", "\"options.newAudio\": expected true or false"},
        {R"({"header": {}, "sprites": [{"name": "s", "images": ["missing.png"]}]})",
         "\"sprites[0].images[0]\": cannot read"},
        {R"({"header": {}, "sprites": [{"name": "s", "images": ["beep.wav"]}]})",
         "\"sprites[0].images[0]\": not a PNG image"},
        {R"({"header": {}, "objects": [{"name": "o"}],
             "rooms": [{"name": "r", "instances": [{"object": "x"}]}]})",
         "\"rooms[0].instances[0].object\": no object named \"x\""},
        {R"({"header": {}, "objects": [{"name": "o"}, {"name": "o"}]})", "duplicate object name"},
        {R"({"header": {}, "objects": [{"name": "o"}],
             "rooms": [{"name": "r", "instances": [{"object": "o"}, {"object": "o", "id": 100001}]}]})",
         "\"rooms[0].instances[1].id\": instance id 100001 is used twice"},
        {R"({"header": {}, "scripts": [{"name": "s", "code": 3}]})", "\"scripts[0].code\": out of range"},
        {R"({"header": {"guid": "12"}})", "\"header.guid\""},
        {R"({"header": {}, "fonts": [{"name": "f", "image": "red.png", "glyphs": [{"char": 65, "x": 2}]}]})",
         "\"fonts[0].glyphs[0].x\": out of range 0..1"},
        {R"({"header": {}, "timelines": [{"name": "t", "moments": [{"time": 5}, {"time": 5}]}]})",
         "\"timelines[0].moments[1].time\": moments must be in ascending time order"},
        {R"({"header": )", "cannot read the manifest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string manifest = Manifest(c.json);
        std::vector<uint8_t> file;
        std::string error;
        EXPECT_FALSE(datafile::BuildDataFileFromManifest(manifest, file, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        const std::string out = m_dir + "/data.win";
        const char* argv[] = {"mkdata", manifest.c_str(), out.c_str()};
        testing::internal::CaptureStderr();
        EXPECT_EQ(datafile::MkdataMain(3, argv), 1);
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
