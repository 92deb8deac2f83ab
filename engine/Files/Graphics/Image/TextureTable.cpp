#include "engine/Files/Graphics/Image/TextureTable.h"

#include <cmath>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/Device/DrawColour.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/ChunkReader.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Runner/ResourceTable.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

bool g_CornerIdsEnabled = false;

namespace {

constexpr const char* kTag = "Files/Graphics/TextureTable";

TexturePage** g_pages = nullptr;
int32_t g_slotCount = 0;

int32_t* g_chunkTextures = nullptr;  // TXTR position -> texture index
int32_t g_chunkCount = 0;

void DeleteGroup(void* record) {
    auto* group = static_cast<TextureGroup*>(record);
    MemoryManager_Free(group->textures);
    delete group;
}

// A name finds the first group or image that has it.
CResourceTable g_groups{kTag, RESOURCE_NAME_FIRST, DeleteGroup};
// Records are the data file's texture-page entries.
CResourceTable g_embedded{kTag, RESOURCE_NAME_FIRST, nullptr};

TextureGroup* Group(int32_t index) { return static_cast<TextureGroup*>(g_groups.Get(index)); }

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TexturePage* Page(int32_t index) {
    if (index < 0 || index >= g_slotCount || !g_pages[index] || !g_pages[index]->loaded) return nullptr;
    return g_pages[index];
}

TextureEntryOwner g_entryOwner = nullptr;

// A page about to be drawn: its image is checked before the first quad, while what draws it
// is known (the batch binds it later, after other draws). The page's own flag spares every
// later draw a look into the texture record.
TexturePage* DrawnPage(int32_t index, const TexturePageEntry* e) {
    TexturePage* p = Page(index);
    if (p && p->imagePending && g_GPU) {
        char owner[128];
        const bool named = e && g_entryOwner && g_entryOwner(e, owner, sizeof owner);
        GR_Texture_CheckImage(p->texture, named ? owner : nullptr);
        p->imagePending = false;
    }
    return p;
}

const TexturePage* EntryPage(const TexturePageEntry* e) { return e ? DrawnPage(e->texturePage, e) : nullptr; }

void SetScales(TexturePage* p, int32_t textureWidth, int32_t textureHeight) {
    p->uScale = textureWidth > 0 ? 1.0f / static_cast<float>(textureWidth) : 1.0f;
    p->vScale = textureHeight > 0 ? 1.0f / static_cast<float>(textureHeight) : 1.0f;
}

int32_t Register(GRTexture* texture, int32_t width, int32_t height, int32_t textureWidth, int32_t textureHeight) {
    if (!texture) return -1;
    const int32_t index = GR_Texture_AllocSlot();
    TexturePage* p = g_pages[index];
    p->texture = texture;
    p->width = static_cast<int16_t>(width);
    p->height = static_cast<int16_t>(height);
    SetScales(p, textureWidth, textureHeight);
    p->loaded = true;
    p->imagePending = texture->image != nullptr;
    texture->tableIndex = index;
    return index;
}

uint32_t AlphaByte(float alpha) {
    const float scaled = alpha * 255.0f;
    if (!(scaled >= 0)) return 0;
    if (scaled >= 256.0f) return 255;
    const int32_t a = static_cast<int32_t>(scaled);
    return a >= 256 ? 255u : static_cast<uint32_t>(a);
}

VertexTextured* Quad(GRTexture* t) {
    return static_cast<VertexTextured*>(GR_Batch_AllocVerts(PRIMITIVE_TRIANGLELIST, t, VERTEX_LAYOUT_TEXTURED, 6));
}

// Six vertices: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
void WriteQuad(VertexTextured* v, const float xs[4], const float ys[4], float u0, float v0, float u1, float v1,
               const uint32_t c[4]) {
    const float z = g_View.depth;
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    static constexpr int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t k = kOrder[i];
        v[i] = VertexTextured{us[k], vs[k], c[k], xs[k], ys[k], z};
    }
}

// Corners of the box (left, top)-(right, bottom) relative to (x, y), rotated by angle.
void Corners(float x, float y, float left, float top, float right, float bottom, float angle, float threshold,
             float xs[4], float ys[4]) {
    const float px[4] = {left, right, right, left}, py[4] = {top, top, bottom, bottom};
    if (std::fabs(angle) < threshold) {
        for (int32_t i = 0; i < 4; ++i) {
            xs[i] = x + px[i];
            ys[i] = y + py[i];
        }
        return;
    }
    const float c = std::cos(angle), s = std::sin(angle);
    for (int32_t i = 0; i < 4; ++i) {
        xs[i] = x + px[i] * c + py[i] * s;
        ys[i] = y - px[i] * s + py[i] * c;
    }
}

