#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/ChunkTable.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using datafile::SpriteDef;
using datafile::SpriteKind;

uint32_t Word(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The payload offset of the first chunk with this tag.
size_t ChunkPayload(const Bytes& b, const char* tag) {
    for (size_t at = 8; at + 8 <= b.size(); at += 8 + Word(b, at + 4)) {
        if (std::memcmp(b.data() + at, tag, 4) == 0) return at + 8;
    }
    return 0;
}

datafile::RgbaImage Solid(int32_t w, int32_t h, uint8_t shade) {
    datafile::RgbaImage im(w, h);
    for (size_t i = 0; i < im.pixels.size(); ++i) im.pixels[i] = (i % 4 == 3) ? 255 : shade;
    return im;
}

struct GameOptions {
    uint32_t major = 2;
    int16_t strayPage = -1;  // an extra TPAG entry naming this TXTR position
    bool groups = true;
    bool duplicateNames = false;  // a second sprite, group and embedded image for names in use
};

// Sprites 0 hero (4 frames, one shared mask), 1 absent, 2 unnamed (2 frames, 2 masks),
// 3 vector, 4 skeletal, and with the layer runtime 5 an extended bitmap record.
std::vector<SpriteDef> SampleSprites(bool layerRuntime) {
    std::vector<SpriteDef> s(layerRuntime ? 6 : 5);
    SpriteDef& hero = s[0];
    hero.name = "sprHero";
    hero.width = hero.height = 16;
    hero.bboxLeft = 1;
    hero.bboxRight = 14;
    hero.bboxBottom = 15;
    hero.bboxTop = 2;
    hero.collisionKind = 1;
    hero.xOrigin = hero.yOrigin = 8;
    hero.frames = {0, 1, 2, 3};
    hero.masks = {std::vector<uint8_t>(256, 1)};
    s[1].absent = true;
    SpriteDef& plain = s[2];
    plain.width = 8;
    plain.height = 4;
    plain.collisionKind = 2;
    plain.frames = {4, 5};
    plain.masks = {std::vector<uint8_t>(32, 0), std::vector<uint8_t>(32, 1)};
    plain.smooth = true;
    plain.preload = false;
    s[3].name = "sprShape";
    s[3].kind = SpriteKind::Vector;
    s[3].vectorEntries = {0};
    s[3].vectorData = {1, 2, 3, 4};
    s[4].name = "sprBones";
    s[4].kind = SpriteKind::Skeletal;
    s[4].skeletonText = {'x'};
    if (layerRuntime) {
        SpriteDef& ext = s[5];
        ext.name = "sprExt";
        ext.extended = true;
        ext.playbackSpeed = 12.5f;
        ext.playbackSpeedType = 1;
        ext.frames = {5, 4, 5};
    }
    return s;
}

Bytes Game(const GameOptions& o) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.major = o.major;
    header.projectName = "Sprites";
    header.roomOrder = {0};
    datafile::WriteHeader(w, header);
    const bool layerRuntime = o.major >= 2;
    std::vector<datafile::RgbaImage> images;
    for (int i = 0; i < 4; ++i) images.push_back(Solid(16, 16, static_cast<uint8_t>(40 * i)));
    images.push_back(Solid(8, 4, 200));
    images.push_back(Solid(8, 4, 220));
    datafile::PackedPages packed = datafile::PackTexturePages(images, 64);
    std::vector<datafile::TexturePageEntryDef> entries = packed.entries;
    if (o.strayPage >= 0) {
        datafile::TexturePageEntryDef stray = entries[0];
        stray.texturePage = o.strayPage;
        entries.push_back(stray);
    }
    std::vector<datafile::Label> labels = datafile::WriteTexturePageEntries(w, entries);
    std::vector<SpriteDef> sprites = SampleSprites(layerRuntime);
    if (o.duplicateNames) sprites[4].name = "sprShape";
    datafile::WriteSprites(w, sprites, labels, layerRuntime);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = "rmOnly";
    datafile::WriteRooms(w, rooms, header.version);
    if (o.groups) {
        datafile::TextureGroupDef group;
        group.name = "grpMain";
        group.texturePages = {0};
        group.sprites = {0, 2};
        datafile::TextureGroupDef second;
        second.name = "grpMain";
        datafile::WriteTextureGroups(w, o.duplicateNames ? std::vector{group, second} : std::vector{group});
    }
    std::vector<datafile::TextureDef> textures;
    for (const datafile::RgbaImage& page : packed.pages) {
        datafile::TextureDef t;
        t.image = datafile::EncodePng(page);
        textures.push_back(t);
    }
    datafile::WriteTextures(w, textures, layerRuntime);
    std::vector<datafile::EmbeddedImageDef> embedded = {{"pt_shape_disk_big", 0}, {"pt_shape_ring", 1}};
    if (o.duplicateNames) embedded.push_back({"pt_shape_ring", 2});
    datafile::WriteEmbeddedImages(w, embedded, labels);
    return w.Finish();
}

