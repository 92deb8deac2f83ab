#include "tools/datafile/RoomsWriter.h"

#include <stdexcept>

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

uint32_t Flag(bool b) { return b ? 1 : 0; }

// A list whose records are written by `write`, one after another, right after the offsets.
template <typename T, typename Fn>
void RecordList(DataFileWriter& out, Label at, const std::vector<T>& items, Fn write) {
    out.Bind(at);
    std::vector<Label> records = out.OffsetList(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out.Bind(records[i]);
        write(items[i]);
    }
}

void WriteBackground(DataFileWriter& out, const RoomBackgroundDef& b) {
    out.U32(Flag(b.visible));
    out.U32(Flag(b.foreground));
    out.I32(b.index);
    out.I32(b.x);
    out.I32(b.y);
    out.U32(Flag(b.htiled));
    out.U32(Flag(b.vtiled));
    out.I32(b.hspeed);
    out.I32(b.vspeed);
    out.U32(Flag(b.stretch));
}

void WriteView(DataFileWriter& out, const RoomViewDef& v) {
    out.U32(Flag(v.visible));
    for (int32_t word : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                         v.hborder, v.vborder, v.hspeed, v.vspeed, v.object}) {
        out.I32(word);
    }
}

void WriteInstance(DataFileWriter& out, const RoomInstanceDef& i) {
    out.I32(i.x);
    out.I32(i.y);
    out.I32(i.object);
    out.I32(i.id);
    out.I32(i.creationCode);
    out.F32(i.xscale);
    out.F32(i.yscale);
    out.F32(i.imageSpeed);
    out.I32(i.imageIndex);
    out.U32(i.colour);
    out.F32(i.rotation);
    out.I32(i.preCreateCode);
}

void WriteTile(DataFileWriter& out, const RoomTileDef& t) {
    out.I32(t.x);
    out.I32(t.y);
    out.I32(t.sprite);
    out.I32(t.left);
    out.I32(t.top);
    out.I32(t.width);
    out.I32(t.height);
    out.I32(t.depth);
    out.I32(t.id);
    out.F32(t.xscale);
    out.F32(t.yscale);
    out.U32(t.colour);
}

void WriteLayerSprite(DataFileWriter& out, const RoomLayerSpriteDef& s) {
    TextRef(out, s.name);
    out.I32(s.sprite);
    out.I32(s.x);
    out.I32(s.y);
    out.F32(s.xscale);
    out.F32(s.yscale);
    out.U32(s.colour);
    out.F32(s.imageSpeed);
    out.I32(s.speedType);
    out.F32(s.imageIndex);
    out.F32(s.angle);
}

void WriteLayer(DataFileWriter& out, const RoomLayerDef& layer) {
    TextRef(out, layer.name);
    out.I32(layer.id);
    out.I32(layer.type);
    out.I32(layer.depth);
    out.F32(layer.x);
    out.F32(layer.y);
    out.F32(layer.hspeed);
    out.F32(layer.vspeed);
    out.U32(Flag(layer.visible));
    switch (static_cast<LayerType>(layer.type)) {
        case LayerType::Background: {
            const RoomLayerBackgroundDef& b = layer.background;
            out.U32(Flag(b.visible));
            out.U32(Flag(b.foreground));
            out.I32(b.sprite);
            out.U32(Flag(b.htiled));
            out.U32(Flag(b.vtiled));
            out.U32(Flag(b.stretch));
            out.U32(b.colour);
            out.F32(b.imageIndex);
            out.F32(b.imageSpeed);
            out.I32(b.speedType);
            break;
        }
        case LayerType::Instances:
            out.U32(static_cast<uint32_t>(layer.instanceIds.size()));
            for (int32_t id : layer.instanceIds) out.I32(id);
            break;
        case LayerType::Assets: {
            Label tiles = out.NewLabel();
            Label sprites = out.NewLabel();
            out.LabelRef(tiles);
            out.LabelRef(sprites);
            RecordList(out, tiles, layer.tiles, [&](const RoomTileDef& t) { WriteTile(out, t); });
            RecordList(out, sprites, layer.sprites,
                       [&](const RoomLayerSpriteDef& s) { WriteLayerSprite(out, s); });
            break;
        }
        case LayerType::Tilemap:
            out.I32(layer.tileSet);
            out.I32(layer.widthCells);
            out.I32(layer.heightCells);
            for (uint32_t cell : layer.cells) out.U32(cell);
            break;
        default:
            break;  // a layer without elements: no type data
    }
}

