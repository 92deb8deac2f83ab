// The manifest's world: objects, rooms with their instances, tiles and layers, paths and
// timelines.
#include "tools/datafile/ManifestBuilder.h"

#include <json.h>

#include <algorithm>

namespace datafile::manifest {

void Builder::ReadObjects(const Node& root) {
    for (const Node& item : Array(root, "objects")) {
        CheckKeys(item, {"name", "sprite", "visible", "solid", "depth", "persistent", "parent",
                         "mask", "events"});
        ObjectDef o;
        o.name = StringOf(Get(item, "name"));
        o.sprite = m_sprites.Ref(item, "sprite");
        o.visible = Bool(item, "visible", true);
        o.solid = Bool(item, "solid", false);
        o.depth = static_cast<int32_t>(Int(item, "depth", 0));
        o.persistent = Bool(item, "persistent", false);
        o.parent = m_objects.Ref(item, "parent");
        o.mask = m_sprites.Ref(item, "mask");
        for (const Node& e : Array(item, "events")) {
            CheckKeys(e, {"type", "subtype", "code"});
            const auto type = static_cast<size_t>(IntOf(Get(e, "type"), 0, 63));
            if (o.events.size() <= type) o.events.resize(type + 1);
            ObjectHandler handler;
            handler.subtype = static_cast<int32_t>(Int(e, "subtype", 0));
            handler.codeIndex = m_code.Resolve(Get(e, "code"));
            o.events[type].push_back(handler);
        }
        m_objectDefs.push_back(std::move(o));
    }
}

void Builder::ReadRooms(const Node& root) {
    int32_t nextId = 100001;
    int32_t largestId = 100000;
    std::set<int32_t> ids;
    for (const Node& item : Array(root, "rooms")) {
        CheckKeys(item, {"name", "caption", "width", "height", "speed", "persistent", "colour",
                         "showColour", "creationCode", "generation", "instances", "instanceLayer",
                         "viewsEnabled", "clearWindowWithViews", "backgrounds", "views", "tiles",
                         "layers"});
        RoomDef r;
        r.name = StringOf(Get(item, "name"));
        r.caption = String(item, "caption", "");
        r.width = static_cast<int32_t>(Int(item, "width", r.width, 1, INT32_MAX));
        r.height = static_cast<int32_t>(Int(item, "height", r.height, 1, INT32_MAX));
        r.speed = static_cast<int32_t>(Int(item, "speed", r.speed, 0, INT32_MAX));
        r.persistent = Bool(item, "persistent", false);
        r.colour = U32(item, "colour", 0);
        r.showColour = Bool(item, "showColour", true);
        r.creationCode = m_code.Ref(item, "creationCode");
        r.generation = static_cast<uint16_t>(Int(item, "generation", 0, 0, 0xFFFF));
        r.viewsEnabled = Bool(item, "viewsEnabled", false);
        r.clearWindowWithViews = Bool(item, "clearWindowWithViews", false);
        for (const Node& b : Array(item, "backgrounds")) {
            CheckKeys(b, {"visible", "foreground", "background", "x", "y", "htiled", "vtiled",
                          "hspeed", "vspeed", "stretch"});
            RoomBackgroundDef bg;
            bg.visible = Bool(b, "visible", true);
            bg.foreground = Bool(b, "foreground", false);
            bg.index = m_backgrounds.Ref(b, "background");
            bg.x = static_cast<int32_t>(Int(b, "x", 0));
            bg.y = static_cast<int32_t>(Int(b, "y", 0));
            bg.htiled = Bool(b, "htiled", false);
            bg.vtiled = Bool(b, "vtiled", false);
            bg.hspeed = static_cast<int32_t>(Int(b, "hspeed", 0));
            bg.vspeed = static_cast<int32_t>(Int(b, "vspeed", 0));
            bg.stretch = Bool(b, "stretch", false);
            r.backgrounds.push_back(bg);
        }
        for (const Node& v : Array(item, "views")) {
            CheckKeys(v, {"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport",
                          "hport", "hborder", "vborder", "hspeed", "vspeed", "object"});
            RoomViewDef view;
            view.visible = Bool(v, "visible", true);
            const std::pair<const char*, int32_t*> words[] = {
                {"xview", &view.xview},     {"yview", &view.yview},   {"wview", &view.wview},
                {"hview", &view.hview},     {"xport", &view.xport},   {"yport", &view.yport},
                {"wport", &view.wport},     {"hport", &view.hport},   {"hborder", &view.hborder},
                {"vborder", &view.vborder}, {"hspeed", &view.hspeed}, {"vspeed", &view.vspeed}};
            for (const auto& [key, word] : words) *word = static_cast<int32_t>(Int(v, key, *word));
            view.object = m_objects.Ref(v, "object");
            r.views.push_back(view);
        }
        for (const Node& in : Array(item, "instances")) {
            CheckKeys(in, {"object", "x", "y", "id", "creationCode", "xscale", "yscale",
                           "rotation", "colour", "imageIndex", "imageSpeed"});
            RoomInstanceDef inst;
            inst.object = m_objects.Resolve(Get(in, "object"));
            if (inst.object < 0) Fail(Child(in.path, "object"), "an instance needs an object");
            inst.x = static_cast<int32_t>(Int(in, "x", 0));
            inst.y = static_cast<int32_t>(Int(in, "y", 0));
            inst.id = static_cast<int32_t>(Int(in, "id", nextId, 100001, INT32_MAX - 1));
            if (!ids.insert(inst.id).second) {
                Fail(Child(in.path, "id"), "instance id " + std::to_string(inst.id) + " is used twice");
            }
            nextId = std::max(nextId, inst.id + 1);
            largestId = std::max(largestId, inst.id);
            inst.creationCode = m_code.Ref(in, "creationCode");
            inst.xscale = static_cast<float>(Number(in, "xscale", 1.0));
            inst.yscale = static_cast<float>(Number(in, "yscale", 1.0));
            inst.rotation = static_cast<float>(Number(in, "rotation", 0.0));
            inst.colour = U32(in, "colour", 0xFFFFFFFFu);
            inst.imageIndex = static_cast<int32_t>(Int(in, "imageIndex", 0));
            inst.imageSpeed = static_cast<float>(Number(in, "imageSpeed", 1.0));
            r.instances.push_back(inst);
        }
        // The layer runtime finds a room's instances through an instance layer.
        if (Has(item, "instanceLayer")) {
            Node l = Get(item, "instanceLayer");
            CheckKeys(l, {"name", "id", "depth"});
            RoomLayerDef layer;
            layer.name = String(l, "name", "Instances");
            layer.id = static_cast<int32_t>(Int(l, "id", 0));
            layer.depth = static_cast<int32_t>(Int(l, "depth", 0));
            for (const RoomInstanceDef& inst : r.instances) layer.instanceIds.push_back(inst.id);
            r.layers.push_back(std::move(layer));
        }
        for (const Node& t : Array(item, "tiles")) r.tiles.push_back(ReadTile(t, m_backgrounds, "background"));
        for (const Node& l : Array(item, "layers")) r.layers.push_back(ReadLayer(l, r));
        if (!r.layers.empty()) {
            if (m_header.version < 6) {
                Fail(Child(item.path, Has(item, "layers") ? "layers" : "instanceLayer"),
                     "layers need format version 6 or later");
            }
            if (!Has(item, "generation")) r.generation = 2;  // a layout generation that has layers
        }
        m_roomDefs.push_back(std::move(r));
    }
    m_header.lastInstanceId = static_cast<uint32_t>(largestId);
}

// A legacy room tile draws part of a background; an asset-layer tile part of a sprite. Ids
// are unique across the game, like instance ids.
RoomTileDef Builder::ReadTile(const Node& n, const Names& images, const char* imageKey) {
    CheckKeys(n, {"x", "y", imageKey, "left", "top", "width", "height", "depth", "id", "xscale",
                  "yscale", "colour"});
    RoomTileDef t;
    t.x = static_cast<int32_t>(Int(n, "x", 0));
    t.y = static_cast<int32_t>(Int(n, "y", 0));
    t.sprite = images.Ref(n, imageKey);
    t.left = static_cast<int32_t>(Int(n, "left", 0, 0, INT32_MAX));
    t.top = static_cast<int32_t>(Int(n, "top", 0, 0, INT32_MAX));
    t.width = static_cast<int32_t>(Int(n, "width", 0, 0, INT32_MAX));
    t.height = static_cast<int32_t>(Int(n, "height", 0, 0, INT32_MAX));
    t.depth = static_cast<int32_t>(Int(n, "depth", 0));
    t.id = static_cast<int32_t>(Int(n, "id", m_largestTileId + 1, 10000001, INT32_MAX - 1));
    if (!m_tileIds.insert(t.id).second) {
        Fail(Child(n.path, "id"), "tile id " + std::to_string(t.id) + " is used twice");
    }
    m_largestTileId = std::max(m_largestTileId, t.id);
    t.xscale = static_cast<float>(Number(n, "xscale", 1.0));
    t.yscale = static_cast<float>(Number(n, "yscale", 1.0));
    t.colour = U32(n, "colour", 0xFFFFFFFFu);
    return t;
}

RoomLayerDef Builder::ReadLayer(const Node& n, const RoomDef& room) {
    static const std::pair<const char*, LayerType> kTypes[] = {
        {"background", LayerType::Background}, {"instances", LayerType::Instances},
        {"assets", LayerType::Assets},         {"tilemap", LayerType::Tilemap}};
    const Node typeNode = Get(n, "type");
    const std::string typeName = StringOf(typeNode);
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                   [&](const auto& t) { return typeName == t.first; });
    if (type == std::end(kTypes)) {
        Fail(typeNode.path, "expected \"background\", \"instances\", \"assets\" or \"tilemap\"");
    }
    switch (type->second) {
        case LayerType::Background:
            CheckKeys(n, {"name", "id", "type", "depth", "x", "y", "hspeed", "vspeed", "visible", "background"});
            break;
        case LayerType::Instances:
            CheckKeys(n, {"name", "id", "type", "depth", "x", "y", "hspeed", "vspeed", "visible", "instances"});
            break;
        case LayerType::Assets:
            CheckKeys(n, {"name", "id", "type", "depth", "x", "y", "hspeed", "vspeed", "visible", "tiles",
                          "sprites"});
            break;
        case LayerType::Tilemap:
            CheckKeys(n, {"name", "id", "type", "depth", "x", "y", "hspeed", "vspeed", "visible", "tileSet",
                          "width", "height", "cells"});
            break;
    }
    RoomLayerDef layer;
    layer.type = static_cast<int32_t>(type->second);
    layer.name = String(n, "name", "");
    layer.id = static_cast<int32_t>(Int(n, "id", static_cast<int64_t>(room.layers.size())));
    layer.depth = static_cast<int32_t>(Int(n, "depth", 0));
    layer.x = static_cast<float>(Number(n, "x", 0.0));
    layer.y = static_cast<float>(Number(n, "y", 0.0));
    layer.hspeed = static_cast<float>(Number(n, "hspeed", 0.0));
    layer.vspeed = static_cast<float>(Number(n, "vspeed", 0.0));
    layer.visible = Bool(n, "visible", true);
    switch (type->second) {
        case LayerType::Background: {
            if (!Has(n, "background")) break;
            const Node b = Get(n, "background");
            CheckKeys(b, {"visible", "foreground", "sprite", "htiled", "vtiled", "stretch", "colour",
                          "imageIndex", "imageSpeed", "speedType"});
            RoomLayerBackgroundDef& bg = layer.background;
            bg.visible = Bool(b, "visible", true);
            bg.foreground = Bool(b, "foreground", false);
            bg.sprite = m_sprites.Ref(b, "sprite");
            bg.htiled = Bool(b, "htiled", false);
            bg.vtiled = Bool(b, "vtiled", false);
            bg.stretch = Bool(b, "stretch", false);
            bg.colour = U32(b, "colour", 0xFFFFFFFFu);
            bg.imageIndex = static_cast<float>(Number(b, "imageIndex", 0.0));
            bg.imageSpeed = static_cast<float>(Number(b, "imageSpeed", 1.0));
            bg.speedType = static_cast<int32_t>(Int(b, "speedType", 0, 0, 1));
            break;
        }
        case LayerType::Instances:
            if (!Has(n, "instances")) {
                for (const RoomInstanceDef& inst : room.instances) layer.instanceIds.push_back(inst.id);
            }
            for (const Node& id : Array(n, "instances")) {
                const auto value = static_cast<int32_t>(IntOf(id, INT32_MIN, INT32_MAX));
                const bool placed = std::any_of(room.instances.begin(), room.instances.end(),
                                                [&](const RoomInstanceDef& i) { return i.id == value; });
                if (!placed) Fail(id.path, "no instance with id " + std::to_string(value) + " in this room");
                layer.instanceIds.push_back(value);
            }
            break;
        case LayerType::Assets:
            for (const Node& t : Array(n, "tiles")) layer.tiles.push_back(ReadTile(t, m_sprites, "sprite"));
            for (const Node& s : Array(n, "sprites")) {
                CheckKeys(s, {"name", "sprite", "x", "y", "xscale", "yscale", "colour", "imageSpeed",
                              "speedType", "imageIndex", "angle"});
                RoomLayerSpriteDef e;
                e.name = String(s, "name", "");
                e.sprite = m_sprites.Ref(s, "sprite");
                e.x = static_cast<int32_t>(Int(s, "x", 0));
                e.y = static_cast<int32_t>(Int(s, "y", 0));
                e.xscale = static_cast<float>(Number(s, "xscale", 1.0));
                e.yscale = static_cast<float>(Number(s, "yscale", 1.0));
                e.colour = U32(s, "colour", 0xFFFFFFFFu);
                e.imageSpeed = static_cast<float>(Number(s, "imageSpeed", 1.0));
                e.speedType = static_cast<int32_t>(Int(s, "speedType", 0, 0, 1));
                e.imageIndex = static_cast<float>(Number(s, "imageIndex", 0.0));
                e.angle = static_cast<float>(Number(s, "angle", 0.0));
                layer.sprites.push_back(std::move(e));
            }
            break;
        case LayerType::Tilemap: {
            layer.tileSet = m_backgrounds.Ref(n, "tileSet");
            layer.widthCells = static_cast<int32_t>(Int(n, "width", 0, 0, INT32_MAX));
            layer.heightCells = static_cast<int32_t>(Int(n, "height", 0, 0, INT32_MAX));
            for (const Node& c : Array(n, "cells")) layer.cells.push_back(static_cast<uint32_t>(IntOf(c, 0, UINT32_MAX)));
            if (layer.cells.size() != static_cast<size_t>(layer.widthCells) * static_cast<size_t>(layer.heightCells)) {
                Fail(Child(n.path, "cells"), "expected width * height cells");
            }
            break;
        }
    }
    return layer;
}