class SpriteTest : public testing::Test {
protected:
    void TearDown() override { Harness_Stop(); }
    bool Start(const Bytes& image) {
        image_ = image;
        return Harness_Start(image_.data(), image_.size());
    }
    Bytes image_;
};

TEST_F(SpriteTest, RecordsReadBackUnderBothRuntimes) {
    for (uint32_t major : {1u, 2u}) {
        SCOPED_TRACE(major);
        GameOptions o;
        o.major = major;
        ASSERT_TRUE(Start(Game(o))) << Harness_MessageText() << Harness_ConsoleText();
        const bool layerRuntime = major >= 2;
        EXPECT_EQ(Sprite_GetCount(), layerRuntime ? 6 : 5);
        EXPECT_EQ(Sprite_CountExisting(), layerRuntime ? 5 : 4);

        const CSprite* hero = Sprite_Get(0);
        ASSERT_NE(hero, nullptr);
        EXPECT_STREQ(Sprite_GetName(0), "sprHero");
        EXPECT_EQ(Sprite_Find("sprHero"), 0);
        EXPECT_EQ(hero->frameCount, 4);
        EXPECT_EQ(hero->width, 16);
        EXPECT_EQ(hero->bboxLeft, 1);
        EXPECT_EQ(hero->bboxTop, 2);
        EXPECT_EQ(hero->bboxRight, 14);
        EXPECT_EQ(hero->bboxBottom, 15);
        EXPECT_EQ(hero->xOrigin, 8);
        EXPECT_TRUE(hero->precise);
        EXPECT_FALSE(hero->rotatedBox);
        EXPECT_EQ(hero->boundingRadius, 12);  // ceil(sqrt(8 * 8 + 8 * 8))
        EXPECT_EQ(hero->dataMaskCount, 1);
        EXPECT_FALSE(hero->separateMasks);  // one mask for four frames
        EXPECT_NE(hero->packedMasks, nullptr);
        EXPECT_EQ(hero->kind, SPRITE_BITMAP);
        EXPECT_FLOAT_EQ(hero->playbackSpeed, 30.0f);
        // Every frame names a loaded page once the TXTR chunk has been read.
        for (int32_t f = 0; f < 4; ++f) {
            ASSERT_NE(hero->frames[f], nullptr);
            EXPECT_TRUE(GR_Texture_Exists(hero->frames[f]->texturePage)) << f;
        }
        EXPECT_EQ(hero->GetTexture(-1), reinterpret_cast<intptr_t>(hero->frames[3]));
        EXPECT_EQ(hero->GetTexture(5), reinterpret_cast<intptr_t>(hero->frames[1]));

        EXPECT_FALSE(Sprite_Exists(1));
        EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
        const CSprite* plain = Sprite_Get(2);
        ASSERT_NE(plain, nullptr);
        EXPECT_STREQ(Sprite_GetName(2), "<undefined>");  // a sprite without a name
        EXPECT_TRUE(plain->separateMasks);
        EXPECT_TRUE(plain->rotatedBox);
        EXPECT_FALSE(plain->precise);
        EXPECT_TRUE(plain->smooth);
        EXPECT_FALSE(plain->preload);

        const CSprite* shape = Sprite_Get(3);
        EXPECT_EQ(shape->kind, SPRITE_VECTOR);
        EXPECT_TRUE(shape->vectorFlag);
        EXPECT_EQ(shape->GetTexture(0), -1);
        EXPECT_EQ(Sprite_Get(4)->kind, SPRITE_SKELETAL);
        EXPECT_EQ(Sprite_Get(4)->frameCount, 2147483647);
        if (layerRuntime) {
            const CSprite* ext = Sprite_Get(5);
            EXPECT_EQ(ext->frameCount, 3);
            EXPECT_FLOAT_EQ(ext->playbackSpeed, 12.5f);
            EXPECT_EQ(ext->playbackSpeedType, 1);
        }
        // The instances' look-up is the table.
        SpriteCollisionInfo info{};
        ASSERT_TRUE(Sprite_GetCollisionInfo(0, &info));
        EXPECT_EQ(info.frameCount, 4);
        EXPECT_EQ(info.collisionKind, SPRITE_COLLISION_PRECISE);
        EXPECT_EQ(info.bboxBottom, 15);
        ASSERT_TRUE(Sprite_GetCollisionInfo(2, &info));
        EXPECT_EQ(info.collisionKind, SPRITE_COLLISION_ROTATED_BOX);
        EXPECT_FALSE(Sprite_GetCollisionInfo(1, &info));
        EXPECT_FALSE(Sprite_GetCollisionInfo(99, &info));
        Harness_Stop();
        // Releasing the file empties the table that pointed into it.
        EXPECT_EQ(Sprite_GetCount(), 0);
    }
}

