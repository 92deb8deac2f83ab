// Room definitions and the ROOM chunk: room records with their backgrounds, views,
// placed instances, legacy tiles and layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct RoomBackgroundDef {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0;
    int32_t y = 0;
    bool htiled = false;
    bool vtiled = false;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    bool stretch = false;
};

struct RoomViewDef {
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1;
};

struct RoomInstanceDef {
    int32_t x = 0;
    int32_t y = 0;
    int32_t object = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend in the low 24 bits, alpha on top
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

// A legacy tile record; in rooms drawn the legacy way `sprite` names a background.
struct RoomTileDef {
    int32_t x = 0;
    int32_t y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

// A sprite element of an asset layer.
struct RoomLayerSpriteDef {
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0;
    int32_t y = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float angle = 0.0f;
};

enum class LayerType : int32_t { Background = 1, Instances = 2, Assets = 3, Tilemap = 4 };

struct RoomLayerBackgroundDef {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    bool stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
};

struct RoomLayerDef {
    std::string name;
    int32_t id = 0;
    int32_t type = static_cast<int32_t>(LayerType::Instances);  // other values: no type data
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f;
    float hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;

    RoomLayerBackgroundDef background;         // type 1
    std::vector<int32_t> instanceIds;          // type 2
    std::vector<RoomTileDef> tiles;            // type 3
    std::vector<RoomLayerSpriteDef> sprites;   // type 3
    int32_t tileSet = -1;                      // type 4
    int32_t widthCells = 0, heightCells = 0;   // type 4
    std::vector<uint32_t> cells;               // type 4, row after row
};

struct RoomDef {
    bool absent = false;  // a slot without a room (record offset 0)
    std::string name;     // empty: none (offset 0), likewise the caption
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1;
    bool viewsEnabled = false;
    bool clearWindowWithViews = false;
    bool keepDisplayBuffer = false;  // flag bit 2: do not clear the display buffer
    uint16_t generation = 0;         // layout generation, flag bits 16 to 31; above 1 reads layers

    std::vector<RoomBackgroundDef> backgrounds;
    std::vector<RoomViewDef> views;
    std::vector<RoomInstanceDef> instances;
    std::vector<RoomTileDef> tiles;

    // Stored from format version 6 on, like the layer list.
    bool physicsEnabled = false;
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
    std::vector<RoomLayerDef> layers;
};

// Writes the ROOM chunk for the header's format version byte. Throws std::invalid_argument
// for layers before version 6 (the record has no place for them) and for a tilemap whose
// cell count is not its width times its height.
void WriteRooms(DataFileWriter& out, const std::vector<RoomDef>& rooms, uint8_t formatVersion);

}  // namespace datafile