void Builder::ReadPaths(const Node& root) {
    for (const Node& item : Array(root, "paths")) {
        CheckKeys(item, {"name", "kind", "closed", "precision", "points"});
        PathDef p;
        p.name = StringOf(Get(item, "name"));
        p.kind = static_cast<int32_t>(Int(item, "kind", 0));
        p.closed = Bool(item, "closed", false);
        p.precision = static_cast<int32_t>(Int(item, "precision", 4));
        for (const Node& pt : Array(item, "points")) {
            CheckKeys(pt, {"x", "y", "speed"});
            PathPointDef point;
            point.x = static_cast<float>(Number(pt, "x", 0));
            point.y = static_cast<float>(Number(pt, "y", 0));
            point.speed = static_cast<float>(Number(pt, "speed", 100));
            p.points.push_back(point);
        }
        m_pathDefs.push_back(std::move(p));
    }
}

void Builder::ReadTimelines(const Node& root) {
    for (const Node& item : Array(root, "timelines")) {
        CheckKeys(item, {"name", "moments"});
        TimelineDef t;
        t.name = StringOf(Get(item, "name"));
        for (const Node& m : Array(item, "moments")) {
            CheckKeys(m, {"time", "code"});
            MomentDef moment;
            moment.time = static_cast<int32_t>(IntOf(Get(m, "time"), 0, INT32_MAX));
            if (!t.moments.empty() && moment.time <= t.moments.back().time) {
                Fail(Child(m.path, "time"), "moments must be in ascending time order");
            }
            moment.codeIndex = m_code.Ref(m, "code");
            t.moments.push_back(moment);
        }
        m_timelineDefs.push_back(std::move(t));
    }
}

}  // namespace datafile::manifest
