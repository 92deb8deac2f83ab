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
  "backgrounds": [{"name": "bgTiles", "image": "red.png",
                   "tileSet": {"tileWidth": 1, "tileHeight": 1, "columns": 2, "tiles": [0, 1, 2]}}],
  "objects": [{"name": "objBall", "sprite": "sprBall",
               "events": [{"type": 0, "code": "tsl_Object_objBall_Create_0"}]}],
  "rooms": [{"name": "rmStart", "width": 320, "height": 240,
             "instances": [{"object": "objBall", "x": 10, "y": 20},
                           {"object": "objBall", "x": 30, "y": 40, "id": 100050}],
             "viewsEnabled": true, "views": [{"wview": 160, "object": "objBall"}],
             "backgrounds": [{"background": "bgTiles", "htiled": true}],
             "tiles": [{"background": "bgTiles", "x": 4, "width": 1, "height": 1}],
             "layers": [{"type": "background", "name": "Sky", "background": {"sprite": "sprBall"}},
                        {"type": "instances", "instances": [100050]},
                        {"type": "assets", "tiles": [{"sprite": "sprBall"}], "sprites": [{"sprite": 0, "x": 3}]},
                        {"type": "tilemap", "tileSet": "bgTiles", "width": 2, "height": 1, "cells": [1, 2]}]},
            {"name": "rmSecond"}],
  "scripts": [{"name": "scrHello", "code": "tsl_Script_scrHello"}],
  "audioGroups": ["audiogroup_default"],
  "sounds": [{"name": "sndBeep", "file": "beep.wav", "data": "beep.wav"}],
  "shaders": [{"name": "shPlain", "vertex": "plain.vsh", "fragment": "plain.fsh",
               "attributes": ["in_Position"]}],
  "fonts": [{"name": "fntMain", "size": 12, "image": "red.png",
             "glyphs": [{"char": 65, "x": 0, "y": 0, "w": 2, "h": 3}, {"char": 32, "w": 1, "h": 1}]}],
  "timelines": [{"name": "tlIntro", "moments": [{"time": 0, "code": "tsl_Script_scrHello"}, {"time": 30}]}],
  "extensions": [{"name": "extNative", "files": [{"fileName": "native.so", "initFunction": "native_init",
                  "functions": [{"name": "native_add", "id": 3, "argumentTypes": [2, 2]}]}]}],
  "languages": {"keys": ["hello"], "languages": [{"name": "English", "region": "en", "texts": ["Hello"]}]},
  "variables": {"globalCount": 1, "variables": [{"name": "score", "instanceKind": -5}, {"name": "x"}]},
  "functions": ["show_debug_message"],
  "codeLocals": [{"code": "tsl_Script_scrHello", "locals": ["i"]}],
  "textureGroups": [{"name": "Default", "texturePages": [0], "sprites": ["sprBall"], "fonts": ["fntMain"],
                     "tileSets": ["bgTiles"]}],
  "embeddedImages": [{"name": "__particle", "image": "red.png"}]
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
    EXPECT_EQ(WordAt(file, tpag), 5u);  // sprite frames, background, font atlas, embedded image
    const size_t txtr = PayloadOf(file, "TXTR");
    ASSERT_EQ(WordAt(file, txtr), 1u);
    const size_t image = WordAt(file, WordAt(file, txtr + 4) + 8);  // version-2 layout
    EXPECT_EQ(std::string(file.begin() + image + 1, file.begin() + image + 4), "PNG");

    for (const char* tag : {"SPRT", "OBJT", "ROOM", "SOND", "AGRP", "SHDR", "TMLN", "FONT", "BGND"}) {
        EXPECT_NO_THROW(PayloadOf(file, tag)) << tag;
    }
    const size_t audo = PayloadOf(file, "AUDO");
    EXPECT_EQ(WordAt(file, WordAt(file, audo + 4)), 8u);
}