void SolidCorners(uint32_t colour, float alpha, uint32_t out[4]) {
    const uint32_t c = GR_Colour_WithAlpha(colour, alpha);
    out[0] = out[1] = out[2] = out[3] = c;
}

}  // namespace

// ---- the table ----

int32_t GR_Texture_AllocSlot() {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        if (!g_pages[i]->loaded) return i;
    }
    g_pages = static_cast<TexturePage**>(
        MemoryManager_Realloc(g_pages, sizeof(TexturePage*) * static_cast<size_t>(g_slotCount + 1), kTag, __LINE__));
    g_pages[g_slotCount] = static_cast<TexturePage*>(MemoryManager_Alloc(sizeof(TexturePage), kTag, __LINE__, true));
    return g_slotCount++;
}

int32_t GR_Texture_AddExisting(GRTexture* texture, int32_t width, int32_t height) {
    if (!texture) return -1;
    return Register(texture, width, height, texture->width, texture->height);
}

int32_t GR_Texture_AddFromImage(const uint8_t* image, int32_t size, int32_t, bool allowScaling) {
    GRTextureInfo info{};
    GRTexture* t = GR_Texture_CreateFromImage(image, size, &info, allowScaling, false);
    return Register(t, info.width, info.height, info.width, info.height);
}

int32_t GR_Texture_AddFromImageNoScale(const uint8_t* image, int32_t size) {
    return GR_Texture_AddFromImage(image, size, 0, false);
}

int32_t GR_Texture_AddFromPixels(int32_t width, int32_t height, const uint8_t* data, int32_t size) {
    if (width <= 0 || height <= 0 || !data) return -1;
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u == static_cast<uint64_t>(size)) {
        GRTextureInfo info{};
        GRTexture* t = GR_Texture_CreateFromPixels(data, width, height, &info);
        return Register(t, width, height, info.width, info.height);
    }
    GRTextureInfo info{};
    GRTexture* t = GR_Texture_CreateFromImage(data, size, &info, false, false);
    return Register(t, width, height, info.width, info.height);
}

int32_t GR_Texture_AddBitmap(const CBitmap32* bitmap) {
    if (!bitmap || !bitmap->IsLoaded()) return -1;
    uint8_t* rgba = bitmap->CreateRGBA();
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    const int32_t index = GR_Texture_AddFromPixels(w, h, rgba, w * h * 4);
    MemoryManager_Free(rgba);
    return index;
}

int32_t GR_Texture_AddAlphaMap(int32_t width, int32_t height, const uint8_t* map) {
    if (width <= 0 || height <= 0 || !map) return -1;
    GRTexture* t = GR_Texture_Create(width, height, 1, 0, 6);
    const int32_t index = Register(t, width, height, t->width, t->height);
    uint32_t* pixels = static_cast<uint32_t*>(
        MemoryManager_Alloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, kTag, __LINE__, false));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t i = 0; i < width; ++i) {
            const size_t at = static_cast<size_t>(r) * width + i;
            pixels[at] = (static_cast<uint32_t>(map[at]) << 24) | 0xFFFFFFu;
        }
    }
    const bool ok = GR_Texture_UploadPixels(t, width, height, reinterpret_cast<const uint8_t*>(pixels));
    MemoryManager_Free(pixels);
    if (!ok) {
        GR_Texture_Delete(index);
        return -1;
    }
    return index;
}

void GR_Texture_Delete(int32_t index) {
    TexturePage* p = Page(index);
    if (!p) return;
    GR_Texture_Free(p->texture);
    p->texture = nullptr;
    p->loaded = false;
}

void GR_Texture_ClearTable() {
    for (int32_t i = 0; i < g_slotCount; ++i) MemoryManager_Free(g_pages[i]);
    MemoryManager_Free(g_pages);
    g_pages = nullptr;
    g_slotCount = 0;
    MemoryManager_Free(g_chunkTextures);
    g_chunkTextures = nullptr;
    g_chunkCount = 0;
}