TEST_F(SpriteTest, GroupsAndEmbeddedImages) {
    ASSERT_TRUE(Start(Game(GameOptions{})));
    const TextureGroup* g = TextureGroup_Find("grpMain");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->textureCount, 1);
    EXPECT_EQ(g->textures[0], Texture_ChunkTexture(0));  // the TXTR position became a table index
    EXPECT_EQ(g->spriteCount, 2);
    EXPECT_EQ(TextureGroup_FindForTexture(Texture_ChunkTexture(0)), g);
    EXPECT_EQ(TextureGroup_Find("grp"), nullptr);
    const TexturePageEntry* disk = EmbeddedImage_Find("pt_shape_disk", true);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk, Sprite_Get(0)->frames[0]);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", false), nullptr);
    EXPECT_NE(EmbeddedImage_Find("pt_shape_ring", false), nullptr);
    Harness_Stop();

    // A group table of a later version is refused; the game still loads.
    Bytes image = Game(GameOptions{});
    SetWord(image, ChunkPayload(image, "TGIN"), 2);
    ASSERT_TRUE(Start(image)) << Harness_MessageText();
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_TRUE(Sprite_Exists(0));
}

// Sprites find the one named last, and lose the name with it; groups and embedded images find
// the first.
TEST_F(SpriteTest, DuplicateNamesFollowEachTablesRule) {
    GameOptions o;
    o.duplicateNames = true;
    ASSERT_TRUE(Start(Game(o))) << Harness_MessageText();
    EXPECT_EQ(Sprite_Find("sprShape"), 4);
    EXPECT_TRUE(Sprite_Delete(4));
    EXPECT_EQ(Sprite_Find("sprShape"), -1);
    EXPECT_STREQ(Sprite_GetName(3), "sprShape");
    ASSERT_EQ(TextureGroup_Count(), 2);
    ASSERT_NE(TextureGroup_Find("grpMain"), nullptr);
    EXPECT_EQ(TextureGroup_Find("grpMain")->textureCount, 1);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_ring", false), Sprite_Get(0)->frames[1]);
    EXPECT_EQ(EmbeddedImage_Find("ring", true), Sprite_Get(0)->frames[1]);
}

TEST_F(SpriteTest, PageIndexOutsideTheTexturesIsReportedAndKept) {
    GameOptions o;
    o.strayPage = 7;
    ASSERT_TRUE(Start(Game(o)));
    EXPECT_NE(std::string(Harness_ConsoleText()).find("what!!!!\n"), std::string::npos);
    EXPECT_TRUE(GR_Texture_Exists(Sprite_Get(0)->frames[0]->texturePage));
}

