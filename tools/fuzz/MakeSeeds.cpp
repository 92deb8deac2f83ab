// Writes the fuzzer's seed files: small sound data files that reach every chunk reader, and
// games whose first room draws sprites, texture pages, layers, views and backgrounds.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/BackgroundsWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"

namespace {

void Header(datafile::DataFileWriter& w, uint8_t version) {
    w.BeginChunk("GEN8");
    w.U8(0);
    w.U8(version);
    w.Zeros(6);
    w.StringRef("Default");
    w.U32(100000);
    w.U32(10000000);
    w.U32(1);
    w.Zeros(16);
    w.StringRef("Seed");
    w.U32(2);
    w.Zeros(12);
    w.U32(320);
    w.U32(240);
    w.U32(0x8000);
    w.Zeros(28);
    w.StringRef("Seed caption");
    w.U64(0);
    w.U64(0);
    w.U32(0);
    w.U32(6502);
    w.U32(2);
    w.U32(1);
    w.U32(0);
    w.Zeros(40);
    w.F32(60.0f);
    w.EndChunk();
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> CurrentFormat() {
    datafile::DataFileWriter w;
    Header(w, 15);
    w.BeginChunk("OPTN");
    w.I32(-1);
    w.U32(2);
    w.U64(0x14);
    w.Zeros(36);
    w.StringRef("");
    w.U32(1);
    w.U32(2);
    w.StringRef("@@SleepMargin");
    w.StringRef("5");
    w.StringRef("VersionMajor");
    w.StringRef("1");
    w.EndChunk();
    w.BeginChunk("CODE");
    std::vector<datafile::Label> entries = w.OffsetList(1);
    w.Bind(entries[0]);
    w.StringRef("tsl_Script_seed");
    w.U32(24);
    w.U32(0);
    w.U32(8);  // the bytecode starts 8 bytes after this word, right after the entry
    w.U32(0);
    const uint32_t code = w.Position();
    w.U32(0xC5000000);
    w.U32(0x50000000 | 8);
    w.U32(0xC5000000);
    w.U32(0x50000000);
    w.U32(0xD9000000);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("VARI");
    w.U32(1);
    w.U32(2);
    w.U32(0);
    w.StringRef("hp");
    w.I32(-1);
    w.I32(0);
    w.U32(2);
    w.U32(code);
    w.StringRef("x");
    w.I32(-6);
    w.I32(0);
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("FUNC");
    w.U32(1);
    w.StringRef("show_message");
    w.U32(1);
    w.U32(code + 16);
    w.U32(0);  // no code locals
    w.EndChunk();
    w.BeginChunk("GLOB");
    w.U32(1);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("TPAG");
    std::vector<datafile::Label> pages = w.OffsetList(1);
    w.Bind(pages[0]);
    w.Zeros(20);
    w.I16(0);
    w.EndChunk();
    w.BeginChunk("TXTR");
    std::vector<datafile::Label> textures = w.OffsetList(1);
    w.Bind(textures[0]);
    w.U32(0);
    w.U32(0);
    w.U32(8);
    w.EndChunk();
    w.BeginChunk("ROOM");
    w.U32(0);
    w.EndChunk();
    return w.Finish();
}

std::vector<uint8_t> OldFormat() {
    datafile::DataFileWriter w;
    Header(w, 14);  // code, variables and functions of versions below 15
    w.BeginChunk("OPTN");
    w.Zeros(140);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("CODE");
    std::vector<datafile::Label> entries = w.OffsetList(1);
    w.Bind(entries[0]);
    w.StringRef("tsl_Script_old");
    w.U32(12);
    const uint32_t code = w.Position();
    w.U32(0x13000000);
    w.U32(0x41030000);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("VARI");
    w.StringRef("score");
    w.U32(1);
    w.U32(code);
    w.EndChunk();
    w.BeginChunk("FUNC");
    w.StringRef("show_message");
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    return w.Finish();
}

// Two 4x4 images on one page: a sprite of two frames and a background.
struct Art {
    datafile::PackedPages packed;
    std::vector<datafile::Label> entries;
};

Art WriteArt(datafile::DataFileWriter& w) {
    datafile::RgbaImage red(4, 4), blue(4, 4);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            uint8_t* r = red.At(x, y);
            r[0] = r[3] = 255;
            uint8_t* b = blue.At(x, y);
            b[2] = b[3] = 255;
        }
    }
    Art art;
    art.packed = datafile::PackTexturePages({red, blue}, 16);
    art.entries = datafile::WriteTexturePageEntries(w, art.packed.entries);
    return art;
}