bool GR_Texture_Exists(int32_t index) { return Page(index) != nullptr; }
TexturePage* GR_Texture_GetEntry(int32_t index) { return Page(index); }
GRTexture* GR_Texture_GetTexture(int32_t index) {
    TexturePage* p = Page(index);
    return p ? p->texture : nullptr;
}
float GR_Texture_GetUVWidth(int32_t index) {
    TexturePage* p = Page(index);
    return p ? p->width * p->uScale : 1.0f;
}
float GR_Texture_GetUVHeight(int32_t index) {
    TexturePage* p = Page(index);
    return p ? p->height * p->vScale : 1.0f;
}
int32_t GR_Texture_TableCount() { return g_slotCount; }

void TextureTable_SetEntryOwner(TextureEntryOwner owner) { g_entryOwner = owner; }

void TextureTable_Prefetch(int32_t index) {
    TexturePage* p = Page(index);
    if (p) GR_Texture_Prefetch(p->texture);
}

// ---- TXTR, TGIN, EMBI ----

// A count, then the offsets of texture entries {flags, with the version-2 flag an extra word,
// image offset}. Each image runs to the next one's start, the last to the chunk's end.
bool Texture_LoadChunk(CChunkReader& r) {
    const bool version2 = g_GameHeader.version2;
    const uint32_t entryBytes = version2 ? 12 : 8;
    const CChunkList list = r.PayloadList();
    // Every entry is checked before any texture is made.
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord entry = r.At(list.Word(i), entryBytes, "texture entry outside the file");
        const uint32_t data = entry.U32(entryBytes - 4);
        if (entry && (data == 0 || data >= r.Size())) return r.Damaged("texture image outside the file");
    }
    if (!r.Ok()) return false;
    for (int32_t i = 0; i < g_chunkCount; ++i) GR_Texture_Delete(g_chunkTextures[i]);
    MemoryManager_Free(g_chunkTextures);
    g_chunkTextures = static_cast<int32_t*>(
        MemoryManager_Alloc(sizeof(int32_t) * (static_cast<size_t>(list.Count()) + 1), kTag, __LINE__, false));
    g_chunkCount = 0;
    const uint64_t chunkEnd = static_cast<uint64_t>(r.Payload().Offset()) + r.Payload().Size();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord entry = r.At(list.Word(i), entryBytes, "texture entry outside the file");
        const uint32_t data = entry.U32(entryBytes - 4);
        uint64_t end = chunkEnd;
        if (i + 1 < list.Count()) {
            const uint32_t nextData = r.At(list.Word(i + 1), entryBytes, CHUNK_OPTIONAL).U32(entryBytes - 4);
            if (nextData > data) end = nextData;
        }
        if (end <= data || end > r.Size()) end = r.Size();  // an image outside the chunk runs to the file's end
        const CChunkRecord image = r.At(data, end - data, "texture image outside the file");
        const int32_t imageSize = image.Size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(image.Size());
        const int32_t index = GR_Texture_AddFromImage(image.Data(), imageSize, 0, (entry.U32(0) & 1) != 0);
        if (index >= 0 && version2 && entry.U32(4) != 0) GR_Texture_GetTexture(index)->flags |= TEXTURE_FLAG_MIP_MARKED;
        g_chunkTextures[g_chunkCount++] = index;
    }
    // Page positions in the TPAG entries become texture indexes, in place.
    const LoadedGameFile& f = g_LoadedFile;
    if (f.texturePagePayload && f.texturePagePayload >= r.Image() && f.texturePagePayload < r.Image() + r.Size()) {
        const CChunkRecord pages = r.At(static_cast<uint64_t>(f.texturePagePayload - r.Image()), f.texturePageLength,
                                        CHUNK_OPTIONAL);
        const CChunkList entries = pages.ListAt(0, 4, CHUNK_OPTIONAL);
        for (uint32_t i = 0; i < entries.Count(); ++i) {
            const CChunkRecord page = r.At(entries.Word(i), sizeof(TexturePageEntry), CHUNK_OPTIONAL);
            if (!page) continue;
            const int16_t position = page.I16(20);
            if (position < 0 || position >= g_chunkCount) {
                g_DebugConsole->Output("what!!!!\n");
                continue;
            }
            page.PutI16(20, static_cast<int16_t>(g_chunkTextures[position]));
        }
    }
    TextureGroup_RemapTextures();
    return true;
}

int32_t Texture_ChunkCount() { return g_chunkCount; }
int32_t Texture_ChunkTexture(int32_t position) {
    return position >= 0 && position < g_chunkCount ? g_chunkTextures[position] : -1;
}