TEST_F(SpriteTest, DamagedRecordsFailTheLoad) {
    const Bytes good = Game(GameOptions{});
    const size_t sprt = ChunkPayload(good, "SPRT");
    const uint32_t hero = Word(good, sprt + 4);
    // Plain record in the layer runtime with frames: the entries follow at 60.
    const size_t masks = hero + 60 + 4 * 4;
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        const char* why;
    };
    const uint32_t past = static_cast<uint32_t>(good.size() + 16);
    const Case cases[] = {
        {"slot count", sprt, 0x40000000, "count larger than the chunk"},
        {"record offset", sprt + 4, past, "sprite record outside the file"},
        {"record at the very end", sprt + 4, static_cast<uint32_t>(good.size() - 8), "sprite record outside the file"},
        {"name offset", hero, past, "sprite name outside the file"},
        {"frame count", hero + 56, 0x20000000, "frame list outside the file"},
        {"negative frame count", hero + 56, static_cast<uint32_t>(-7), "negative frame count"},
        {"frame entry", hero + 60, static_cast<uint32_t>(good.size() - 10), "frame entry outside the file"},
        {"frame entry at an odd offset", hero + 60, Word(good, hero + 60) + 1, "frame entry misaligned"},
        {"mask count", masks, 0x7FFFFFFF, "collision masks outside the file"},
        {"negative mask count", masks, 0x80000000, "negative mask count"},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        SetWord(bad, c.at, c.value);
        EXPECT_FALSE(Start(bad)) << c.what;
        EXPECT_EQ(Harness_LastExitCode(), 1) << c.what;
        const std::string text = Harness_ConsoleText();
        EXPECT_NE(text.find("the SPRT chunk is damaged"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << c.what << ": " << text;
        Harness_Stop();
    }
}

TEST_F(SpriteTest, NoWordOfTheChunkLeadsOutsideTheFile) {
    // Every word of the chunk in turn set to values that point past, at or near the end.
    const Bytes good = Game(GameOptions{});
    const size_t sprt = ChunkPayload(good, "SPRT");
    const uint32_t length = Word(good, sprt - 4);
    g_LayerRuntime = true;
    for (uint32_t value : {0xFFFFFFF0u, static_cast<uint32_t>(good.size() - 2), 0x7FFFFFFFu}) {
        for (size_t at = sprt; at + 4 <= sprt + length; at += 4) {
            Bytes bad = good;
            SetWord(bad, at, value);
            CChunkReader reader(bad.data(), bad.size(), Word(bad, sprt - 8), static_cast<uint32_t>(sprt), length);
            if (Sprite_LoadChunk(reader)) {
                for (int32_t i = 0; i < Sprite_GetCount(); ++i) {
                    const CSprite* s = Sprite_Get(i);
                    if (!s || !s->frames || s->kind != SPRITE_BITMAP) continue;
                    for (int32_t f = 0; f < s->frameCount; ++f) {
                        if (!s->frames[f]) continue;
                        EXPECT_LE(reinterpret_cast<const uint8_t*>(s->frames[f]) + 22, bad.data() + bad.size());
                    }
                }
            } else {
                EXPECT_FALSE(reader.Ok());
            }
            Sprite_Init();
        }
    }
    g_LayerRuntime = false;
}

TEST_F(SpriteTest, RunTimeSlotsAndNames) {
    ASSERT_TRUE(Start(Game(GameOptions{})));
    const int32_t fresh = Sprite_CreateNew();
    EXPECT_EQ(fresh, 6);
    EXPECT_STREQ(Sprite_GetName(fresh), "__newsprite6");
    EXPECT_EQ(Sprite_Find("__newsprite6"), fresh);
    EXPECT_EQ(Sprite_Get(fresh)->frameCount, 0);
    EXPECT_EQ(Sprite_Get(fresh)->GetTexture(0), -1);

    // A copy of a data-file sprite lives on after its source is deleted.
    const TexturePageEntry* frame2 = Sprite_Get(0)->frames[2];
    const int32_t copy = Sprite_Duplicate(0);
    EXPECT_EQ(copy, 7);
    EXPECT_TRUE(Sprite_Delete(0));
    EXPECT_FALSE(Sprite_Delete(0));
    EXPECT_STREQ(Sprite_GetName(0), "<undefined>");
    EXPECT_EQ(Sprite_Find("sprHero"), -1);
    ASSERT_NE(Sprite_Get(copy), nullptr);
    EXPECT_EQ(Sprite_Get(copy)->frameCount, 4);
    EXPECT_EQ(Sprite_Get(copy)->GetTexture(2), reinterpret_cast<intptr_t>(frame2));
    EXPECT_EQ(Sprite_Get(copy)->index, copy);
    EXPECT_EQ(Sprite_Duplicate(0), -1);
    EXPECT_EQ(Sprite_GetCount(), 8);  // deleted slots stay

    // Assign into the deleted slot: it comes back with its own index and no name.
    EXPECT_TRUE(Sprite_Assign(0, 2));
    EXPECT_EQ(Sprite_Get(0)->frameCount, 2);
    EXPECT_EQ(Sprite_Get(0)->index, 0);
    EXPECT_FALSE(Sprite_Assign(0, 1));
    EXPECT_FALSE(Sprite_Assign(50, 2));
    EXPECT_TRUE(Sprite_Assign(2, 3));  // a vector source leaves the destination as it was
    EXPECT_EQ(Sprite_Get(2)->frameCount, 2);

    // Many names: the map grows and deletions keep every other name reachable.
    std::vector<int32_t> made;
    for (int i = 0; i < 200; ++i) made.push_back(Sprite_CreateNew());
    for (size_t i = 0; i < made.size(); i += 2) EXPECT_TRUE(Sprite_Delete(made[i]));
    for (size_t i = 0; i < made.size(); ++i) {
        const std::string name = "__newsprite" + std::to_string(made[i]);
        EXPECT_EQ(Sprite_Find(name.c_str()), i % 2 ? made[i] : -1) << name;
    }
    EXPECT_EQ(Sprite_Find("sprShape"), 3);
}

}  // namespace