// The chunks of the newer keys, read back at the words their layouts give.
TEST_F(MkdataTest, BuildsCodeTablesExtensionsAndLanguages) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(Manifest(kManifest), file, error)) << error;
    auto text = [&](size_t at) { return TextAt(file, WordAt(file, at)); };

    const size_t lang = PayloadOf(file, "LANG");
    EXPECT_EQ(WordAt(file, lang + 4), 1u);  // languages
    EXPECT_EQ(WordAt(file, lang + 8), 1u);  // keys
    EXPECT_EQ(text(lang + 12), "hello");
    EXPECT_EQ(text(lang + 16), "English");
    EXPECT_EQ(text(lang + 20), "en");
    EXPECT_EQ(text(lang + 24), "Hello");

    const size_t extn = PayloadOf(file, "EXTN");
    ASSERT_EQ(WordAt(file, extn), 1u);
    const size_t package = WordAt(file, extn + 4);
    EXPECT_EQ(text(package), "extNative");
    ASSERT_EQ(WordAt(file, package + 12), 1u);
    const size_t extFile = WordAt(file, package + 16);
    EXPECT_EQ(text(extFile), "native.so");
    EXPECT_EQ(WordAt(file, extFile + 4), 0u);  // no final function
    EXPECT_EQ(text(extFile + 8), "native_init");
    ASSERT_EQ(WordAt(file, extFile + 16), 1u);
    const size_t function = WordAt(file, extFile + 20);
    EXPECT_EQ(text(function), "native_add");
    EXPECT_EQ(WordAt(file, function + 4), 3u);
    EXPECT_EQ(text(function + 16), "native_add");  // the external name defaults to the name
    EXPECT_EQ(WordAt(file, function + 20), 2u);
    EXPECT_EQ(WordAt(file, function + 24), 2u);

    const size_t vari = PayloadOf(file, "VARI");
    EXPECT_EQ(WordAt(file, vari), 1u);
    EXPECT_EQ(text(vari + 12), "score");
    EXPECT_EQ(static_cast<int32_t>(WordAt(file, vari + 16)), -5);
    EXPECT_EQ(WordAt(file, vari + 24), 0u);  // compiled code: no occurrences
    EXPECT_EQ(text(vari + 32), "x");
    EXPECT_EQ(static_cast<int32_t>(WordAt(file, vari + 36)), -1);

    const size_t func = PayloadOf(file, "FUNC");
    ASSERT_EQ(WordAt(file, func), 1u);
    EXPECT_EQ(text(func + 4), "show_debug_message");
    ASSERT_EQ(WordAt(file, func + 16), 1u);  // the code-locals section
    EXPECT_EQ(text(func + 20), "tsl_Script_scrHello");
    ASSERT_EQ(WordAt(file, func + 24), 1u);
    EXPECT_EQ(text(func + 28), "i");
}

TEST_F(MkdataTest, BuildsTileSetsTextureGroupsAndEmbeddedImages) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(Manifest(kManifest), file, error)) << error;

    const size_t background = WordAt(file, PayloadOf(file, "BGND") + 4);
    EXPECT_EQ(WordAt(file, background + 20), 2u);  // tile-set version
    EXPECT_EQ(WordAt(file, background + 24), 1u);  // tile width
    EXPECT_EQ(WordAt(file, background + 40), 2u);  // columns
    EXPECT_EQ(WordAt(file, background + 44), 1u);  // frames per tile
    EXPECT_EQ(WordAt(file, background + 48), 3u);  // tile count, from the tiles given
    EXPECT_EQ(WordAt(file, background + 72), 2u);  // the third tile

    const size_t tgin = PayloadOf(file, "TGIN");
    EXPECT_EQ(WordAt(file, tgin), 1u);
    ASSERT_EQ(WordAt(file, tgin + 4), 1u);
    const size_t group = WordAt(file, tgin + 8);
    EXPECT_EQ(TextAt(file, WordAt(file, group)), "Default");
    const uint32_t listCounts[] = {1, 1, 0, 1, 1};  // pages, sprites, skeletal, fonts, tile sets
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(WordAt(file, WordAt(file, group + 4 + 4 * k)), listCounts[k]) << k;

    const size_t embi = PayloadOf(file, "EMBI");
    ASSERT_EQ(WordAt(file, embi + 4), 1u);
    EXPECT_EQ(TextAt(file, WordAt(file, embi + 8)), "__particle");
    const size_t tpag = PayloadOf(file, "TPAG");
    EXPECT_EQ(WordAt(file, embi + 12), WordAt(file, tpag + 4 + 4 * 4));  // the last image packed

    // Groups are linked while TXTR is read and embedded images need their textures.
    EXPECT_LT(tgin, PayloadOf(file, "TXTR"));
    EXPECT_GT(embi, PayloadOf(file, "TXTR"));
}