// A version (0 or 1), a count, then the offsets of group records: the name, then the lists
// of texture pages, sprites, skeletal sprites, fonts and tile sets, each a count and ids.
bool TextureGroup_LoadChunk(CChunkReader& r) {
    g_groups.Clear();
    if (r.Payload().Size() < 8) return r.Damaged("no version or count");
    if (r.Payload().U32(0) > 1) return true;  // a later version is refused; the game goes on without groups
    const CChunkList list = r.PayloadList(4);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord record = r.At(list.Word(i), 24, "group record outside the file");
        const char* name = record.Text(0, "group name outside the file");
        CChunkList lists[5];
        for (uint32_t k = 0; k < 5; ++k) lists[k] = record.List(4 + 4 * k, 4, "group list outside the file");
        if (!r.Ok()) {
            g_groups.Clear();
            return false;
        }
        // Skeletal sprites' atlas pages join the array once their sprites exist; none are made here.
        auto* g = new TextureGroup{};
        g->name = name;
        g->textureCount = static_cast<int32_t>(lists[0].Count());
        g->spriteCount = static_cast<int32_t>(lists[1].Count());
        g->skeletonCount = static_cast<int32_t>(lists[2].Count());
        g->fontCount = static_cast<int32_t>(lists[3].Count());
        g->tilesetCount = static_cast<int32_t>(lists[4].Count());
        g->textures = static_cast<int32_t*>(
            MemoryManager_Alloc(sizeof(int32_t) * (static_cast<size_t>(g->textureCount) + 1), kTag, __LINE__, false));
        for (uint32_t t = 0; t < lists[0].Count(); ++t) g->textures[t] = static_cast<int32_t>(lists[0].Word(t));
        g->sprites = lists[1].Data();
        g->skeletons = lists[2].Data();
        g->fonts = lists[3].Data();
        g->tilesets = lists[4].Data();
        g_groups.Append(g, name);
    }
    return r.Ok();
}

void TextureGroup_RemapTextures() {
    for (int32_t i = 0; i < g_groups.Count(); ++i) {
        TextureGroup* g = Group(i);
        for (int32_t t = 0; g && t < g->textureCount; ++t) {
            if (g->textures[t] >= 0 && g->textures[t] < g_chunkCount) g->textures[t] = g_chunkTextures[g->textures[t]];
        }
    }
}

TextureGroup* TextureGroup_Find(const char* name) { return Group(g_groups.Find(name)); }

TextureGroup* TextureGroup_FindForTexture(int32_t index) {
    for (int32_t i = 0; i < g_groups.Count(); ++i) {
        TextureGroup* g = Group(i);
        for (int32_t t = 0; g && t < g->textureCount; ++t) {
            if (g->textures[t] == index) return g;
        }
    }
    return nullptr;
}

int32_t TextureGroup_Count() { return g_groups.Count(); }

// Version 1, a count, then pairs {name offset, offset of the image's texture-page entry}.
bool EmbeddedImage_LoadChunk(CChunkReader& r) {
    g_embedded.Clear();
    if (r.Payload().Size() < 8) return r.Damaged("no version or count");
    if (r.Payload().U32(0) != 1) return true;  // another version is refused
    const CChunkList list = r.PayloadList(4, 8);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const CChunkRecord pair = list.Entry(i);
        const char* name = pair.Text(0, "image name outside the file");
        const CChunkRecord entry = pair.Record(4, sizeof(TexturePageEntry), "image entry outside the file");
        if (!r.Ok()) return false;
        if (entry.Offset() % alignof(TexturePageEntry) != 0) return r.Damaged("image entry misaligned");
        g_embedded.Append(entry.Data(), name);
    }
    return r.Ok();
}

const TexturePageEntry* EmbeddedImage_Find(const char* name, bool bySubstring) {
    if (!name) return nullptr;
    int32_t found = -1;
    if (!bySubstring) {
        found = g_embedded.Find(name);
    } else {
        for (int32_t i = 0; i < g_embedded.Count() && found < 0; ++i) {
            const char* n = g_embedded.GetName(i);
            if (n && std::strstr(n, name)) found = i;
        }
    }
    return static_cast<const TexturePageEntry*>(g_embedded.Get(found));
}

void TextureTable_ResetChunks() {
    // The pages' images lie in the data file.
    for (int32_t i = 0; i < g_chunkCount; ++i) GR_Texture_Delete(g_chunkTextures[i]);
    MemoryManager_Free(g_chunkTextures);
    g_chunkTextures = nullptr;
    g_chunkCount = 0;
    g_groups.Clear();
    g_embedded.Clear();
}

// ---- built-in images ----

namespace {
const uint8_t* g_builtin = nullptr;
size_t g_builtinBytes = 0;  // the table and its images
}  // namespace

