// Room layers and their elements: the records, the room-side lookups, layer and element
// management, and instances kept on layers. Layers are addressed by game-wide ids; elements
// too. A room's layer list is sorted by ascending depth; drawing walks it from the last
// layer (greatest depth) to the first.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;
struct RoomRecordList;

enum LayerElementType : int32_t {
    LAYER_ELEMENT_UNDEFINED = 0,
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILEMAP = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
};

// The header every element record starts with.
struct CLayerElement {
    int32_t type = LAYER_ELEMENT_UNDEFINED;
    int32_t id = -1;  // -1 while the record sits in its pool
    bool prepared = false;
    const char* name = nullptr;  // never freed by the element: it lies in the data file
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

struct LayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    int32_t blend = 0xFFFFFF;  // 0x00BBGGRR
    float alpha = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;  // 1: images per step, else images per second
};

struct CBackgroundElement : CLayerElement {
    LayerBackgroundData* data = nullptr;  // owned
};

struct CInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;  // set while bound to a live instance
};

// A legacy tile record of the room data, 48 bytes, as the file lays it out.
struct RoomTileRecord {
    int32_t x, y, sprite, left, top, width, height, depth, tileId;
    float xscale, yscale;
    uint32_t colour;  // blend in the low 24 bits, alpha on top
};

struct TileBlockEntry {
    float x = 0, y = 0;
    int32_t sprite = -1, left = 0, top = 0, width = 0, height = 0;
    float depth = 0;
    int32_t tileId = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = true;
};

constexpr int32_t TILE_BLOCK_ENTRIES = 32;

struct TileBlock {
    TileBlockEntry entries[TILE_BLOCK_ENTRIES];
    int32_t count = 0;
    TileBlock* next = nullptr;
    TileBlock* prev = nullptr;
};

// A legacy tile list, owned by its element: one block holding this header, the pointers and
// the records they point at.
struct OldTileList {
    int32_t count;
    RoomTileRecord** records;
};

struct COldTilemapElement : CLayerElement {
    OldTileList* tiles = nullptr;
    int32_t tileCount = 0;
    TileBlock* firstBlock = nullptr;
    TileBlock* lastBlock = nullptr;
    int32_t blockCount = 0;
};

struct CSpriteElement : CLayerElement {
    int32_t sprite = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f, yscale = 1.0f;
    float angle = 0.0f;
    int32_t blend = -1;  // -1 draws untinted
    float alpha = 1.0f;
    float x = 0.0f, y = 0.0f;
};

struct CTilemapElement : CLayerElement {
    int32_t tileset = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;  // cells
    float frame = 0.0f;             // animation frame within each cell's tile set animation
    uint32_t* cells = nullptr;      // width * height, row after row
    uint32_t mask = 0x7FFFFFFFu;    // ANDed with each cell when drawn
    bool cellsInData = false;       // the cells lie in the data file and are never freed
};

struct CParticleSystemElement : CLayerElement {
    int32_t system = -1;
};

struct CTileElement : CLayerElement {
    bool visible = false;  // every creator sets it
    int32_t sprite = -1;
    float x = 0.0f, y = 0.0f;
    int32_t width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t blend = -1;
    float alpha = 1.0f;
    int32_t left = 0, top = 0;  // the source rectangle's corner in the sprite
    float reserved = 0.0f;      // travels through copies and saves only
};

struct LayerElementList {
    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;  // added to the positions of sprites, tiles, tilemaps, backgrounds
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool destroying = false;  // set while Layer_Destroy empties the layer
    bool dynamic = false;     // made by the runtime to hold instances of one depth
    char* name = nullptr;
    bool nameInData = false;  // the name lies in the data file and is never freed
    int32_t beginScript = -1, endScript = -1, shader = -1;
    LayerElementList elements;
    int32_t animatedCount = 0;  // elements the per-step update animates (LayerElement_Animates)
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
};

// Global state of the layer runtime.
extern int32_t g_LastLayerId;
extern int32_t g_MaxDataLayerId;
extern int32_t g_NextElementId;
extern int32_t g_LayerTargetRoom;  // -1: the current room
extern bool g_ForceDrawDepth;
extern float g_ForcedDrawDepth;
// The object-less instance layer scripts run as; null until a layer needs it.
extern CInstance* g_LayerScriptInstance;
extern uint32_t g_TilemapGlobalMask;

// Creates g_LayerScriptInstance when missing (at (0, 0), object -1, id 0, in no object list).
CInstance* Layer_EnsureScriptInstance();
void Layer_DeleteScriptInstance();

// Pools. Init creates them unless they exist, deletes the layer-script instance and resets the
// global tilemap mask. Free returns every pooled block to the memory manager (end of run).
void LayerPools_Init();
bool LayerPools_Exist();
void LayerPools_Free();
// A record of the kind (1 to 7) reset to its defaults; null for another kind.
CLayerElement* LayerElement_New(int32_t type);
CLayer* Layer_New();
void Layer_Free(CLayer* layer);

// Lookups.
CLayer* Layer_FindById(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly);
CLayerElement* Element_FindById(CRoom* room, int32_t id, CLayer** outLayer);
CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id);
CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name);
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId);
CRoom* Layer_GetTargetRoom();

// Layers.
int32_t Layer_NewId();
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
void Room_InsertLayer(CRoom* room, CLayer* layer);
void Layer_SetName(CLayer* layer, const char* name);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic);
void Layer_Destroy(CRoom* room, int32_t layerId);

// Elements.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd);
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare,
                                bool dynamicOnly);
void Element_Prepare(CRoom* room, CLayer* layer, CLayerElement* element);
void Element_Unprepare(CLayerElement* element);
void Element_Remove(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Element_RemoveById(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance);
void Element_MoveToLayer(CRoom* room, CLayerElement* element, CLayer* layer);
// Duplicates the tile blocks of from, in order, into to (which must have none).
void OldTilemap_CopyBlocks(COldTilemapElement* to, const COldTilemapElement* from);
// Resizes a tilemap's grid, keeping the overlapping cells; sizes below 2 become 1.
void Tilemap_Resize(CTilemapElement* tilemap, int32_t width, int32_t height);

// Instances.
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_DetachInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance);
void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance);
void Layer_SortDeactivatedToEnd(CLayer* layer);
// A new instance of the object on the layer, at the layer's depth; null when the layer or the
// object is missing. No event runs.
CInstance* Room_AddInstanceOnLayer(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex);

// Whole rooms.
void Room_PrepareLayers(CRoom* room);
void Room_UnprepareLayers(CRoom* room);
void Room_FreeLayers(CRoom* room);
// Builds the room's layers from its layer records, which resolve in the image [base, base + size).
// Records that do not fit in the image are skipped.
void Room_BuildLayers(CRoom* room, const RoomRecordList* records, const uint8_t* base, size_t size);
void Room_CopyLayers(CRoom* room, const CRoom* source);

// The per-step update: scrolls the layers and animates backgrounds, sprites and tilemaps.
void Room_UpdateLayers(CRoom* room);

// Drawing walks (done by the room drawing) read these: an element walk of a layer ends at the
// first instance element whose instance is deactivated.
bool LayerElement_InstanceDeactivated(const CLayerElement* element);