namespace {

// The texture chunks' words in turn set to values that point past, at or near the end: each
// reader either accepts or names the damage, and never reads outside the image.
TEST_F(SpriteTest, NoWordOfTheTextureChunksLeadsOutsideTheFile) {
    const Bytes good = Game(GameOptions{});
    struct Chunk {
        const char* tag;
        ChunkReadFunction load;
        uint32_t words;  // how many leading words to vary
    };
    const Chunk chunks[] = {{"TXTR", Texture_LoadChunk, 16}, {"TGIN", TextureGroup_LoadChunk, 64},
                            {"EMBI", EmbeddedImage_LoadChunk, 64}};
    g_GameHeader.version2 = true;
    for (const Chunk& c : chunks) {
        const size_t at = ChunkPayload(good, c.tag);
        ASSERT_NE(at, 0u) << c.tag;
        const uint32_t length = Word(good, at - 4);
        for (uint32_t value : {0xFFFFFFF0u, static_cast<uint32_t>(good.size() - 3), 0x7FFFFFFFu, 1u}) {
            for (uint32_t w = 0; w < c.words && 4 * w + 4 <= length; ++w) {
                Bytes bad = good;
                SetWord(bad, at + 4 * w, value);
                CChunkReader reader(bad.data(), bad.size(), Word(bad, at - 8), static_cast<uint32_t>(at), length);
                // A refused version reads nothing and is no damage.
                const bool read = c.load(reader);
                EXPECT_EQ(read, reader.Ok()) << c.tag;
                if (const TexturePageEntry* e = EmbeddedImage_Find("pt_shape_ring", false)) {
                    EXPECT_LE(reinterpret_cast<const uint8_t*>(e) + 22, bad.data() + bad.size());
                }
                TextureTable_ResetChunks();
            }
        }
    }
    g_GameHeader = GameHeader{};
}

}  // namespace