void BuiltinImages_Register(const uint8_t* table) {
    g_builtin = table;
    g_builtinBytes = 0;
    if (!table) return;
    const uint32_t count = U32(table);
    size_t end = 4 + static_cast<size_t>(count) * 8;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t last = static_cast<size_t>(U32(table + 4 + 8 * i + 4)) + U32(table + 4 + 8 * i);
        if (last > end) end = last;
    }
    g_builtinBytes = end;
}

GRTexture* GR_Texture_CreateBuiltin(int32_t i) {
    if (!g_builtin || i < 0 || static_cast<uint32_t>(i) >= U32(g_builtin)) return nullptr;
    const uint32_t size = U32(g_builtin + 4 + 8 * i), offset = U32(g_builtin + 4 + 8 * i + 4);
    return GR_Texture_CreateFromImage(g_builtin + offset, static_cast<int32_t>(size), nullptr, true, false);
}

bool BuiltinImages_Contains(const void* pointer) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    return g_builtin && p >= g_builtin && p < g_builtin + g_builtinBytes;
}

// ---- colours ----

uint32_t GR_Colour_WithAlpha(uint32_t colour, float alpha) { return (colour & 0xFFFFFFu) | (AlphaByte(alpha) << 24); }

void GR_Draw_CornerColours(uint32_t colour, float alpha, uint32_t out[4]) {
    const uint32_t c = GR_Colour_WithAlpha(colour, alpha);
    if (!g_CornerIdsEnabled) {
        out[0] = out[1] = out[2] = out[3] = c;
        return;
    }
    out[0] = c & ~0x10001u;
    out[1] = out[0] | 1u;
    out[2] = out[0] | 0x10000u;
    out[3] = c | 0x10001u;
}

// ---- quads ----

bool GR_Texture_DrawQuad(GRTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float u0, float v0, float u1, float v1, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) {
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    const uint32_t c[4] = {c1, c2, c3, c4};
    WriteQuad(Quad(texture), xs, ys, u0, v0, u1, v1, c);
    return true;
}

bool GR_Texture_Draw(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                     float angle, uint32_t colour, float alpha) {
    TexturePage* p = DrawnPage(index, nullptr);
    if (!p) return false;
    if (p->width == 0 || p->height == 0) {
        // An image of no size draws as 8 x 8 from then on.
        p->width = p->height = 8;
        p->uScale = p->vScale = 0.125f;
    }
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const float right = left + p->width * xScale, bottom = top + p->height * yScale;
    float xs[4], ys[4];
    Corners(x, y, left, top, right, bottom, angle, 0.001f, xs, ys);
    uint32_t c[4];
    SolidCorners(colour, alpha, c);
    WriteQuad(Quad(p->texture), xs, ys, 0, 0, p->width * p->uScale, p->height * p->vScale, c);
    return true;
}

bool GR_Texture_DrawEntry(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    // A trimmed size of 0 draws as 1 (the record itself is left alone: it may be the data file's).
    const float cw = entry->cropWidth == 0 ? 1.0f : entry->cropWidth;
    const float ch = entry->cropHeight == 0 ? 1.0f : entry->cropHeight;
    const float left = -(xOrigin - entry->xOffset) * xScale, top = -(yOrigin - entry->yOffset) * yScale;
    const float right = left + cw * xScale, bottom = top + ch * yScale;
    float xs[4], ys[4];
    Corners(x, y, left, top, right, bottom, angle, 0.001f, xs, ys);
    uint32_t c[4];
    GR_Draw_CornerColours(colour, alpha, c);
    WriteQuad(Quad(p->texture), xs, ys, entry->sourceX * p->uScale, entry->sourceY * p->vScale,
              (entry->sourceX + entry->sourceWidth) * p->uScale, (entry->sourceY + entry->sourceHeight) * p->vScale,
              c);
    return true;
}

bool GR_Texture_DrawPart(int32_t index, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    const TexturePage* p = DrawnPage(index, nullptr);
    if (!p) return false;
    float xs[4], ys[4];
    Corners(x, y, 0, 0, width * xScale, height * yScale, angle, 0.001f, xs, ys);
    uint32_t c[4];
    SolidCorners(colour, alpha, c);
    WriteQuad(Quad(p->texture), xs, ys, left * p->uScale, top * p->vScale, (left + width) * p->uScale,
              (top + height) * p->vScale, c);
    return true;
}

