// Writes the fuzzer's seed files: small sound data files that reach every chunk reader.
#include <cstdio>
#include <string>
#include <vector>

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
    datafile::RgbaImage image(4, 4);
    const datafile::PackedPages packed = datafile::PackTexturePages({image, image}, 16);
    const std::vector<datafile::Label> entries = datafile::WriteTexturePageEntries(w, packed.entries);

    datafile::SpriteDef bitmap;
    bitmap.name = "sprSeed";
    bitmap.width = bitmap.height = 4;
    bitmap.frames = {0, 1};
    bitmap.masks = {std::vector<uint8_t>(16, 1)};
    datafile::SpriteDef shape;
    shape.name = "sprShape";
    shape.kind = datafile::SpriteKind::Vector;
    shape.vectorEntries = {0};
    shape.vectorData = {1, 2, 3, 4};
    datafile::WriteSprites(w, {bitmap, shape}, entries, true);

    datafile::ObjectDef parent;
    parent.name = "objParent";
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
    room.backgrounds.resize(1);
    room.views.resize(1);
    room.instances.resize(1);
    room.instances[0].id = 100001;
    room.tiles.resize(1);
    datafile::RoomLayerDef layers[4];
    for (int32_t i = 0; i < 4; ++i) {
        layers[i].name = "layer" + std::to_string(i);
        layers[i].id = i + 1;
        layers[i].type = i + 1;
    }
    layers[1].instanceIds = {100001};
    layers[2].tiles.resize(1);
    layers[2].sprites.resize(1);
    layers[3].widthCells = layers[3].heightCells = 2;
    layers[3].cells = {1, 2, 3, 4};
    room.layers.assign(layers, layers + 4);
    datafile::WriteRooms(w, {room}, header.version);

    datafile::TextureGroupDef group;
    group.name = "grpSeed";
    group.texturePages = {0};
    group.sprites = {0};
    datafile::WriteTextureGroups(w, {group});
    datafile::TextureDef texture;
    texture.image = datafile::EncodePng(packed.pages[0]);
    datafile::WriteTextures(w, {texture}, true);
    datafile::WriteEmbeddedImages(w, {{"pt_seed", 1}}, entries);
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
                    Save(dir + "/resources.win", Resources());
    return ok ? 0 : 1;
}
