#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/GameCodeSupport.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

using datafile::LayerType;
using datafile::RoomLayerDef;

std::vector<std::string> g_log;

}  // namespace

namespace tsl::game {

TSL_EVENT(oActor, Destroy, 0) { g_log.push_back("destroy:" + std::to_string(self.Instance()->id)); }

}  // namespace tsl::game

namespace {

enum Obj : int32_t { O_ACTOR, O_KEEPER };
enum Room : int32_t { R_LAYERS, R_NEXT };

// Sprite 0 has ten images; no other index names a sprite.
bool TenFrames(int32_t sprite, SpriteCollisionInfo* out) {
    if (sprite != 0) return false;
    *out = SpriteCollisionInfo{};
    out->frameCount = 10;
    return true;
}

RoomLayerDef Layer(const char* name, int32_t id, LayerType type, int32_t depth) {
    RoomLayerDef l;
    l.name = name;
    l.id = id;
    l.type = static_cast<int32_t>(type);
    l.depth = depth;
    return l;
}

datafile::RoomLayerSpriteDef SpriteDef(const char* name, float speed, int32_t speedType) {
    datafile::RoomLayerSpriteDef s;
    s.name = name;
    s.sprite = 0;
    s.imageSpeed = speed;
    s.speedType = speedType;
    return s;
}

datafile::RoomTileDef TileDef(int32_t x) {
    datafile::RoomTileDef t;
    t.x = x;
    t.sprite = 0;
    t.width = 8;
    t.height = 8;
    t.colour = 0x80102030;
    return t;
}

// Room 0: an instance layer holding 100001 and 100002 (100003 is on none), an asset layer
// scrolling right with sprites A, B, C and two tiles, a tilemap, a background and a layer
// of an unknown type. Room 1 (persistent): a layer named like room 0's instance layer,
// holding 100004.
std::vector<uint8_t> Game() {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.major = 2;
    header.frameRate = 60.0f;
    header.projectName = "Layers";
    header.roomOrder = {R_LAYERS, R_NEXT};
    header.lastInstanceId = 100004;
    datafile::WriteHeader(w, header);
    datafile::ObjectDef actor;
    actor.name = "oActor";
    datafile::ObjectDef keeper = actor;
    keeper.name = "oKeeper";
    keeper.persistent = true;
    keeper.depth = 40;
    std::vector<datafile::ObjectDef> objects = {actor, keeper};
    std::vector<datafile::CodeEntryDef> code;
    codetest::AddCode(code, objects);
    objects[O_KEEPER].events = objects[O_ACTOR].events;  // the keeper is destroyed as the actor is
    datafile::WriteObjects(w, objects, header.version);

    std::vector<datafile::RoomDef> rooms(2);
    datafile::RoomDef& r = rooms[R_LAYERS];
    r.name = "rmLayers";
    r.generation = 2;
    for (int32_t id : {100001, 100002, 100003}) {
        datafile::RoomInstanceDef i;
        i.object = O_ACTOR;
        i.id = id;
        r.instances.push_back(i);
    }
    RoomLayerDef instances = Layer("Instances", 7, LayerType::Instances, 0);
    instances.instanceIds = {100001, 100002};
    RoomLayerDef assets = Layer("Assets", 8, LayerType::Assets, 50);
    assets.hspeed = 2.0f;
    assets.sprites = {SpriteDef("A", 30.0f, 0), SpriteDef("B", 30.0f, 1), SpriteDef("C", 0.0f, 0)};
    assets.tiles = {TileDef(1), TileDef(2)};
    RoomLayerDef backdrop = Layer("Backdrop", 9, LayerType::Background, 1000);
    backdrop.background.sprite = 0;
    backdrop.background.colour = 0xFF00FF00;
    backdrop.background.stretch = true;
    RoomLayerDef ground = Layer("Ground", 10, LayerType::Tilemap, 500);
    ground.tileSet = 3;
    ground.widthCells = 3;
    ground.heightCells = 2;
    ground.cells = {1, 2, 3, 4, 5, 0x10000006};
    RoomLayerDef odd = Layer("Odd", 11, static_cast<LayerType>(9), 20);
    r.layers = {instances, assets, backdrop, ground, odd};
    rooms[R_NEXT].name = "rmNext";
    rooms[R_NEXT].generation = 2;
    rooms[R_NEXT].persistent = true;
    datafile::RoomInstanceDef resident;
    resident.object = O_ACTOR;
    resident.id = 100004;
    rooms[R_NEXT].instances = {resident};
    RoomLayerDef nextLayer = Layer("instances", 20, LayerType::Instances, 0);
    nextLayer.instanceIds = {100004};
    rooms[R_NEXT].layers = {nextLayer};
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    return w.Finish();
}

std::string Ids(const CLayer* layer) {
    std::string s;
    for (const CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (!s.empty()) s += ",";
        if (e->type == LAYER_ELEMENT_INSTANCE) {
            s += "i" + std::to_string(static_cast<const CInstanceElement*>(e)->instanceId);
        } else if (e->name) {
            s += e->name;
        } else {
            s += "t" + std::to_string(e->type);
        }
    }
    return s;
}

// Layers from the first: "<depth><d if dynamic>".
std::string Depths(const CRoom* room) {
    std::string s;
    for (const CLayer* l = room->layers.first; l; l = l->next) {
        if (!s.empty()) s += ",";
        s += std::to_string(l->depth) + (l->dynamic ? "d" : "");
    }
    return s;
}

int32_t MapCount(const ChainedHashBase& map) {
    int32_t n = 0;
    ChainedHashIterator it{0, nullptr, &map};
    while (map.IterNextValue(&it)) ++n;
    return n;
}

class LayerGame : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        Sprite_SetCollisionLookup(TenFrames);
        Harness_SetGame(tsl::RegisterGame());
        image_ = Game();
        ASSERT_TRUE(Harness_Start(image_.data(), image_.size())) << Harness_MessageText() << Harness_ErrorText();
        ASSERT_TRUE(g_LayerRuntime);
        ASSERT_NE(CurrentRoom, nullptr);
    }
    void TearDown() override {
        Harness_Stop();
        Harness_SetGame(nullptr);
        Sprite_SetCollisionLookup(nullptr);
    }
    static CLayer* L(int32_t id) { return Layer_FindById(CurrentRoom, id); }
    // Sets the depth as the depth variable does and folds the change in.
    static void SetDepth(CInstance* inst, float depth) {
        inst->depth = depth;
        ChangeList_AddOnce(&DepthChangedInstances, inst);
        UpdateActiveLists();
    }
    std::vector<uint8_t> image_;
};