namespace {

// Moves an untrimmed-image rectangle onto the trimmed image (the first step of the part and
// general forms). Displacements are whole pixels.
void ClipToTrimmed(const TexturePageEntry* e, float angle, float xScale, float yScale, float* left, float* top,
                   float* width, float* height, float* x, float* y) {
    const float c = std::cos(angle), s = std::sin(angle);
    if (*left < e->xOffset) {
        const float d = e->xOffset - *left;
        *width -= d;
        *x += static_cast<float>(Number_SaturateToInt32(d * c * xScale));
        *y -= static_cast<float>(Number_SaturateToInt32(d * s * yScale));
        *left = 0;
    } else {
        *left -= e->xOffset;
    }
    if (*top < e->yOffset) {
        const float d = e->yOffset - *top;
        *height -= d;
        *x += static_cast<float>(Number_SaturateToInt32(d * s * xScale));
        *y += static_cast<float>(Number_SaturateToInt32(d * c * yScale));
        *top = 0;
    } else {
        *top -= e->yOffset;
    }
}

}  // namespace

bool GR_Texture_DrawEntryPart(const TexturePageEntry* entry, float left, float top, float width, float height,
                              float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                              float alpha) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    ClipToTrimmed(entry, angle, xScale, yScale, &left, &top, &width, &height, &x, &y);
    if (left + width > entry->cropWidth) width = entry->cropWidth - left;
    if (top + height > entry->cropHeight) height = entry->cropHeight - top;
    if (width <= 0 || height <= 0) return true;
    const float fx = entry->cropWidth ? static_cast<float>(entry->sourceWidth) / entry->cropWidth : 1.0f;
    const float fy = entry->cropHeight ? static_cast<float>(entry->sourceHeight) / entry->cropHeight : 1.0f;
    float xs[4], ys[4];
    Corners(x, y, 0, 0, width * xScale, height * yScale, angle, 0.001f, xs, ys);
    uint32_t c[4];
    GR_Draw_CornerColours(colour, alpha, c);
    const float u0 = entry->sourceX + left * fx, v0 = entry->sourceY + top * fy;
    WriteQuad(Quad(p->texture), xs, ys, u0 * p->uScale, v0 * p->vScale, (u0 + width * fx) * p->uScale,
              (v0 + height * fy) * p->vScale, c);
    return true;
}

bool GR_Texture_DrawGeneral(int32_t index, float left, float top, float width, float height, float x, float y,
                            float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                            uint32_t c4, float alpha) {
    const TexturePage* p = DrawnPage(index, nullptr);
    if (!p) return false;
    float xs[4], ys[4];
    Corners(x, y, 0, 0, width * xScale, height * yScale, angle, 0.0001f, xs, ys);
    const uint32_t a = AlphaByte(alpha) << 24;
    const uint32_t c[4] = {(c1 & 0xFFFFFFu) | a, (c2 & 0xFFFFFFu) | a, (c3 & 0xFFFFFFu) | a, (c4 & 0xFFFFFFu) | a};
    WriteQuad(Quad(p->texture), xs, ys, left * p->uScale, top * p->vScale, (left + width) * p->uScale,
              (top + height) * p->vScale, c);
    return true;
}

bool GR_Texture_DrawEntryGeneral(const TexturePageEntry* entry, float left, float top, float width, float height,
                                 float x, float y, float xScale, float yScale, float angle, uint32_t c1, uint32_t c2,
                                 uint32_t c3, uint32_t c4, float alpha) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    ClipToTrimmed(entry, angle, xScale, yScale, &left, &top, &width, &height, &x, &y);
    const float w = width < entry->cropWidth ? width : entry->cropWidth;
    const float h = height < entry->cropHeight ? height : entry->cropHeight;
    if (w <= 0 || h <= 0) return true;
    float xs[4], ys[4];
    Corners(x, y, 0, 0, w * xScale, h * yScale, angle, 0.0001f, xs, ys);
    const uint32_t a = AlphaByte(alpha) << 24;
    uint32_t c[4] = {(c1 & 0xFFFFFFu) | a, (c2 & 0xFFFFFFu) | a, (c3 & 0xFFFFFFu) | a, (c4 & 0xFFFFFFu) | a};
    if (g_CornerIdsEnabled) {
        c[0] &= ~0x10001u;
        c[1] = (c[1] & ~0x10001u) | 1u;
        c[2] = (c[2] & ~0x10001u) | 0x10000u;
        c[3] |= 0x10001u;
    }
    const float u0 = entry->sourceX + left, v0 = entry->sourceY + top;
    return GR_Texture_DrawQuad(p->texture, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3], u0 * p->uScale,
                               v0 * p->vScale, (u0 + w) * p->uScale, (v0 + h) * p->vScale, c[0], c[1], c[2], c[3]);
}