TEST_F(MkdataTest, BuildsRoomViewsBackgroundsTilesAndLayers) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(Manifest(kManifest), file, error)) << error;
    const size_t room = WordAt(file, PayloadOf(file, "ROOM") + 4);
    EXPECT_EQ(WordAt(file, room + 36), 1u | 2u << 16);  // views enabled, a generation with layers

    const size_t backgrounds = WordAt(file, room + 40);
    ASSERT_EQ(WordAt(file, backgrounds), 1u);
    const size_t background = WordAt(file, backgrounds + 4);
    EXPECT_EQ(WordAt(file, background), 1u);       // visible by default
    EXPECT_EQ(WordAt(file, background + 8), 0u);   // bgTiles
    EXPECT_EQ(WordAt(file, background + 20), 1u);  // tiled across

    const size_t views = WordAt(file, room + 44);
    ASSERT_EQ(WordAt(file, views), 1u);
    const size_t view = WordAt(file, views + 4);
    EXPECT_EQ(WordAt(file, view + 12), 160u);
    EXPECT_EQ(WordAt(file, view + 16), 480u);  // unset words keep the record's defaults
    EXPECT_EQ(WordAt(file, view + 52), 0u);    // follows objBall

    const size_t tiles = WordAt(file, room + 52);
    ASSERT_EQ(WordAt(file, tiles), 1u);
    const size_t tile = WordAt(file, tiles + 4);
    EXPECT_EQ(WordAt(file, tile), 4u);
    EXPECT_EQ(WordAt(file, tile + 8), 0u);  // bgTiles
    EXPECT_EQ(WordAt(file, tile + 32), 10000001u);
    // Legacy and asset-layer tiles share the id sequence; the header keeps the largest.
    EXPECT_EQ(WordAt(file, PayloadOf(file, "GEN8") + 16), 10000002u);

    const size_t layers = WordAt(file, room + 88);
    ASSERT_EQ(WordAt(file, layers), 4u);
    std::vector<size_t> layer;
    for (uint32_t i = 0; i < 4; ++i) {
        layer.push_back(WordAt(file, layers + 4 + 4 * i));
        EXPECT_EQ(WordAt(file, layer[i] + 4), i) << "id defaults to the position";
        EXPECT_EQ(WordAt(file, layer[i] + 8), i + 1) << "type";
    }
    EXPECT_EQ(TextAt(file, WordAt(file, layer[0])), "Sky");
    EXPECT_EQ(WordAt(file, layer[0] + 44), 0u);  // background layer: sprBall
    EXPECT_EQ(WordAt(file, layer[1] + 36), 1u);  // instance layer: only the one listed
    EXPECT_EQ(WordAt(file, layer[1] + 40), 100050u);
    const size_t assetTiles = WordAt(file, layer[2] + 36);
    ASSERT_EQ(WordAt(file, assetTiles), 1u);
    EXPECT_EQ(WordAt(file, WordAt(file, assetTiles + 4) + 32), 10000002u);
    const size_t assetSprites = WordAt(file, layer[2] + 40);
    ASSERT_EQ(WordAt(file, assetSprites), 1u);
    EXPECT_EQ(WordAt(file, WordAt(file, assetSprites + 4) + 8), 3u);
    const uint32_t tilemap[] = {0, 2, 1, 1, 2};  // tile set, width, height, cells
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(WordAt(file, layer[3] + 36 + 4 * k), tilemap[k]) << k;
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
        {R"({"header": {}, "extensions": [{"name": "e", "files": [{"fileName": "e.so",
             "functions": [{"name": "f", "argumentTypes": [3]}]}]}]})",
         "\"extensions[0].files[0].functions[0].argumentTypes[0]\": out of range 1..2"},
        {R"({"header": {}, "languages": {"keys": ["a", "b"], "languages": [{"name": "l", "texts": ["A"]}]}})",
         "\"languages.languages[0].texts\": expected one text per key (2)"},
        {R"({"header": {}, "variables": {"variables": [{"name": "v", "kind": 1}]}})",
         "\"variables.variables[0].kind\": unknown key"},
        {R"({"header": {"version": 17}, "code": ["c"], "codeLocals": [{"code": "d"}]})",
         "\"codeLocals[0].code\": no code entry named \"d\""},
        {R"({"header": {"version": 14}, "codeLocals": []})",
         "\"codeLocals\": code locals need format version 15 or later"},
        {R"({"header": {}, "backgrounds": [{"name": "b", "tileSet": {"tileCount": 2, "tiles": [0]}}]})",
         "\"backgrounds[0].tileSet.tiles\": expected tileCount * framesPerTile tile indexes"},
        {R"({"header": {}, "rooms": [{"name": "r", "views": [{"object": "o"}]}]})",
         "\"rooms[0].views[0].object\": no object named \"o\""},
        {R"({"header": {}, "rooms": [{"name": "r", "backgrounds": [{"background": 0}]}]})",
         "\"rooms[0].backgrounds[0].background\": out of range -1..-1"},
        {R"({"header": {}, "rooms": [{"name": "r", "tiles": [{"id": 10000005}, {"id": 10000005}]}]})",
         "\"rooms[0].tiles[1].id\": tile id 10000005 is used twice"},
        {R"({"header": {}, "rooms": [{"name": "r", "layers": [{"type": "paths"}]}]})",
         "\"rooms[0].layers[0].type\": expected \"background\""},
        {R"({"header": {}, "rooms": [{"name": "r", "layers": [{"type": "instances", "tiles": []}]}]})",
         "\"rooms[0].layers[0].tiles\": unknown key"},
        {R"({"header": {}, "rooms": [{"name": "r", "layers": [{"type": "instances", "instances": [100001]}]}]})",
         "\"rooms[0].layers[0].instances[0]\": no instance with id 100001 in this room"},
        {R"({"header": {}, "rooms": [{"name": "r", "layers": [{"type": "tilemap", "width": 2, "cells": [1]}]}]})",
         "\"rooms[0].layers[0].cells\": expected width * height cells"},
        {R"({"header": {"version": 5}, "rooms": [{"name": "r", "layers": [{"type": "assets"}]}]})",
         "\"rooms[0].layers\": layers need format version 6 or later"},
        {R"({"header": {}, "textureGroups": [{"name": "g", "texturePages": [0]}]})",
         "\"textureGroups[0].texturePages[0]\": no texture page 0 (0 made)"},
        {R"({"header": {}, "sprites": [{"name": "s", "images": ["red.png"]}],
             "textureGroups": [{"name": "g", "sprites": [-1]}]})",
         "\"textureGroups[0].sprites[0]\": expected a resource"},
        {R"({"header": {}, "embeddedImages": [{"name": "e", "image": "missing.png"}]})",
         "\"embeddedImages[0].image\": cannot read"},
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