TEST_F(LayerGame, RoomDataBuildsTheRunningRoomsLayersInRecordOrder) {
    CRoom* room = CurrentRoom;
    // 100003 is on no layer of the data, so it got a dynamic layer after the one at depth 0.
    EXPECT_EQ(Depths(room), "0,0d,20,50,500,1000");
    EXPECT_EQ(Ids(L(7)), "i100001,i100002");
    EXPECT_EQ(Ids(L(8)), "t7,t7,A,B,C");
    EXPECT_EQ(L(11)->elements.count, 0);  // unknown type: a layer without elements
    EXPECT_EQ(Layer_FindByName(room, "assets"), L(8));
    EXPECT_EQ(L(8)->hspeed, 2.0f);

    for (int32_t id : {100001, 100002}) {
        CInstance* inst = Instance_FindById(id);
        ASSERT_NE(inst, nullptr);
        EXPECT_TRUE(inst->instanceFlags & INSTANCE_FLAG_ON_LAYER) << id;
        EXPECT_EQ(inst->layer, 7) << id;
        EXPECT_EQ(Room_GetInstanceLayerId(room, id), 7) << id;
    }
    const CLayer* dynamic = L(7)->next;
    EXPECT_EQ(Instance_FindById(100003)->layer, dynamic->id);
    EXPECT_GT(dynamic->id, 20);  // after the largest id of the data

    const auto* tile = static_cast<const CTileElement*>(L(8)->elements.first);
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->x, 1.0f);
    EXPECT_EQ(tile->blend, 0x102030);
    EXPECT_FLOAT_EQ(tile->alpha, 128.0f / 255.0f);

    // A background takes its layer's name, so it can be found by it.
    const auto* bg = static_cast<const CBackgroundElement*>(Layer_FindElementByName(L(9), "BACKDROP"));
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->data, nullptr);
    EXPECT_EQ(bg->data->sprite, 0);
    EXPECT_EQ(bg->data->blend, 0x00FF00);
    EXPECT_EQ(bg->data->alpha, 1.0f);
    EXPECT_TRUE(bg->data->stretch);

    const auto* map = static_cast<const CTilemapElement*>(L(10)->elements.first);
    ASSERT_EQ(map->type, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(map->tileset, 3);
    ASSERT_EQ(map->width * map->height, 6);
    EXPECT_EQ(map->cells[5], 0x10000006u);
    EXPECT_EQ(map->mask, 0x7FFFFFFFu);

    // Every element is in the room's maps.
    int32_t elements = 0;
    for (const CLayer* l = room->layers.first; l; l = l->next) elements += l->elements.count;
    EXPECT_EQ(MapCount(room->elementMap), elements);
    EXPECT_EQ(MapCount(room->instanceElementMap), 3);
    EXPECT_EQ(MapCount(room->layerMap), room->layers.count);
}

