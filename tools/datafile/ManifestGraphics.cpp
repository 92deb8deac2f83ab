// The manifest's graphics: sprites, backgrounds and tile sets, fonts, shaders, texture groups
// and embedded images, whose images go onto the texture pages.
#include "tools/datafile/ManifestBuilder.h"

#include <json.h>
#include <png.h>

namespace datafile::manifest {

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

}  // namespace datafile::manifest