void WriteRoom(DataFileWriter& out, const RoomDef& room, uint8_t formatVersion) {
    const bool hasLayerField = formatVersion >= 6;
    const bool writeLayers = room.generation > 1 || !room.layers.empty();
    TextRef(out, room.name);
    TextRef(out, room.caption);
    out.I32(room.width);
    out.I32(room.height);
    out.I32(room.speed);
    out.U32(Flag(room.persistent));
    out.U32(room.colour);
    out.U32(Flag(room.showColour));
    out.I32(room.creationCode);
    out.U32(Flag(room.viewsEnabled) | Flag(room.clearWindowWithViews) << 1 |
            Flag(room.keepDisplayBuffer) << 2 | static_cast<uint32_t>(room.generation) << 16);
    Label backgrounds = out.NewLabel(), views = out.NewLabel(), instances = out.NewLabel(),
          tiles = out.NewLabel(), layers = out.NewLabel();
    out.LabelRef(backgrounds);
    out.LabelRef(views);
    out.LabelRef(instances);
    out.LabelRef(tiles);
    if (hasLayerField) {
        out.U32(Flag(room.physicsEnabled));
        out.Zeros(16);  // not read by the engine
        out.F32(room.gravityX);
        out.F32(room.gravityY);
        out.F32(room.pixelsToMetres);
        if (writeLayers) out.LabelRef(layers); else out.NullRef();
    }
    RecordList(out, backgrounds, room.backgrounds,
               [&](const RoomBackgroundDef& b) { WriteBackground(out, b); });
    RecordList(out, views, room.views, [&](const RoomViewDef& v) { WriteView(out, v); });
    RecordList(out, instances, room.instances,
               [&](const RoomInstanceDef& i) { WriteInstance(out, i); });
    RecordList(out, tiles, room.tiles, [&](const RoomTileDef& t) { WriteTile(out, t); });
    if (hasLayerField && writeLayers) {
        RecordList(out, layers, room.layers, [&](const RoomLayerDef& l) { WriteLayer(out, l); });
    }
}

// Checked before anything is written, so a refused room leaves the writer as it was.
void Validate(const RoomDef& room, uint8_t formatVersion) {
    if (!room.layers.empty() && formatVersion < 6) {
        throw std::invalid_argument("room layers need format version 6 or later");
    }
    for (const RoomLayerDef& layer : room.layers) {
        if (layer.type != static_cast<int32_t>(LayerType::Tilemap)) continue;
        if (layer.widthCells < 0 || layer.heightCells < 0 ||
            layer.cells.size() !=
                static_cast<size_t>(layer.widthCells) * static_cast<size_t>(layer.heightCells)) {
            throw std::invalid_argument("tilemap cells do not match its size");
        }
    }
}

}  // namespace

void WriteRooms(DataFileWriter& out, const std::vector<RoomDef>& rooms, uint8_t formatVersion) {
    for (const RoomDef& room : rooms) {
        if (!room.absent) Validate(room, formatVersion);
    }
    out.BeginChunk("ROOM");
    std::vector<Label> records = SlotList(out, rooms);
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].absent) continue;
        out.Bind(records[i]);
        WriteRoom(out, rooms[i], formatVersion);
    }
    out.EndChunk();
}

}  // namespace datafile