TEST_F(LayerGame, LayerAndElementIdsHoldInEveryVisitOfARoom) {
    const int32_t spriteA = Layer_FindElementByName(L(8), "A")->id;
    Room_Goto(R_NEXT);
    Harness_RunFrames(1);
    ASSERT_EQ(g_CurrentRoomIndex, R_NEXT);
    EXPECT_EQ(L(7), nullptr);
    Room_Goto(R_LAYERS);
    Harness_RunFrames(1);
    ASSERT_NE(L(8), nullptr);
    CLayer* layer = nullptr;
    CLayerElement* again = Element_FindById(CurrentRoom, spriteA, &layer);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "A");
    EXPECT_EQ(layer, L(8));
}

TEST_F(LayerGame, APersistentRoomKeepsItsInstancesOnTheirElements) {
    for (int visit = 0; visit < 2; ++visit) {
        Room_Goto(R_NEXT);
        Harness_RunFrames(1);
        ASSERT_EQ(g_CurrentRoomIndex, R_NEXT) << visit;
        CInstance* resident = Instance_FindById(100004);
        ASSERT_NE(resident, nullptr) << visit;
        EXPECT_EQ(resident->layer, 20) << visit;
        EXPECT_TRUE(resident->instanceFlags & INSTANCE_FLAG_ON_LAYER) << visit;
        EXPECT_EQ(CurrentRoom->layers.count, 1) << visit;
        EXPECT_EQ(Ids(L(20)), "i100004") << visit;
        Room_Goto(R_LAYERS);
        Harness_RunFrames(1);
        ASSERT_EQ(g_CurrentRoomIndex, R_LAYERS) << visit;
        EXPECT_EQ(Instance_FindById(100004), nullptr) << visit;
    }
}

TEST_F(LayerGame, TheStepScrollsLayersAndAnimatesSprites) {
    Harness_RunFrames(60);
    EXPECT_FLOAT_EQ(L(8)->x, 120.0f);
    // Per second at 60 steps a second: half an image a step; per step: 30 images, one wrap.
    const struct {
        const char* name;
        float after1;
    } cases[] = {{"A", 0.5f}, {"B", 20.0f}, {"C", 0.0f}};
    for (const auto& c : cases) {
        auto* s = static_cast<CSpriteElement*>(Layer_FindElementByName(L(8), c.name));
        ASSERT_NE(s, nullptr) << c.name;
        s->imageIndex = 0.0f;
    }
    Harness_RunFrames(1);
    for (const auto& c : cases) {
        const auto* s = static_cast<const CSpriteElement*>(Layer_FindElementByName(L(8), c.name));
        EXPECT_FLOAT_EQ(s->imageIndex, c.after1) << c.name;
    }
}

// Each layer counts the elements the per-step update animates; the update stops once it has
// seen them all, and still stops early at a deactivated instance's element.
TEST_F(LayerGame, TheUpdateAnimatesUpToTheFirstDeactivatedInstance) {
    auto counted = [] {
        for (const CLayer* l = CurrentRoom->layers.first; l; l = l->next) {
            int32_t n = 0;
            for (const CLayerElement* e = l->elements.first; e; e = e->next) {
                n += e->type == LAYER_ELEMENT_BACKGROUND || e->type == LAYER_ELEMENT_SPRITE;
            }
            if (n != l->animatedCount) return "layer " + std::to_string(l->id) + " counts " + std::to_string(l->animatedCount);
        }
        return std::string();
    };
    CLayer* assets = L(8);
    EXPECT_EQ(assets->animatedCount, 3);
    EXPECT_EQ(counted(), "");
    auto* a = static_cast<CSpriteElement*>(Layer_FindElementByName(assets, "A"));
    CInstance* front = Room_AddInstanceOnLayer(CurrentRoom, 0, 0, assets, O_ACTOR);
    ASSERT_NE(front, nullptr);
    // Active instances in front of the sprites do not stop the walk.
    a->imageIndex = 0;
    Room_UpdateLayers(CurrentRoom);
    EXPECT_FLOAT_EQ(a->imageIndex, 0.5f);
    // Deactivated but not yet moved behind the sprites: the walk ends at it.
    front->SetDeactivated(true);
    Room_UpdateLayers(CurrentRoom);
    EXPECT_FLOAT_EQ(a->imageIndex, 0.5f);
    UpdateActiveLists();
    Room_UpdateLayers(CurrentRoom);
    EXPECT_FLOAT_EQ(a->imageIndex, 1.0f);

    // The counts follow elements added, moved to another layer, merged and removed.
    auto* d = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
    const int32_t dId = Layer_AddElement(CurrentRoom, assets, d, true);
    EXPECT_EQ(assets->animatedCount, 4);
    CLayer* dynamic = Layer_CreateDynamic(CurrentRoom, 300);
    Element_MoveToLayer(CurrentRoom, d, dynamic);
    EXPECT_EQ(counted(), "");
    CLayer* other = Layer_CreateDynamic(CurrentRoom, 290);
    Layer_AddElement(CurrentRoom, other, LayerElement_New(LAYER_ELEMENT_BACKGROUND), true);
    const int32_t layers = CurrentRoom->layers.count;
    Layer_SetDepth(CurrentRoom, other, 300, true);  // merges with the dynamic layer at 300
    EXPECT_EQ(CurrentRoom->layers.count, layers - 1);
    EXPECT_EQ(counted(), "");
    Element_RemoveById(CurrentRoom, dId, false, false);
    EXPECT_EQ(counted(), "");
    Layer_Destroy(CurrentRoom, 8);
    EXPECT_EQ(counted(), "");
}