// The compiled game's code list gives the code entries and the objects' event tables.
TEST_F(MkdataTest, CodeListsGiveTheCodeEntriesAndTheEventTables) {
    const std::string manifest = Manifest(R"({"header": {}, "code": ["tsl_Script_scrFirst"],
        "objects": [{"name": "objBall"}, {"name": "objWall"}]})");
    Write("code.json", std::string(R"({"code": [
        {"name": "tsl_Object_objBall_Step_0", "object": "objBall", "type": 3, "subtype": 0},
        {"name": "tsl_Object_objBall_Collision_objWall", "object": "objBall", "type": 4, "other": "objWall"},
        {"name": "tsl_Script_scrFirst", "script": "scrFirst"}]})"));
    const std::string list = m_dir + "/code.json";
    std::vector<datafile::CompiledCode> code;
    std::string error;
    ASSERT_TRUE(datafile::ReadCodeList(list, code, error)) << error;
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(code[1].subtype, "objWall");
    std::vector<uint8_t> built;
    ASSERT_TRUE(datafile::BuildDataFileFromManifest(manifest, code, built, error)) << error;

    // The manifest's own entry first, then the others by name.
    const size_t entries = PayloadOf(built, "CODE");
    ASSERT_EQ(WordAt(built, entries), 3u);
    const char* const names[] = {"tsl_Script_scrFirst", "tsl_Object_objBall_Collision_objWall",
                                 "tsl_Object_objBall_Step_0"};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(TextAt(built, WordAt(built, WordAt(built, entries + 4 + 4 * i))), names[i]);

    const std::string out = m_dir + "/data.win";
    const char* argv[] = {"mkdata", "--code", list.c_str(), manifest.c_str(), out.c_str()};
    ASSERT_EQ(datafile::MkdataMain(5, argv), 0);
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), built);
}