bool GR_Texture_DrawEntryCorners(const TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3,
                                 float y3, float x4, float y4, uint32_t colour, float alpha) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    uint32_t c[4];
    GR_Draw_CornerColours(colour, alpha, c);
    return GR_Texture_DrawQuad(p->texture, x1, y1, x2, y2, x3, y3, x4, y4, entry->sourceX * p->uScale,
                               entry->sourceY * p->vScale, (entry->sourceX + entry->sourceWidth) * p->uScale,
                               (entry->sourceY + entry->sourceHeight) * p->vScale, c[0], c[1], c[2], c[3]);
}

bool GR_Texture_DrawSimple(int32_t index, float x, float y) {
    const TexturePage* p = DrawnPage(index, nullptr);
    if (!p) return false;
    const float xs[4] = {x, x + p->width, x + p->width, x}, ys[4] = {y, y, y + p->height, y + p->height};
    uint32_t c[4];
    GR_Draw_CornerColours(0xFFFFFF, GR_Draw_GetAlpha(), c);
    WriteQuad(Quad(p->texture), xs, ys, 0, 0, p->width * p->uScale, p->height * p->vScale, c);
    return true;
}

bool GR_Texture_DrawEntrySimple(const TexturePageEntry* entry, float x, float y) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    const float l = x + entry->xOffset, t = y + entry->yOffset;
    const float xs[4] = {l, l + entry->cropWidth, l + entry->cropWidth, l};
    const float ys[4] = {t, t, t + entry->cropHeight, t + entry->cropHeight};
    uint32_t c[4];
    GR_Draw_CornerColours(0xFFFFFF, GR_Draw_GetAlpha(), c);
    WriteQuad(Quad(p->texture), xs, ys, entry->sourceX * p->uScale, entry->sourceY * p->vScale,
              (entry->sourceX + entry->sourceWidth) * p->uScale, (entry->sourceY + entry->sourceHeight) * p->vScale,
              c);
    return true;
}

namespace {

// A tiled draw covers the visible area, which a data file or script can make as large as it
// likes: past this many tiles (1x1 tiles over a 1024 x 1024 view) the rest is left out, said once.
constexpr int64_t kMaxTilesPerDraw = int64_t{1} << 20;

int64_t TilesAllowed(int64_t wanted) {
    if (wanted <= kMaxTilesPerDraw) return wanted;
    static bool said = false;
    if (!said) {
        said = true;
        g_DebugConsole->Output("Tiled drawing needs %lld tiles; only the first %lld are drawn\n",
                               static_cast<long long>(wanted), static_cast<long long>(kMaxTilesPerDraw));
    }
    return kMaxTilesPerDraw;
}

}  // namespace

bool GR_Texture_DrawTiled(int32_t index, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          bool tileH, bool tileV, float viewX, float viewY, float viewW, float viewH,
                          uint32_t colour, float alpha) {
    const TexturePage* p = DrawnPage(index, nullptr);
    if (!p) return false;
    const int64_t tw = Number_SaturateToInt32(p->width * xScale), th = Number_SaturateToInt32(p->height * yScale);
    if (tw <= 0 || th <= 0) return true;
    auto start = [](float pos, int64_t step, bool tiled, float viewStart) {
        int64_t at = Number_SaturateToInt32(pos);
        if (tiled) {
            at %= step;
            if (at >= 1) at -= step;
            // Straight to the tile that covers the view's start.
            const double gap = static_cast<double>(viewStart) - static_cast<double>(at + step);
            if (gap > 0) at += Number_SaturateToInt64(std::ceil(gap / static_cast<double>(step))) * step;
            while (static_cast<double>(viewStart) > static_cast<double>(at + step)) at += step;
        }
        return at;
    };
    const int64_t col0 = start(x, tw, tileH, viewX), row0 = start(y, th, tileV, viewY);
    const double colEnd = static_cast<double>(viewX) + viewW, rowEnd = static_cast<double>(viewY) + viewH;
    const uint32_t c = GR_Colour_WithAlpha(colour, alpha);
    const float z = g_View.depth;
    const float w = p->width * xScale, h = p->height * yScale;
    const float u1 = p->width * p->uScale, v1 = p->height * p->vScale;
    auto count = [](int64_t first, int64_t step, bool tiled, double end) {
        return tiled && static_cast<double>(first) < end
                   ? Number_SaturateToInt64(std::ceil((end - static_cast<double>(first)) / static_cast<double>(step)))
                   : 1;
    };
    const int64_t columns = count(col0, tw, tileH, colEnd), rows = count(row0, th, tileV, rowEnd);
    int64_t left = TilesAllowed(columns > INT64_MAX / rows ? INT64_MAX : columns * rows);
    for (int64_t row = row0; row == row0 || (tileV && static_cast<double>(row) < rowEnd); row += th) {
        for (int64_t col = col0; col == col0 || (tileH && static_cast<double>(col) < colEnd); col += tw) {
            if (left-- == 0) return true;
            // One fan per tile; the batch never merges fans.
            VertexTextured* v = static_cast<VertexTextured*>(
                GR_Batch_AllocVerts(PRIMITIVE_TRIANGLEFAN, p->texture, VERTEX_LAYOUT_TEXTURED, 4));
            const float l = static_cast<float>(col) - xOrigin * xScale, t = static_cast<float>(row) - yOrigin * yScale;
            v[0] = VertexTextured{0, 0, c, l, t, z};
            v[1] = VertexTextured{u1, 0, c, l + w, t, z};
            v[2] = VertexTextured{u1, v1, c, l + w, t + h, z};
            v[3] = VertexTextured{0, v1, c, l, t + h, z};
            if (!tileH) break;
        }
        if (!tileV) break;
    }
    return true;
}