TEST_F(LayerGame, DynamicLayersComeAndGoWithTheirInstances) {
    const int32_t before = CurrentRoom->layers.count;
    CInstance* a = Instance_CreateDepth(O_ACTOR, 0, 0, 100);
    CInstance* b = Instance_CreateDepth(O_ACTOR, 0, 0, 100.7f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CurrentRoom->layers.count, before + 1);
    CLayer* layer = L(a->layer);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->dynamic);
    EXPECT_EQ(layer->name, nullptr);
    EXPECT_EQ(b->layer, a->layer);
    EXPECT_EQ(b->depth, 100.0f);  // an instance takes its layer's depth
    Instance_Destroy(a);
    Instance_Destroy(b);
    Harness_RunFrames(1);
    EXPECT_EQ(CurrentRoom->layers.count, before);
    EXPECT_EQ(Layer_FindAtDepth(CurrentRoom, 100, false), nullptr);
}

TEST_F(LayerGame, DepthChangesMoveMergeOrReplaceDynamicLayers) {
    struct Case {
        const char* what;
        float from, to;
        float other;  // depth of another lone instance, NaN: none
        bool sameLayer;
        const char* after;
    } cases[] = {
        {"small step moves the layer", 100, 110, -1, true, "110d"},
        {"large step leaves for a new layer", 100, 150, -1, false, "150d"},
        {"small step onto another dynamic layer merges", 100, 110, 110, false, "110d"},
        {"moving down onto another does not merge", 110, 100, 100, true, "100d,100d"},
    };
    for (const Case& c : cases) {
        CInstance* other = c.other >= 0 ? Instance_CreateDepth(O_ACTOR, 0, 0, c.other) : nullptr;
        CInstance* inst = Instance_CreateDepth(O_ACTOR, 0, 0, c.from);
        const int32_t layerId = inst->layer;
        SetDepth(inst, c.to);
        CLayer* now = L(inst->layer);
        ASSERT_NE(now, nullptr) << c.what;
        EXPECT_EQ(inst->layer == layerId, c.sameLayer) << c.what;
        EXPECT_EQ(now->depth, static_cast<int32_t>(c.to)) << c.what;
        if (!c.sameLayer) {
            EXPECT_EQ(L(layerId), nullptr) << c.what;
        }
        std::string dyn;
        for (const CLayer* l = CurrentRoom->layers.first; l; l = l->next) {
            if (!l->dynamic || l->depth == 0) continue;
            if (!dyn.empty()) dyn += ",";
            dyn += std::to_string(l->depth);
            dyn += "d";
        }
        EXPECT_EQ(dyn, c.after) << c.what;
        if (other && std::string(c.what).find("not merge") != std::string::npos) {
            // The moved layer goes before the one already at that depth.
            EXPECT_EQ(now->next, L(other->layer)) << c.what;
        }
        Instance_Destroy(inst);
        if (other) Instance_Destroy(other);
        Harness_RunFrames(1);
    }
}