void WriteTexturePages(datafile::DataFileWriter& w, const Art& art, bool version2) {
    datafile::TextureDef texture;
    texture.image = datafile::EncodePng(art.packed.pages[0]);
    datafile::WriteTextures(w, {texture}, version2);
}

datafile::SpriteDef Sprite(const char* name, std::vector<int32_t> frames) {
    datafile::SpriteDef s;
    s.name = name;
    s.width = s.height = 4;
    s.bboxRight = s.bboxBottom = 3;
    s.xOrigin = s.yOrigin = 2;
    s.frames = std::move(frames);
    s.masks = {std::vector<uint8_t>(16, 1)};
    return s;
}

datafile::RoomViewDef View(int32_t xport, int32_t wport, int32_t object) {
    datafile::RoomViewDef v;
    v.visible = true;
    v.wview = v.hview = 64;
    v.xport = xport;
    v.wport = wport;
    v.hport = 120;
    v.object = object;
    v.hspeed = v.vspeed = 4;
    return v;
}

datafile::RoomInstanceDef Placed(int32_t id, int32_t object, int32_t x, int32_t y) {
    datafile::RoomInstanceDef i;
    i.id = id;
    i.object = object;
    i.x = x;
    i.y = y;
    i.imageSpeed = 0.5f;
    return i;
}

// Every resource reader's records: sprites of each kind on texture pages, objects with
// physics points and inherited and collision handlers, a room with views, instances, tiles
// and one layer of each kind, texture groups and embedded images.
std::vector<uint8_t> Resources() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 15;
    header.projectName = "Seed";
    header.roomOrder = {0};
    datafile::WriteHeader(w, header);
    const Art art = WriteArt(w);

    datafile::SpriteDef bitmap = Sprite("sprSeed", {0, 1});
    datafile::SpriteDef shape;
    shape.name = "sprShape";
    shape.kind = datafile::SpriteKind::Vector;
    shape.vectorEntries = {0};
    shape.vectorData = {1, 2, 3, 4};
    datafile::WriteSprites(w, {bitmap, shape}, art.entries, true);

    datafile::ObjectDef parent;
    parent.name = "objParent";
    parent.sprite = 0;
    parent.physicsVertices = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    parent.events = {{{0, 0}}, {}, {{3, 0}}};
    datafile::ObjectDef child;
    child.name = "objChild";
    child.parent = 0;
    child.events = {{}, {}, {}, {}, {{0, 0}}};
    datafile::WriteObjects(w, {parent, child}, header.version);

    datafile::RoomDef room;
    room.name = "rmSeed";
    room.generation = 2;
    room.viewsEnabled = true;
    room.backgrounds.resize(1);
    room.views = {View(0, 160, 100001)};
    room.instances = {Placed(100001, 0, 8, 8)};
    room.tiles.resize(1);
    datafile::RoomLayerDef layers[4];
    for (int32_t i = 0; i < 4; ++i) {
        layers[i].name = "layer" + std::to_string(i);
        layers[i].id = i + 1;
        layers[i].type = i + 1;
        layers[i].depth = 100 * (3 - i);
    }
    layers[0].background.sprite = 0;
    layers[0].background.htiled = true;
    layers[1].instanceIds = {100001};
    layers[2].tiles.resize(1);
    layers[2].tiles[0].sprite = 0;
    layers[2].tiles[0].width = layers[2].tiles[0].height = 4;
    layers[2].sprites.resize(1);
    layers[2].sprites[0].sprite = 0;
    layers[3].widthCells = layers[3].heightCells = 2;
    layers[3].cells = {1, 2, 3, 4};
    room.layers.assign(layers, layers + 4);
    datafile::WriteRooms(w, {room}, header.version);

    datafile::TextureGroupDef group;
    group.name = "grpSeed";
    group.texturePages = {0};
    group.sprites = {0};
    datafile::WriteTextureGroups(w, {group});
    WriteTexturePages(w, art, true);
    datafile::WriteEmbeddedImages(w, {{"pt_seed", 1}}, art.entries);
    return w.Finish();
}