bool GR_Texture_DrawEntryTiled(const TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y,
                               float xScale, float yScale, bool tileH, bool tileV, uint32_t colour, float alpha) {
    const TexturePage* p = EntryPage(entry);
    if (!p) return false;
    if (xScale < 0.0001f || yScale < 0.0001f) return false;
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    if ((g_LayerRuntime && camera && !camera->IsFlat()) || (!tileH && !tileV)) {
        return GR_Texture_DrawEntry(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0, colour, alpha);
    }
    const float left = static_cast<float>(g_View.visibleLeft), right = static_cast<float>(g_View.visibleRight);
    const float top = static_cast<float>(g_View.visibleTop), bottom = static_cast<float>(g_View.visibleBottom);
    const float sx = entry->untrimmedWidth * xScale, sy = entry->untrimmedHeight * yScale;
    if (sx <= 0 || sy <= 0) return true;
    float x0 = x, y0 = y;
    int64_t columns = 1, rows = 1;
    if (tileH) {
        x0 = std::fmod(x - left, sx) + left - sx;
        columns = Number_SaturateToInt32((right - left + (sx - 1)) / sx + 2);
    }
    if (tileV) {
        y0 = std::fmod(y - top, sy) + top - sy;
        rows = Number_SaturateToInt32((bottom - top + (sy - 1)) / sy + 2);
    }
    if (columns <= 0 || rows <= 0) return true;
    uint32_t c[4];
    GR_Draw_CornerColours(colour, alpha, c);
    const float u0 = entry->sourceX * p->uScale, v0 = entry->sourceY * p->vScale;
    const float u1 = (entry->sourceX + entry->sourceWidth) * p->uScale;
    const float v1 = (entry->sourceY + entry->sourceHeight) * p->vScale;
    const int64_t total = TilesAllowed(columns * rows);
    const int64_t perChunk = (GR_Batch_MaxVerts() < 16384 ? GR_Batch_MaxVerts() : 16384) / 6;
    int64_t done = 0;
    float top0 = y0 + entry->yOffset * yScale;
    while (done < total) {
        const int64_t n = total - done < perChunk ? total - done : perChunk;
        VertexTextured* v = static_cast<VertexTextured*>(GR_Batch_AllocVerts(
            PRIMITIVE_TRIANGLELIST, p->texture, VERTEX_LAYOUT_TEXTURED, static_cast<int32_t>(n * 6)));
        for (int64_t k = 0; k < n; ++k, ++done) {
            const int64_t r = done / columns, col = done % columns;
            const float t = top0 + static_cast<float>(r) * sy;
            const float l = x0 + entry->xOffset * xScale + static_cast<float>(col) * sx;
            const float xs[4] = {l, l + entry->cropWidth * xScale, l + entry->cropWidth * xScale, l};
            const float ys[4] = {t, t, t + entry->cropHeight * yScale, t + entry->cropHeight * yScale};
            WriteQuad(v + 6 * k, xs, ys, u0, v0, u1, v1, c);
        }
    }
    return true;
}