TEST_F(LayerGame, DeactivatedInstancesSitBehindEverythingOnTheirLayer) {
    CLayer* assets = L(8);
    CInstance* a = Room_AddInstanceOnLayer(CurrentRoom, 0, 0, assets, O_ACTOR);
    CInstance* b = Room_AddInstanceOnLayer(CurrentRoom, 0, 0, assets, O_ACTOR);
    ASSERT_NE(b, nullptr);
    const std::string ia = "i" + std::to_string(a->id), ib = "i" + std::to_string(b->id);
    EXPECT_EQ(Ids(assets), ib + "," + ia + ",t7,t7,A,B,C");
    b->SetDeactivated(true);
    UpdateActiveLists();
    EXPECT_EQ(Ids(assets), ia + ",t7,t7,A,B,C," + ib);
    EXPECT_TRUE(LayerElement_InstanceDeactivated(assets->elements.last));
    // A new sprite goes behind the active instances only.
    auto* s = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
    s->name = "D";
    Layer_AddElement(CurrentRoom, assets, s, true);
    EXPECT_EQ(Ids(assets), ia + ",D,t7,t7,A,B,C," + ib);
    b->SetDeactivated(false);
    UpdateActiveLists();
    EXPECT_EQ(Ids(assets), ib + "," + ia + ",D,t7,t7,A,B,C");
}

TEST_F(LayerGame, DestroyingALayerDestroysItsInstancesAndEmptiesTheMaps) {
    CLayer* layer = L(7);
    const int32_t elementId = layer->elements.first->id;
    Layer_Destroy(CurrentRoom, 7);
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy:100001", "destroy:100002"}));
    EXPECT_EQ(L(7), nullptr);
    EXPECT_EQ(Element_FindById(CurrentRoom, elementId, nullptr), nullptr);
    EXPECT_EQ(CurrentRoom->instanceElementMap.Find(100001), nullptr);
    EXPECT_FALSE(Instance_FindById(100001)->instanceFlags & INSTANCE_FLAG_ON_LAYER);
    Harness_RunFrames(1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(LayerGame, CreatingOnALayerByIdOrName) {
    CInstance* byId = Instance_CreateLayerById(O_ACTOR, 1, 2, 8);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->layer, 8);
    EXPECT_EQ(byId->depth, 50.0f);
    CInstance* byName = Instance_CreateLayerByName(O_ACTOR, 1, 2, "GROUND");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->layer, 10);
    EXPECT_EQ(L(10)->elements.first->type, LAYER_ELEMENT_INSTANCE);
    EXPECT_EQ(Instance_CreateLayerById(O_ACTOR, 0, 0, 999), nullptr);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Specified layer does not exist"), std::string::npos);
}

TEST_F(LayerGame, AddingAnInstanceTwiceChangesNothing) {
    CInstance* inst = Instance_FindById(100001);
    const std::string before = Ids(L(7));
    Layer_AddInstanceToLayer(CurrentRoom, L(8), inst);  // already on a layer: quietly nothing
    EXPECT_EQ(std::string(Harness_ConsoleText()).find("multiple times"), std::string::npos);
    // A bound element for the id while the flag is clear is the case the console hears about.
    inst->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    Layer_AddInstanceToLayer(CurrentRoom, L(8), inst);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Attempting to add instance 100001 multiple times to a layer"),
              std::string::npos);
    inst->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    EXPECT_EQ(Ids(L(7)), before);
    EXPECT_EQ(L(8)->elements.first->type, LAYER_ELEMENT_TILE);
    // Removing it from a layer it is not on breaks nothing either.
    Layer_RemoveInstanceFromLayer(CurrentRoom, L(8), inst);
    EXPECT_NE(std::string(Harness_ConsoleText()).find("Layer system integrity compromised, instance 100001 not on layer 8"),
              std::string::npos);
    EXPECT_EQ(inst->layer, 7);
}

TEST_F(LayerGame, CarriedPersistentInstancesReturnToTheLayerOfTheSameName) {
    CInstance* onNamed = Instance_CreateLayerById(O_KEEPER, 0, 0, 7);
    CInstance* onMissing = Instance_CreateLayerByName(O_KEEPER, 0, 0, "Assets");
    CInstance* onDynamic = Instance_CreateDepth(O_KEEPER, 0, 0, -30);
    const int32_t ids[] = {onNamed->id, onMissing->id, onDynamic->id};
    Room_Goto(R_NEXT);
    Harness_RunFrames(1);
    ASSERT_EQ(g_CurrentRoomIndex, R_NEXT);
    CInstance* named = Instance_FindById(ids[0]);
    CInstance* missing = Instance_FindById(ids[1]);
    CInstance* dynamic = Instance_FindById(ids[2]);
    ASSERT_TRUE(named && missing && dynamic);
    EXPECT_EQ(named->layer, 20);  // names match without regard to case
    CLayer* made = Layer_FindByName(CurrentRoom, "Assets");
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->dynamic);
    EXPECT_EQ(made->depth, 50);
    EXPECT_EQ(missing->layer, made->id);
    ASSERT_NE(L(dynamic->layer), nullptr);
    EXPECT_TRUE(L(dynamic->layer)->dynamic);
    EXPECT_EQ(L(dynamic->layer)->depth, -30);
    for (CInstance* inst : {named, missing, dynamic}) {
        EXPECT_TRUE(inst->instanceFlags & INSTANCE_FLAG_ON_LAYER) << inst->id;
        EXPECT_EQ(Room_GetInstanceLayerId(CurrentRoom, inst->id), inst->layer) << inst->id;
    }
}

