#include "tools/datafile/Manifest.h"

#include <json.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "tools/datafile/BackgroundsWriter.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/ExtensionsWriter.h"
#include "tools/datafile/FontsWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/LanguageWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/OptionsWriter.h"
#include "tools/datafile/PathsWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/ScriptsWriter.h"
#include "tools/datafile/ShadersWriter.h"
#include "tools/datafile/SoundsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/TimelinesWriter.h"

namespace datafile {

namespace {

struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A JSON value and the key path that reached it, for messages.
struct Node {
    json_object* value;
    std::string path;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw ManifestError("manifest key \"" + path + "\": " + what);
}

std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// Rejects keys the reader does not know, so a misspelt key is not silently ignored.
void CheckKeys(const Node& n, std::initializer_list<const char*> known) {
    if (!json_object_is_type(n.value, json_type_object)) Fail(n.path, "expected an object");
    json_object_object_foreach(n.value, key, val) {
        (void)val;
        bool ok = false;
        for (const char* k : known) ok = ok || std::string(k) == key;
        if (!ok) Fail(Child(n.path, key), "unknown key");
    }
}

bool Has(const Node& n, const char* key) {
    return json_object_object_get_ex(n.value, key, nullptr);
}

Node Get(const Node& n, const char* key) {
    json_object* v = nullptr;
    if (!json_object_object_get_ex(n.value, key, &v)) Fail(Child(n.path, key), "missing");
    return {v, Child(n.path, key)};
}

int64_t IntOf(const Node& v, int64_t lo, int64_t hi) {
    if (!json_object_is_type(v.value, json_type_int)) Fail(v.path, "expected an integer");
    errno = 0;
    const int64_t x = json_object_get_int64(v.value);
    if (errno != 0 || x < lo || x > hi) {
        Fail(v.path, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return x;
}

int64_t Int(const Node& n, const char* key, int64_t def, int64_t lo = INT32_MIN,
            int64_t hi = INT32_MAX) {
    return Has(n, key) ? IntOf(Get(n, key), lo, hi) : def;
}

uint32_t U32(const Node& n, const char* key, uint32_t def) {
    return static_cast<uint32_t>(Int(n, key, def, 0, UINT32_MAX));
}

double Number(const Node& n, const char* key, double def) {
    if (!Has(n, key)) return def;
    Node v = Get(n, key);
    if (!json_object_is_type(v.value, json_type_int) && !json_object_is_type(v.value, json_type_double)) {
        Fail(v.path, "expected a number");
    }
    return json_object_get_double(v.value);
}

bool Bool(const Node& n, const char* key, bool def) {
    if (!Has(n, key)) return def;
    Node v = Get(n, key);
    if (!json_object_is_type(v.value, json_type_boolean)) Fail(v.path, "expected true or false");
    return json_object_get_boolean(v.value);
}

std::string StringOf(const Node& v) {
    if (!json_object_is_type(v.value, json_type_string)) Fail(v.path, "expected a string");
    return std::string(json_object_get_string(v.value),
                       static_cast<size_t>(json_object_get_string_len(v.value)));
}

std::string String(const Node& n, const char* key, const std::string& def) {
    return Has(n, key) ? StringOf(Get(n, key)) : def;
}

std::vector<Node> Array(const Node& n, const char* key) {
    std::vector<Node> items;
    if (!Has(n, key)) return items;
    Node a = Get(n, key);
    if (!json_object_is_type(a.value, json_type_array)) Fail(a.path, "expected an array");
    const size_t count = json_object_array_length(a.value);
    for (size_t i = 0; i < count; ++i) {
        items.push_back({json_object_array_get_idx(a.value, i), a.path + "[" + std::to_string(i) + "]"});
    }
    return items;
}

// Resource names to indexes, per kind.
class Names {
public:
    explicit Names(const char* kind) : m_kind(kind) {}
    void Add(const Node& at, const std::string& name) {
        if (name.empty()) Fail(at.path, "empty name");
        if (!m_index.emplace(name, static_cast<int32_t>(m_index.size())).second) {
            Fail(at.path, "duplicate " + std::string(m_kind) + " name \"" + name + "\"");
        }
    }
    int32_t Count() const { return static_cast<int32_t>(m_index.size()); }
    // A reference by name, by index, or -1 for none.
    int32_t Resolve(const Node& v) const {
        if (json_object_is_type(v.value, json_type_string)) {
            const std::string name = StringOf(v);
            auto it = m_index.find(name);
            if (it == m_index.end()) Fail(v.path, "no " + std::string(m_kind) + " named \"" + name + "\"");
            return it->second;
        }
        return static_cast<int32_t>(IntOf(v, -1, Count() - 1));
    }
    int32_t Ref(const Node& n, const char* key) const {
        return Has(n, key) ? Resolve(Get(n, key)) : -1;
    }

private:
    const char* m_kind;
    std::map<std::string, int32_t> m_index;
};

class Builder {
public:
    explicit Builder(std::string folder) : m_folder(std::move(folder)) {}
    std::vector<uint8_t> Build(const Node& root);

private:
    std::string PathOf(const std::string& file) const {
        return file.empty() || file[0] == '/' ? file : m_folder + "/" + file;
    }
    std::vector<uint8_t> ReadFile(const Node& at) const;
    RgbaImage ReadPng(const Node& at) const;

    void ReadHeader(const Node& n);
    void ReadOptions(const Node& n);
    void ReadNames(const Node& root);
    void ReadCode(const Node& root);
    void ReadSprites(const Node& root);
    void ReadBackgrounds(const Node& root);
    void ReadObjects(const Node& root);
    void ReadRooms(const Node& root);
    void ReadPaths(const Node& root);
    void ReadScripts(const Node& root);
    void ReadSounds(const Node& root);
    void ReadShaders(const Node& root);
    void ReadTimelines(const Node& root);
    void ReadFonts(const Node& root);
    void ReadExtensions(const Node& root);
    void ReadLanguages(const Node& n);
    void ReadVariables(const Node& n);
    void ReadFunctions(const Node& root);
    void ReadTextureGroups(const Node& root);
    void ReadEmbeddedImages(const Node& root);
    TileSetDef ReadTileSet(const Node& n) const;
    RoomTileDef ReadTile(const Node& n, const Names& images, const char* imageKey);
    RoomLayerDef ReadLayer(const Node& n, const RoomDef& room);

    std::string m_folder;
    HeaderDef m_header;
    bool m_hasOptions = false;
    OptionsDef m_options;
    Names m_code{"code entry"}, m_sprites{"sprite"}, m_backgrounds{"background"},
        m_objects{"object"}, m_rooms{"room"}, m_paths{"path"}, m_scripts{"script"},
        m_sounds{"sound"}, m_shaders{"shader"}, m_timelines{"timeline"}, m_fonts{"font"},
        m_groups{"audio group"};
    std::vector<CodeEntryDef> m_codeEntries;
    std::vector<uint32_t> m_globalScripts, m_gameEndScripts;
    bool m_hasGlobalScripts = false, m_hasGameEndScripts = false;
    std::vector<RgbaImage> m_images;  // every sprite frame and background, packed together
    std::vector<SpriteDef> m_spriteDefs;
    std::vector<BackgroundDef> m_backgroundDefs;
    std::vector<ObjectDef> m_objectDefs;
    std::vector<RoomDef> m_roomDefs;
    std::vector<PathDef> m_pathDefs;
    std::vector<ScriptDef> m_scriptDefs;
    std::vector<SoundDef> m_soundDefs;
    std::vector<std::string> m_groupNames;
    std::vector<std::vector<uint8_t>> m_audio;
    std::vector<ShaderDef> m_shaderDefs;
    std::vector<TimelineDef> m_timelineDefs;
    std::vector<FontDef> m_fontDefs;
    std::vector<ExtensionPackageDef> m_extensions;
    bool m_hasLanguages = false;
    LanguagesDef m_languages;
    bool m_hasVariables = false;
    VariablesDef m_variables;
    bool m_hasFunctions = false;
    std::vector<FunctionDef> m_functions;
    std::vector<CodeLocalsDef> m_codeLocals;
    std::vector<TextureGroupDef> m_textureGroups;
    std::vector<Node> m_texturePageRefs;  // checked against the page count after packing
    bool m_hasEmbeddedImages = false;
    std::vector<EmbeddedImageDef> m_embeddedImages;
    std::set<int32_t> m_tileIds;
    int32_t m_largestTileId = 10000000;
    int32_t m_pageSize = 2048;
};

std::vector<uint8_t> Builder::ReadFile(const Node& at) const {
    const std::string path = PathOf(StringOf(at));
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(at.path, "cannot read \"" + path + "\"");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RgbaImage Builder::ReadPng(const Node& at) const {
    const std::vector<uint8_t> bytes = ReadFile(at);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        Fail(at.path, std::string("not a PNG image: ") + image.message);
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        Fail(at.path, "image size out of range");
    }
    RgbaImage out(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        Fail(at.path, std::string("cannot decode the PNG image: ") + image.message);
    }
    return out;
}

void Builder::ReadHeader(const Node& n) {
    CheckKeys(n, {"version", "debuggerDisabled", "configName", "gameId", "guid", "projectName",
                  "major", "windowWidth", "windowHeight", "flags", "displayName", "optionMaskA",
                  "optionMaskB", "steamAppId", "debuggerPort", "roomOrder", "frameRate",
                  "lastInstanceId", "lastTileId"});
    HeaderDef& h = m_header;
    h.version = static_cast<uint8_t>(Int(n, "version", h.version, 1, 255));
    h.debuggerDisabled = Bool(n, "debuggerDisabled", h.debuggerDisabled != 0) ? 1 : 0;
    h.configName = String(n, "configName", h.configName);
    h.gameId = U32(n, "gameId", h.gameId);
    if (Has(n, "guid")) {
        Node g = Get(n, "guid");
        const std::string hex = StringOf(g);
        if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Fail(g.path, "expected 32 hexadecimal digits");
        }
        for (int i = 0; i < 16; ++i) {
            h.guid[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
        }
    }
    h.projectName = String(n, "projectName", h.projectName);
    h.major = U32(n, "major", h.major);
    h.windowWidth = U32(n, "windowWidth", h.windowWidth);
    h.windowHeight = U32(n, "windowHeight", h.windowHeight);
    h.flags = U32(n, "flags", h.flags);
    h.displayName = String(n, "displayName", h.displayName.empty() ? h.projectName : h.displayName);
    h.optionMaskA = static_cast<uint64_t>(Int(n, "optionMaskA", 0, INT64_MIN, INT64_MAX));
    h.optionMaskB = static_cast<uint64_t>(Int(n, "optionMaskB", -1, INT64_MIN, INT64_MAX));
    h.steamAppId = U32(n, "steamAppId", h.steamAppId);
    h.debuggerPort = U32(n, "debuggerPort", h.debuggerPort);
    h.frameRate = static_cast<float>(Number(n, "frameRate", h.frameRate));
}

void Builder::ReadOptions(const Node& n) {
    CheckKeys(n, {"layout", "layoutVersion", "fullScreen", "newAudio", "showCursor",
                  "displayModeSwitch", "fullScreenSwitch", "freezeWhenInactive",
                  "errorsAlwaysFatal", "boundingBoxA", "boundingBoxB", "fileSandboxOff",
                  "windowColour", "colourDepth", "resolution", "frequency", "constants"});
    m_hasOptions = true;
    OptionsDef& o = m_options;
    const std::string layout = String(n, "layout", "flags");
    if (layout != "flags" && layout != "legacy") {
        Fail(Child(n.path, "layout"), "expected \"flags\" or \"legacy\"");
    }
    o.legacyLayout = layout == "legacy";
    o.layoutVersion = U32(n, "layoutVersion", o.layoutVersion);
    const std::pair<const char*, unsigned> bits[] = {
        {"fullScreen", kOptFullScreen},         {"newAudio", kOptNewAudio},
        {"showCursor", kOptShowCursor},         {"displayModeSwitch", kOptDisplayModeSwitch},
        {"fullScreenSwitch", kOptFullScreenSwitch}, {"freezeWhenInactive", kOptFreezeWhenInactive},
        {"errorsAlwaysFatal", kOptErrorsAlwaysFatal}, {"boundingBoxA", kOptBoundingBoxA},
        {"boundingBoxB", kOptBoundingBoxB},     {"fileSandboxOff", kOptFileSandboxOff}};
    for (const auto& [key, bit] : bits) {
        const bool on = Bool(n, key, o.Has(bit));
        o.flags = on ? (o.flags | (1ull << bit)) : (o.flags & ~(1ull << bit));
    }
    o.windowColour = U32(n, "windowColour", o.windowColour);
    o.colourDepth = static_cast<int32_t>(Int(n, "colourDepth", 0));
    o.resolution = static_cast<int32_t>(Int(n, "resolution", 0));
    o.frequency = static_cast<int32_t>(Int(n, "frequency", 0));
    if (Has(n, "constants")) {
        Node c = Get(n, "constants");
        if (!json_object_is_type(c.value, json_type_object)) Fail(c.path, "expected an object of texts");
        json_object_object_foreach(c.value, key, val) {
            o.constants.emplace_back(key, StringOf({val, Child(c.path, key)}));
        }
    }
}

// Names first, so that references may point forwards (an object's parent, a room's objects).
void Builder::ReadNames(const Node& root) {
    const std::pair<const char*, Names*> kinds[] = {
        {"sprites", &m_sprites}, {"backgrounds", &m_backgrounds}, {"objects", &m_objects},
        {"rooms", &m_rooms},     {"paths", &m_paths},             {"scripts", &m_scripts},
        {"sounds", &m_sounds},   {"shaders", &m_shaders},         {"timelines", &m_timelines},
        {"fonts", &m_fonts}};
    for (const auto& [key, names] : kinds) {
        for (const Node& item : Array(root, key)) names->Add(Get(item, "name"), StringOf(Get(item, "name")));
    }
}

void Builder::ReadCode(const Node& root) {
    for (const Node& item : Array(root, "code")) {
        const std::string name = StringOf(item);
        m_code.Add(item, name);
        CodeEntryDef entry;
        entry.name = name;
        m_codeEntries.push_back(entry);
    }
    m_hasGlobalScripts = Has(root, "globalScripts");
    for (const Node& item : Array(root, "globalScripts")) {
        m_globalScripts.push_back(static_cast<uint32_t>(m_code.Resolve(item)));
    }
    m_hasGameEndScripts = Has(root, "gameEndScripts");
    for (const Node& item : Array(root, "gameEndScripts")) {
        m_gameEndScripts.push_back(static_cast<uint32_t>(m_code.Resolve(item)));
    }
}

void Builder::ReadSprites(const Node& root) {
    for (const Node& item : Array(root, "sprites")) {
        CheckKeys(item, {"name", "images", "xOrigin", "yOrigin", "smooth", "transparent",
                         "preload", "collisionKind"});
        SpriteDef s;
        s.name = StringOf(Get(item, "name"));
        std::vector<Node> frames = Array(item, "images");
        if (frames.empty()) Fail(Child(item.path, "images"), "a sprite needs at least one image");
        for (const Node& f : frames) {
            RgbaImage image = ReadPng(f);
            if (s.frames.empty()) {
                s.width = image.width;
                s.height = image.height;
            } else if (image.width != s.width || image.height != s.height) {
                Fail(f.path, "every frame of a sprite must have the first frame's size");
            }
            s.frames.push_back(static_cast<int32_t>(m_images.size()));
            m_images.push_back(std::move(image));
        }
        s.bboxLeft = 0;
        s.bboxTop = 0;
        s.bboxRight = s.width - 1;
        s.bboxBottom = s.height - 1;
        s.bboxMode = 1;
        s.xOrigin = static_cast<int32_t>(Int(item, "xOrigin", 0));
        s.yOrigin = static_cast<int32_t>(Int(item, "yOrigin", 0));
        s.smooth = Bool(item, "smooth", false);
        s.transparent = Bool(item, "transparent", true);
        s.preload = Bool(item, "preload", true);
        s.collisionKind = static_cast<int32_t>(Int(item, "collisionKind", 0));
        m_spriteDefs.push_back(std::move(s));
    }
}

void Builder::ReadBackgrounds(const Node& root) {
    for (const Node& item : Array(root, "backgrounds")) {
        CheckKeys(item, {"name", "image", "smooth", "transparent", "preload", "tileSet"});
        BackgroundDef b;
        b.name = StringOf(Get(item, "name"));
        if (Has(item, "image")) {
            b.entry = static_cast<int32_t>(m_images.size());
            m_images.push_back(ReadPng(Get(item, "image")));
        }
        b.smooth = Bool(item, "smooth", false);
        b.transparent = Bool(item, "transparent", false);
        b.preload = Bool(item, "preload", false);
        if (Has(item, "tileSet")) b.tileSet = ReadTileSet(Get(item, "tileSet"));
        m_backgroundDefs.push_back(std::move(b));
    }
}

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

void Builder::ReadScripts(const Node& root) {
    for (const Node& item : Array(root, "scripts")) {
        CheckKeys(item, {"name", "code"});
        ScriptDef s;
        s.name = StringOf(Get(item, "name"));
        const int32_t code = m_code.Resolve(Get(item, "code"));
        if (code < 0) Fail(Child(item.path, "code"), "a script needs a code entry");
        s.codeIndex = static_cast<uint32_t>(code);
        m_scriptDefs.push_back(std::move(s));
    }
}

void Builder::ReadSounds(const Node& root) {
    for (const Node& item : Array(root, "audioGroups")) {
        m_groups.Add(item, StringOf(item));
        m_groupNames.push_back(StringOf(item));
    }
    for (const Node& item : Array(root, "sounds")) {
        CheckKeys(item, {"name", "kind", "extension", "file", "gain", "group", "data"});
        SoundDef s;
        s.name = StringOf(Get(item, "name"));
        s.kind = static_cast<int32_t>(Int(item, "kind", s.kind));
        s.file = String(item, "file", "");
        s.extension = String(item, "extension", s.extension);
        s.gain = static_cast<float>(Number(item, "gain", 1.0));
        if (Has(item, "group")) {
            s.audioGroup = static_cast<uint32_t>(std::max(0, m_groups.Resolve(Get(item, "group"))));
        }
        if (Has(item, "data")) {
            s.audioIndex = static_cast<int32_t>(m_audio.size());
            m_audio.push_back(ReadFile(Get(item, "data")));
        }
        m_soundDefs.push_back(std::move(s));
    }
}

void Builder::ReadShaders(const Node& root) {
    for (const Node& item : Array(root, "shaders")) {
        CheckKeys(item, {"name", "type", "vertex", "fragment", "attributes"});
        ShaderDef s;
        s.name = StringOf(Get(item, "name"));
        s.type = U32(item, "type", s.type);
        const std::vector<uint8_t> vertex = ReadFile(Get(item, "vertex"));
        const std::vector<uint8_t> fragment = ReadFile(Get(item, "fragment"));
        s.vertexSource.assign(vertex.begin(), vertex.end());
        s.fragmentSource.assign(fragment.begin(), fragment.end());
        for (const Node& a : Array(item, "attributes")) s.attributes.push_back(StringOf(a));
        m_shaderDefs.push_back(std::move(s));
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

// A font's glyphs are cells of its atlas image, which goes onto the texture pages.
void Builder::ReadFonts(const Node& root) {
    for (const Node& item : Array(root, "fonts")) {
        CheckKeys(item, {"name", "faceName", "size", "bold", "italic", "first", "last",
                         "antialias", "image", "glyphs"});
        FontDef f;
        f.name = StringOf(Get(item, "name"));
        f.faceName = String(item, "faceName", f.name);
        f.size = static_cast<float>(Number(item, "size", f.size));
        if (!(f.size >= 0.0f)) Fail(Child(item.path, "size"), "expected 0 or more");
        f.bold = Bool(item, "bold", false);
        f.italic = Bool(item, "italic", false);
        f.first = static_cast<uint16_t>(Int(item, "first", f.first, 0, 0xFFFF));
        f.last = static_cast<uint32_t>(Int(item, "last", f.last, 0, 0xFFFF));
        f.antialias = static_cast<uint8_t>(Int(item, "antialias", 0, 0, 254));
        Node image = Get(item, "image");
        RgbaImage atlas = ReadPng(image);
        for (const Node& g : Array(item, "glyphs")) {
            CheckKeys(g, {"char", "x", "y", "w", "h", "shift", "offset"});
            GlyphDef glyph;
            glyph.character = static_cast<uint16_t>(IntOf(Get(g, "char"), 0, 0xFFFF));
            glyph.x = static_cast<int16_t>(Int(g, "x", 0, 0, atlas.width - 1));
            glyph.y = static_cast<int16_t>(Int(g, "y", 0, 0, atlas.height - 1));
            glyph.w = static_cast<int16_t>(Int(g, "w", 0, 0, atlas.width - glyph.x));
            glyph.h = static_cast<int16_t>(Int(g, "h", 0, 0, atlas.height - glyph.y));
            glyph.shift = static_cast<int16_t>(Int(g, "shift", glyph.w, INT16_MIN, INT16_MAX));
            glyph.offset = static_cast<int16_t>(Int(g, "offset", 0, INT16_MIN, INT16_MAX));
            f.glyphs.push_back(glyph);
        }
        f.entry = static_cast<int32_t>(m_images.size());
        m_images.push_back(std::move(atlas));
        m_fontDefs.push_back(std::move(f));
    }
}

// A background's tile set: tileCount * framesPerTile tile indexes, tile after tile.
TileSetDef Builder::ReadTileSet(const Node& n) const {
    CheckKeys(n, {"version", "tileWidth", "tileHeight", "borderX", "borderY", "columns",
                  "framesPerTile", "tileCount", "extra1", "extra2", "tiles"});
    TileSetDef t;
    t.version = U32(n, "version", 2);
    t.tileWidth = static_cast<int32_t>(Int(n, "tileWidth", 0, 0, INT32_MAX));
    t.tileHeight = static_cast<int32_t>(Int(n, "tileHeight", 0, 0, INT32_MAX));
    t.borderX = static_cast<int32_t>(Int(n, "borderX", 0, 0, INT32_MAX));
    t.borderY = static_cast<int32_t>(Int(n, "borderY", 0, 0, INT32_MAX));
    t.columns = static_cast<int32_t>(Int(n, "columns", 0, 0, INT32_MAX));
    t.framesPerTile = static_cast<int32_t>(Int(n, "framesPerTile", 1, 1, INT32_MAX));
    for (const Node& tile : Array(n, "tiles")) t.tiles.push_back(static_cast<uint32_t>(IntOf(tile, 0, UINT32_MAX)));
    const auto frames = static_cast<size_t>(t.framesPerTile);
    t.tileCount = static_cast<int32_t>(Int(n, "tileCount", static_cast<int64_t>(t.tiles.size() / frames), 0,
                                           INT32_MAX));
    if (t.tiles.size() != static_cast<size_t>(t.tileCount) * frames) {
        Fail(Child(n.path, "tiles"), "expected tileCount * framesPerTile tile indexes");
    }
    t.extra1 = U32(n, "extra1", 0);
    t.extra2 = U32(n, "extra2", 0);
    return t;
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

void Builder::ReadExtensions(const Node& root) {
    for (const Node& p : Array(root, "extensions")) {
        CheckKeys(p, {"name", "secondText", "thirdText", "files"});
        ExtensionPackageDef package;
        package.name = StringOf(Get(p, "name"));
        package.secondText = String(p, "secondText", "");
        package.thirdText = String(p, "thirdText", "");
        for (const Node& f : Array(p, "files")) {
            CheckKeys(f, {"fileName", "initFunction", "finalFunction", "kind", "functions"});
            ExtensionFileDef file;
            file.fileName = StringOf(Get(f, "fileName"));
            file.initFunction = String(f, "initFunction", "");
            file.finalFunction = String(f, "finalFunction", "");
            file.kind = static_cast<int32_t>(Int(f, "kind", file.kind));
            for (const Node& fn : Array(f, "functions")) {
                CheckKeys(fn, {"name", "id", "callingKind", "resultType", "externalName", "argumentTypes"});
                ExtensionFunctionDef func;
                func.name = StringOf(Get(fn, "name"));
                func.id = static_cast<int32_t>(Int(fn, "id", 0));
                func.callingKind = static_cast<int32_t>(Int(fn, "callingKind", func.callingKind));
                func.resultType = static_cast<int32_t>(Int(fn, "resultType", func.resultType, 1, 2));
                func.externalName = String(fn, "externalName", func.name);
                for (const Node& a : Array(fn, "argumentTypes")) {
                    func.argumentTypes.push_back(static_cast<int32_t>(IntOf(a, 1, 2)));
                }
                file.functions.push_back(std::move(func));
            }
            package.files.push_back(std::move(file));
        }
        m_extensions.push_back(std::move(package));
    }
}

void Builder::ReadLanguages(const Node& n) {
    CheckKeys(n, {"keys", "languages"});
    m_hasLanguages = true;
    for (const Node& k : Array(n, "keys")) m_languages.keys.push_back(StringOf(k));
    for (const Node& l : Array(n, "languages")) {
        CheckKeys(l, {"name", "region", "texts"});
        LanguageDef language;
        language.name = StringOf(Get(l, "name"));
        language.region = String(l, "region", "");
        for (const Node& t : Array(l, "texts")) language.texts.push_back(StringOf(t));
        if (language.texts.size() != m_languages.keys.size()) {
            Fail(Child(l.path, "texts"), "expected one text per key (" +
                                             std::to_string(m_languages.keys.size()) + ")");
        }
        m_languages.languages.push_back(std::move(language));
    }
}

// Compiled code has no bytecode, so variables and functions have no occurrences.
void Builder::ReadVariables(const Node& n) {
    CheckKeys(n, {"globalCount", "instanceCount", "localCount", "variables"});
    m_hasVariables = true;
    m_variables.globalCount = U32(n, "globalCount", 0);
    m_variables.instanceCount = U32(n, "instanceCount", 0);
    m_variables.localCount = U32(n, "localCount", 0);
    for (const Node& v : Array(n, "variables")) {
        CheckKeys(v, {"name", "instanceKind", "variableId"});
        VariableDef var;
        var.name = StringOf(Get(v, "name"));
        if (var.name.empty()) Fail(Child(v.path, "name"), "empty name");  // an empty name ends the list
        var.instanceKind = static_cast<int32_t>(Int(v, "instanceKind", var.instanceKind));
        var.variableId = static_cast<int32_t>(Int(v, "variableId", var.variableId));
        m_variables.variables.push_back(std::move(var));
    }
}

void Builder::ReadFunctions(const Node& root) {
    m_hasFunctions = Has(root, "functions") || Has(root, "codeLocals");
    for (const Node& f : Array(root, "functions")) {
        FunctionDef func;
        func.name = StringOf(f);
        if (func.name.empty()) Fail(f.path, "empty name");
        m_functions.push_back(std::move(func));
    }
    if (Has(root, "codeLocals") && m_header.version < 15) {
        Fail("codeLocals", "code locals need format version 15 or later");
    }
    for (const Node& l : Array(root, "codeLocals")) {
        CheckKeys(l, {"code", "locals"});
        CodeLocalsDef locals;
        const Node code = Get(l, "code");
        const int32_t index = m_code.Resolve(code);
        if (index < 0) Fail(code.path, "expected a code entry");
        locals.function = m_codeEntries[static_cast<size_t>(index)].name;
        for (const Node& name : Array(l, "locals")) locals.locals.push_back(StringOf(name));
        m_codeLocals.push_back(std::move(locals));
    }
}

// Group members by name or index; a group cannot list "none".
void Builder::ReadTextureGroups(const Node& root) {
    for (const Node& g : Array(root, "textureGroups")) {
        CheckKeys(g, {"name", "texturePages", "sprites", "skeletalSprites", "fonts", "tileSets"});
        TextureGroupDef group;
        group.name = StringOf(Get(g, "name"));
        for (const Node& page : Array(g, "texturePages")) {
            group.texturePages.push_back(static_cast<uint32_t>(IntOf(page, 0, INT32_MAX)));
            m_texturePageRefs.push_back(page);
        }
        const std::tuple<const char*, const Names*, std::vector<uint32_t>*> lists[] = {
            {"sprites", &m_sprites, &group.sprites},
            {"skeletalSprites", &m_sprites, &group.skeletalSprites},
            {"fonts", &m_fonts, &group.fonts},
            {"tileSets", &m_backgrounds, &group.tileSets}};
        for (const auto& [key, names, out] : lists) {
            for (const Node& member : Array(g, key)) {
                const int32_t index = names->Resolve(member);
                if (index < 0) Fail(member.path, "expected a resource, not -1");
                out->push_back(static_cast<uint32_t>(index));
            }
        }
        m_textureGroups.push_back(std::move(group));
    }
}

void Builder::ReadEmbeddedImages(const Node& root) {
    m_hasEmbeddedImages = Has(root, "embeddedImages");
    for (const Node& item : Array(root, "embeddedImages")) {
        CheckKeys(item, {"name", "image"});
        EmbeddedImageDef e;
        e.name = StringOf(Get(item, "name"));
        if (Has(item, "image")) {
            e.entry = static_cast<int32_t>(m_images.size());
            m_images.push_back(ReadPng(Get(item, "image")));
        }
        m_embeddedImages.push_back(std::move(e));
    }
}

std::vector<uint8_t> Builder::Build(const Node& root) {
    CheckKeys(root, {"header", "options", "pageSize", "code", "globalScripts", "gameEndScripts",
                     "sprites", "backgrounds", "objects", "rooms", "paths", "scripts",
                     "audioGroups", "sounds", "shaders", "timelines", "fonts", "extensions",
                     "languages", "variables", "functions", "codeLocals", "textureGroups",
                     "embeddedImages"});
    ReadHeader(Get(root, "header"));
    if (Has(root, "options")) ReadOptions(Get(root, "options"));
    m_pageSize = static_cast<int32_t>(Int(root, "pageSize", m_pageSize, 64, 16384));
    if ((m_pageSize & (m_pageSize - 1)) != 0) Fail("pageSize", "expected a power of two");
    ReadNames(root);
    ReadCode(root);
    ReadSprites(root);
    ReadBackgrounds(root);
    ReadObjects(root);
    ReadRooms(root);
    ReadPaths(root);
    ReadScripts(root);
    ReadSounds(root);
    ReadShaders(root);
    ReadTimelines(root);
    ReadFonts(root);
    ReadExtensions(root);
    if (Has(root, "languages")) ReadLanguages(Get(root, "languages"));
    if (Has(root, "variables")) ReadVariables(Get(root, "variables"));
    ReadFunctions(root);
    ReadTextureGroups(root);
    ReadEmbeddedImages(root);
    const Node header = Get(root, "header");
    if (Has(header, "lastInstanceId")) m_header.lastInstanceId = U32(header, "lastInstanceId", 0);
    m_header.lastTileId = U32(header, "lastTileId", static_cast<uint32_t>(m_largestTileId));
    if (Has(header, "roomOrder")) {
        for (const Node& r : Array(header, "roomOrder")) m_header.roomOrder.push_back(m_rooms.Resolve(r));
    } else {
        for (int32_t i = 0; i < m_rooms.Count(); ++i) m_header.roomOrder.push_back(i);
    }

    PackedPages packed;
    for (const RgbaImage& image : m_images) {
        if (image.width > m_pageSize || image.height > m_pageSize) Fail("pageSize", "smaller than an image");
    }
    if (!m_images.empty()) packed = PackTexturePages(m_images, m_pageSize);
    for (const Node& page : m_texturePageRefs) {
        if (static_cast<size_t>(json_object_get_int64(page.value)) >= packed.pages.size()) {
            Fail(page.path, "no texture page " + std::to_string(json_object_get_int64(page.value)) + " (" +
                                std::to_string(packed.pages.size()) + " made)");
        }
    }

    const uint8_t version = m_header.version;
    const bool layerRuntime = m_header.major >= 2;
    DataFileWriter w;
    WriteHeader(w, m_header);
    if (m_hasOptions) WriteOptions(w, m_options);
    if (m_hasLanguages) WriteLanguages(w, m_languages);
    if (!m_extensions.empty()) WriteExtensions(w, m_extensions);
    if (!m_soundDefs.empty()) WriteSounds(w, m_soundDefs);
    if (!m_groupNames.empty()) WriteAudioGroups(w, m_groupNames);
    // Sprite and background records refer to the texture-page entries' labels.
    std::vector<Label> entries;
    if (!packed.entries.empty()) entries = WriteTexturePageEntries(w, packed.entries);
    if (!m_spriteDefs.empty()) WriteSprites(w, m_spriteDefs, entries, layerRuntime);
    if (!m_backgroundDefs.empty()) WriteBackgrounds(w, m_backgroundDefs, entries);
    if (!m_pathDefs.empty()) WritePaths(w, m_pathDefs);
    if (!m_scriptDefs.empty()) WriteScripts(w, m_scriptDefs);
    if (m_hasGlobalScripts) WriteGlobalScripts(w, m_globalScripts);
    if (m_hasGameEndScripts) WriteGameEndScripts(w, m_gameEndScripts);
    if (!m_shaderDefs.empty()) WriteShaders(w, m_shaderDefs);
    if (!m_timelineDefs.empty()) WriteTimelines(w, m_timelineDefs);
    if (!m_fontDefs.empty()) WriteFonts(w, m_fontDefs, entries, version);
    if (!m_objectDefs.empty()) WriteObjects(w, m_objectDefs, version);
    if (!m_roomDefs.empty()) WriteRooms(w, m_roomDefs, version);
    // Texture groups are linked to their pages when TXTR is read, so they come first.
    if (!m_textureGroups.empty()) WriteTextureGroups(w, m_textureGroups);
    if (!packed.pages.empty()) {
        std::vector<TextureDef> textures;
        for (const RgbaImage& page : packed.pages) {
            TextureDef t;
            t.image = EncodePng(page);
            textures.push_back(std::move(t));
        }
        WriteTextures(w, textures, layerRuntime);
    }
    if (!m_codeEntries.empty()) WriteCode(w, version, m_codeEntries);
    if (m_hasVariables) WriteVariables(w, version, m_variables);
    if (m_hasFunctions) WriteFunctions(w, version, m_functions, m_codeLocals);
    if (!m_audio.empty()) {
        std::vector<AudioFileDef> files;
        for (const auto& a : m_audio) files.push_back({false, a});
        WriteAudio(w, files);
    }
    // Embedded images are read after the textures they sit on.
    if (m_hasEmbeddedImages) WriteEmbeddedImages(w, m_embeddedImages, entries);
    return w.Finish();
}

}  // namespace

bool BuildDataFileFromManifest(const std::string& manifestPath, std::vector<uint8_t>& out,
                               std::string& error) {
    json_object* root = json_object_from_file(manifestPath.c_str());
    if (root == nullptr) {
        error = "cannot read the manifest \"" + manifestPath + "\": " + json_util_get_last_err();
        return false;
    }
    const size_t slash = manifestPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    bool ok = true;
    try {
        out = Builder(folder).Build({root, ""});
    } catch (const ManifestError& e) {
        error = e.what();
        ok = false;
    } catch (const std::exception& e) {
        // A definition the chunk layouts cannot hold (found by the chunk writers).
        error = std::string("cannot build the data file: ") + e.what();
        ok = false;
    }
    json_object_put(root);
    return ok;
}

int MkdataMain(int argc, const char* const* argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdata MANIFEST OUTPUT\n");
        return 1;
    }
    std::vector<uint8_t> file;
    std::string error;
    if (!BuildDataFileFromManifest(argv[1], file, error)) {
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "mkdata: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}

}  // namespace datafile