// The layer runtime: two rooms in the order, the first with two views side by side following
// an instance, a background layer stretched over the room, sprites moving on an asset layer.
std::vector<uint8_t> LayerRooms() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 15;
    header.projectName = "Layers";
    header.roomOrder = {0, 1};
    header.frameRate = 60.0f;
    datafile::WriteHeader(w, header);
    const Art art = WriteArt(w);
    datafile::WriteSprites(w, {Sprite("sprRed", {0}), Sprite("sprBoth", {0, 1})}, art.entries, true);
    datafile::ObjectDef mover;
    mover.name = "objMover";
    mover.sprite = 1;
    datafile::WriteObjects(w, {mover}, header.version);

    datafile::RoomDef first;
    first.name = "rmFirst";
    first.width = 256;
    first.height = 128;
    first.generation = 2;
    first.viewsEnabled = true;
    first.clearWindowWithViews = true;
    first.views = {View(0, 160, 0), View(160, 160, -1)};
    first.instances = {Placed(100001, 0, 40, 40), Placed(100002, 0, 200, 90)};
    datafile::RoomLayerDef backdrop;
    backdrop.name = "Backdrop";
    backdrop.id = 1;
    backdrop.type = static_cast<int32_t>(datafile::LayerType::Background);
    backdrop.depth = 1000;
    backdrop.background.sprite = 0;
    backdrop.background.stretch = true;
    datafile::RoomLayerDef assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = static_cast<int32_t>(datafile::LayerType::Assets);
    assets.hspeed = 1.5f;
    assets.sprites.resize(2);
    assets.sprites[0].sprite = 1;
    assets.sprites[0].x = 30;
    assets.sprites[1].sprite = 0;
    assets.sprites[1].angle = 45.0f;
    assets.sprites[1].speedType = 1;
    datafile::RoomLayerDef instances;
    instances.name = "Instances";
    instances.id = 3;
    instances.depth = -100;
    instances.instanceIds = {100001, 100002};
    first.layers = {backdrop, assets, instances};
    datafile::RoomDef second;
    second.name = "rmSecond";
    second.generation = 2;
    datafile::WriteRooms(w, {first, second}, header.version);
    WriteTexturePages(w, art, true);
    return w.Finish();
}

// The legacy runtime: backgrounds and views of the room record, instances drawn in depth
// order, tiles.
std::vector<uint8_t> LegacyRoom() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = 1;
    header.projectName = "Legacy";
    header.roomOrder = {0};
    datafile::WriteHeader(w, header);
    const Art art = WriteArt(w);
    datafile::WriteSprites(w, {Sprite("sprBoth", {0, 1})}, art.entries, false);
    datafile::BackgroundDef back;
    back.name = "bgBlue";
    back.entry = 1;
    datafile::WriteBackgrounds(w, {back}, art.entries);
    datafile::ObjectDef thing;
    thing.name = "objThing";
    thing.sprite = 0;
    datafile::WriteObjects(w, {thing}, header.version);

    datafile::RoomDef room;
    room.name = "rmLegacy";
    room.speed = 60;
    room.viewsEnabled = true;
    datafile::RoomBackgroundDef background;
    background.visible = true;
    background.index = 0;
    background.htiled = background.vtiled = true;
    background.hspeed = 1;
    room.backgrounds = {background};
    room.views = {View(0, 320, 0)};
    room.instances = {Placed(100001, 0, 16, 16), Placed(100002, 0, 48, 16)};
    datafile::RoomTileDef tile;
    tile.sprite = 0;
    tile.width = tile.height = 4;
    tile.id = 10000001;
    room.tiles = {tile};
    datafile::WriteRooms(w, {room}, header.version);
    WriteTexturePages(w, art, false);
    return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Save(dir + "/current.win", CurrentFormat()) && Save(dir + "/old.win", OldFormat()) &&
                    Save(dir + "/resources.win", Resources()) && Save(dir + "/layers.win", LayerRooms()) &&
                    Save(dir + "/legacy.win", LegacyRoom());
    return ok ? 0 : 1;
}