// Management on a bare room, outside any game.
// A room of more instances than the id map has buckets, none of them on a layer of the room's
// data: the room takes them onto a dynamic layer in the id map's walk order (buckets of id AND
// 511, each in the order the ids came), each in front of the last, however large the map grew.
TEST(LayerIdOrder, InstancesJoinLayersInTheIdMapsBucketOrder) {
    constexpr int32_t kCount = 1300;
    std::vector<int32_t> ids(kCount);
    for (int32_t i = 0; i < kCount; ++i) ids[i] = 100001 + (i * 769) % kCount;  // a shuffle
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.major = 2;
    header.projectName = "IdOrder";
    header.roomOrder = {0};
    header.lastInstanceId = 100000 + kCount;
    datafile::WriteHeader(w, header);
    datafile::ObjectDef actor;
    actor.name = "oActor";
    std::vector<datafile::ObjectDef> objects = {actor};
    std::vector<datafile::CodeEntryDef> code;
    codetest::AddCode(code, objects);
    datafile::WriteObjects(w, objects, header.version);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = "rmCrowd";
    rooms[0].generation = 2;
    for (int32_t id : ids) {
        datafile::RoomInstanceDef placed;
        placed.object = O_ACTOR;
        placed.id = id;
        rooms[0].instances.push_back(placed);
    }
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    const std::vector<uint8_t> image = w.Finish();
    Harness_SetGame(tsl::RegisterGame());
    ASSERT_TRUE(Harness_Start(image.data(), image.size())) << Harness_MessageText() << Harness_ErrorText();

    std::vector<int32_t> walk = ids;
    std::stable_sort(walk.begin(), walk.end(), [](int32_t a, int32_t b) { return (a & 511) < (b & 511); });
    std::vector<int32_t> expected(walk.rbegin(), walk.rend()), drawn;
    ASSERT_EQ(CurrentRoom->layers.count, 1);
    for (const CLayerElement* e = CurrentRoom->layers.first->elements.first; e; e = e->next) {
        drawn.push_back(static_cast<const CInstanceElement*>(e)->instanceId);
    }
    EXPECT_EQ(drawn, expected);
    Harness_Stop();
    Harness_SetGame(nullptr);
}

class LayerRoomTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = g_LayerRuntime;
        g_LayerRuntime = true;
    }
    void TearDown() override { g_LayerRuntime = saved_; }
    bool saved_ = false;
    CRoom room_;
};