TEST_F(MkdataTest, BadCodeListsNameTheKey) {
    const std::string manifest = Manifest(R"({"header": {}, "code": ["tsl_Script_scrMine"],
        "objects": [{"name": "objBall"}]})");
    struct Case {
        const char* json;
        const char* expected;  // part of the message
    };
    const Case cases[] = {
        {R"({"code": [{"name": "tsl_Object_objGone_Step_0", "object": "objGone", "type": 3, "subtype": 0},
             {"name": "tsl_Script_scrMine"}]})",
         "code list key \"code[0].object\": no object named \"objGone\""},
        {R"({"code": [{"name": "tsl_Script_scrMine"}, {"name": "tsl_Object_objBall_Step_x", "object": "objBall",
             "type": 3, "subtype": "x"}]})",
         "code list key \"code[1].subtype\": expected an event number"},
        {R"({"code": [{"name": "tsl_Script_scrMine"}, {"name": "a", "object": "objBall", "type": 0, "subtype": 0},
             {"name": "b", "object": "objBall", "type": 0, "subtype": 0}]})",
         "code list key \"code[2]\": objBall already has a handler for event 0/0"},
        {R"({"code": [{"name": "tsl_Script_scrMine"}, {"name": "tsl_Script_scrMine"}]})",
         "a second body named \"tsl_Script_scrMine\""},
        {R"({"code": [{"name": "tsl_Script_scrOther"}]})",
         "manifest key \"code[0]\": no compiled code named \"tsl_Script_scrMine\""},
        {R"({"code": [{"name": "c", "object": "objBall", "type": 15, "subtype": 0}]})",
         "code list key \"code[0].type\": out of range 0..14"},
        {R"({"cod": []})", "code list key \"cod\": unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Write("code.json", std::string(c.json));
        const std::string list = m_dir + "/code.json";
        const std::string out = m_dir + "/data.win";
        const char* argv[] = {"mkdata", "--code", list.c_str(), manifest.c_str(), out.c_str()};
        testing::internal::CaptureStderr();
        EXPECT_EQ(datafile::MkdataMain(5, argv), 1);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

}  // namespace