TEST_F(LayerRoomTest, InsertionKeepsDepthOrderAndTheOrderOfEqualDepths) {
    CLayer* a = Layer_Create(&room_, 0, "First");
    CLayer* b = Layer_Create(&room_, 0, "Second");
    CLayer* deep = Layer_Create(&room_, 100, nullptr);
    CLayer* top = Layer_Create(&room_, -100, nullptr);
    EXPECT_EQ(room_.layers.first, top);
    EXPECT_EQ(top->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(room_.layers.last, deep);
    EXPECT_EQ(Layer_FindAtDepth(&room_, 0, false), a);
    EXPECT_EQ(Layer_FindAtDepth(&room_, 0, true), nullptr);
    EXPECT_EQ(Layer_FindAtDepth(&room_, 50, false), nullptr);
    EXPECT_EQ(Layer_FindByName(&room_, "sEcOnD"), b);
    EXPECT_EQ(Layer_FindByName(&room_, nullptr), nullptr);
    EXPECT_EQ(Layer_FindById(&room_, b->id), b);

    // Re-depthing: before the layers of a smaller new depth, after those of a greater one.
    Layer_SetDepth(&room_, deep, 0, false);
    EXPECT_EQ(top->next, deep);
    Layer_SetDepth(&room_, deep, 100, false);
    EXPECT_EQ(room_.layers.last, deep);
    Layer_SetDepth(&room_, top, 0, false);
    EXPECT_EQ(b->next, top);
    Layer_SetName(b, "Renamed");
    EXPECT_EQ(Layer_FindByName(&room_, "renamed"), b);
}

TEST_F(LayerRoomTest, NewLayerIdsFollowTheLargestIdOfTheRoomData) {
    const int32_t last = g_LastLayerId, max = g_MaxDataLayerId;
    g_LastLayerId = 0;
    g_MaxDataLayerId = 1000;
    EXPECT_EQ(Layer_CreateDynamic(&room_, 3)->id, 1001);
    EXPECT_EQ(Layer_CreateDynamic(&room_, 3)->id, 1002);
    g_LastLayerId = last > 1002 ? last : 1002;
    g_MaxDataLayerId = max;
}

TEST_F(LayerRoomTest, ElementLookupsAndTheirCache) {
    CLayer* layer = Layer_Create(&room_, 0, nullptr);
    auto* old = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
    auto* young = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
    const int32_t oldId = Layer_AddElement(&room_, layer, old, true);
    const int32_t youngId = Layer_AddElement(&room_, layer, young, true);
    EXPECT_EQ(youngId, oldId + 1);
    EXPECT_EQ(layer->elements.first, young);  // newer non-instance elements go first
    EXPECT_TRUE(old->prepared);
    CLayer* found = nullptr;
    EXPECT_EQ(Element_FindById(&room_, oldId, &found), old);
    EXPECT_EQ(found, layer);
    EXPECT_EQ(room_.lastElement, old);
    EXPECT_EQ(Element_FindById(&room_, oldId, nullptr), old);
    EXPECT_EQ(Layer_FindElementById(layer, youngId), young);
    Element_RemoveById(&room_, oldId, true, false);
    EXPECT_EQ(room_.lastElement, nullptr);
    EXPECT_EQ(Element_FindById(&room_, oldId, nullptr), nullptr);
    EXPECT_EQ(Element_FindById(&room_, -7, nullptr), nullptr);
    EXPECT_EQ(layer->elements.count, 1);
    EXPECT_EQ(Layer_AddElement(&room_, nullptr, LayerElement_New(LAYER_ELEMENT_TILE), false), -1);
    EXPECT_EQ(LayerElement_New(0), nullptr);
    EXPECT_EQ(LayerElement_New(8), nullptr);
}

TEST_F(LayerRoomTest, TilemapResizeKeepsTheOverlap) {
    struct Case {
        int32_t w, h;
        int32_t wantW, wantH;
    } cases[] = {{2, 5, 2, 5}, {0, 3, 1, 3}, {4, 3, 4, 3}, {6, 1, 6, 1}};
    for (const Case& c : cases) {
        CTilemapElement map;
        std::vector<uint32_t> original(12);
        for (uint32_t i = 0; i < 12; ++i) original[i] = i + 1;
        map.width = 4;
        map.height = 3;
        map.cells = original.data();
        map.cellsInData = true;  // the test's array is not freed
        Tilemap_Resize(&map, c.w, c.h);
        ASSERT_EQ(map.width, c.wantW) << c.w;
        ASSERT_EQ(map.height, c.wantH) << c.w;
        for (int32_t y = 0; y < c.wantH; ++y) {
            for (int32_t x = 0; x < c.wantW; ++x) {
                const uint32_t want = (x < 4 && y < 3) ? original[static_cast<size_t>(y * 4 + x)] : 0;
                EXPECT_EQ(map.cells[y * c.wantW + x], want) << c.w << "x" << c.h << " at " << x << "," << y;
            }
        }
        if (!map.cellsInData) MemoryManager_Free(map.cells);
    }
}

TEST_F(LayerRoomTest, CopiesKeepIdsAndDropTheDynamicMark) {
    CLayer* dyn = Layer_CreateDynamic(&room_, 5);
    auto* sprite = static_cast<CSpriteElement*>(LayerElement_New(LAYER_ELEMENT_SPRITE));
    sprite->x = 3;
    Layer_AddElement(&room_, dyn, sprite, true);
    auto* map = static_cast<CTilemapElement*>(LayerElement_New(LAYER_ELEMENT_TILEMAP));
    Layer_AddElement(&room_, dyn, map, true);
    Tilemap_Resize(map, 2, 2);
    map->cells[3] = 9;
    map->mask = 0xFF;
    CRoom copy;
    Room_CopyLayers(&copy, &room_);
    CLayer* layer = Layer_FindById(&copy, dyn->id);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->dynamic);
    auto* sc = static_cast<CSpriteElement*>(Element_FindById(&copy, sprite->id, nullptr));
    ASSERT_NE(sc, nullptr);
    EXPECT_NE(sc, sprite);
    EXPECT_EQ(sc->x, 3.0f);
    EXPECT_FALSE(sc->prepared);
    auto* mc = static_cast<CTilemapElement*>(Element_FindById(&copy, map->id, nullptr));
    ASSERT_NE(mc, nullptr);
    EXPECT_NE(mc->cells, map->cells);
    EXPECT_EQ(mc->cells[3], 9u);
    EXPECT_EQ(mc->mask, 0x7FFFFFFFu);
    // Each kind comes out reversed.
    EXPECT_EQ(layer->elements.first, sc);
}

TEST_F(LayerRoomTest, OldTilemapsFillBlocksOf32AndTravelWithCopies) {
    CLayer* layer = Layer_Create(&room_, 0, nullptr);
    auto* old = static_cast<COldTilemapElement*>(LayerElement_New(LAYER_ELEMENT_OLD_TILEMAP));
    constexpr int32_t kTiles = 40;
    const size_t bytes = sizeof(OldTileList) + kTiles * (sizeof(RoomTileRecord*) + sizeof(RoomTileRecord));
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    auto* list = reinterpret_cast<OldTileList*>(block);
    list->count = kTiles;
    list->records = reinterpret_cast<RoomTileRecord**>(block + sizeof(OldTileList));
    auto* records = reinterpret_cast<RoomTileRecord*>(block + sizeof(OldTileList) + kTiles * sizeof(RoomTileRecord*));
    for (int32_t i = 0; i < kTiles; ++i) {
        records[i] = RoomTileRecord{i, 2 * i, 0, 0, 0, 8, 8, 5, 100 + i, 1.0f, 1.0f, 0x40FFFFFFu};
        list->records[i] = &records[i];
    }
    old->tiles = list;
    Layer_AddElement(&room_, layer, old, true);
    ASSERT_EQ(old->blockCount, 2);
    EXPECT_EQ(old->tileCount, kTiles);
    EXPECT_EQ(old->firstBlock->count, 32);
    EXPECT_EQ(old->lastBlock->count, 8);
    const TileBlockEntry& e = old->lastBlock->entries[7];
    EXPECT_EQ(e.x, 39.0f);
    EXPECT_EQ(e.tileId, 139);
    EXPECT_FLOAT_EQ(e.alpha, 64.0f / 255.0f);

    CRoom copy;
    Room_CopyLayers(&copy, &room_);
    auto* c = static_cast<COldTilemapElement*>(Element_FindById(&copy, old->id, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->prepared);
    EXPECT_NE(c->tiles, old->tiles);
    ASSERT_EQ(c->blockCount, 2);
    EXPECT_EQ(c->lastBlock->entries[7].tileId, 139);
    EXPECT_EQ(c->tiles->records[39]->y, 78);
    Element_Unprepare(old);
    EXPECT_EQ(old->firstBlock, nullptr);
}

// Layer records that do not fit in the image are skipped, never read past its end.
TEST_F(LayerRoomTest, DamagedLayerRecordsAreNotReadPastTheImage) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        int32_t layers;
        int32_t elements;
    } cases[] = {
        {"shorter than the header", {0, 1, 2, 0}, 0, 0},
        {"background without its data", {0, 1, 1, 0, 0, 0, 0, 0, 1}, 1, 0},
        {"instance count past the end", {0, 1, 2, 0, 0, 0, 0, 0, 1, 1000, 5}, 1, 0},
        {"tilemap larger than the image", {0, 1, 4, 0, 0, 0, 0, 0, 1, 3, 0x10000, 0x10000}, 1, 0},
        {"negative tilemap size", {0, 1, 4, 0, 0, 0, 0, 0, 1, 3, 0xFFFFFFFF, 2}, 1, 0},
        {"asset lists outside the image", {0, 1, 3, 0, 0, 0, 0, 0, 1, 0x7FFFFFF0, 4}, 1, 0},
        {"name outside the image", {0x7FFFFFF0, 1, 9, 0, 0, 0, 0, 0, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        CRoom room;
        // An exactly sized block, so that any read past it is caught.
        const size_t bytes = c.words.size() * 4;
        auto* image = static_cast<uint8_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(image, c.words.data(), bytes);
        const uint8_t* items[] = {image};
        RoomRecordList list;
        list.count = 1;
        list.items = items;
        Room_BuildLayers(&room, &list, image, bytes);
        EXPECT_EQ(room.layers.count, c.layers) << c.what;
        if (room.layers.first) {
            EXPECT_EQ(room.layers.first->elements.count, c.elements) << c.what;
            EXPECT_EQ(room.layers.first->name, nullptr) << c.what;
        }
        Room_FreeLayers(&room);
        MemoryManager_Free(image);
    }
}

}  // namespace
