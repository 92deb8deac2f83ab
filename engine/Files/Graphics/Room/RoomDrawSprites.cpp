// What the room drawing hands to sprites: an instance drawing itself, sprite, tile and
// background elements of layers, and the cursor sprite.
#include <algorithm>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/DisplayState.h"
#include "engine/Files/Graphics/Device/GPUState.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Room/RoomDrawLinks.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/IO/Window.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;

// The tile's box, either way round, against the visible rectangle.
bool TileVisible(const GRRect& rect, float x, float y, int32_t width, int32_t height, float xscale, float yscale) {
    const float x2 = x + static_cast<float>(width) * xscale, y2 = y + static_cast<float>(height) * yscale;
    const float minX = std::min(x, x2), maxX = std::max(x, x2), minY = std::min(y, y2), maxY = std::max(y, y2);
    return static_cast<float>(rect.right) >= minX && static_cast<float>(rect.bottom) >= minY &&
           maxX >= static_cast<float>(rect.left) && maxY >= static_cast<float>(rect.top);
}

void DrawTilePart(const GRRect& rect, const CLayer* layer, int32_t sprite, float x, float y, int32_t left, int32_t top,
                  int32_t width, int32_t height, float xscale, float yscale, int32_t blend, float alpha) {
    CSprite* s = Sprite_Get(sprite);
    if (!s || !TileVisible(rect, x, y, width, height, xscale, yscale)) return;
    s->DrawPart(0, static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                static_cast<float>(height), x + layer->x, y + layer->y, xscale, yscale,
                static_cast<uint32_t>(blend) & kRgbMask, alpha);
}

uint32_t WithAlpha(int32_t colour, float alpha) {
    float a = alpha * 255.0f;
    a = a > 0 ? (a > 255 ? 255 : a) : 0;  // NaN too
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(colour) & kRgbMask);
}

// A background without a sprite covers the whole target with its colour.
void FillTarget(int32_t colour, float alpha) {
    float saved[3][16], identity[16];
    for (int32_t i = 0; i < 3; ++i) GR_D3D_GetMatrix(i, saved[i]);
    Matrix_SetIdentity(identity);
    GR_Batch_Flush();
    for (int32_t i = 0; i < 3; ++i) GR_D3D_SetMatrix(i, identity);
    CGPUState::Push();
    CGPUState::SetRenderState(8, 0);
    const uint32_t c = WithAlpha(colour, alpha);
    auto* v = static_cast<VertexColour*>(GR_Batch_AllocVerts(PRIMITIVE_TRIANGLESTRIP, nullptr, VERTEX_LAYOUT_COLOUR, 4));
    if (v) {
        v[0] = {-1, -1, 1, c};
        v[1] = {-1, 1, 1, c};
        v[2] = {1, -1, 1, c};
        v[3] = {1, 1, 1, c};
    }
    GR_Batch_Flush();
    for (int32_t i = 0; i < 3; ++i) GR_D3D_SetMatrix(i, saved[i]);
    CGPUState::Pop();
}

}  // namespace

void GR_Layer_DrawBackground(const GRRect&, const CLayer* layer, const CBackgroundElement* element) {
    const LayerBackgroundData* data = element->data;
    if (!data || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->sprite);
    if (!sprite) {
        FillTarget(data->blend, data->alpha);
        return;
    }
    float xscale = data->xscale, yscale = data->yscale;
    if (data->stretch && CurrentRoom && sprite->width > 0 && sprite->height > 0) {
        xscale = static_cast<float>(CurrentRoom->width) / static_cast<float>(sprite->width);
        yscale = static_cast<float>(CurrentRoom->height) / static_cast<float>(sprite->height);
    }
    const int32_t ox = sprite->xOrigin, oy = sprite->yOrigin;
    sprite->xOrigin = sprite->yOrigin = 0;
    sprite->DrawTiled(Number_TruncToInt32(data->imageIndex), layer->x, layer->y, xscale, yscale, data->htiled,
                      data->vtiled, g_View.areaX, g_View.areaY, g_View.areaW, g_View.areaH,
                      static_cast<uint32_t>(data->blend) & kRgbMask, data->alpha);
    sprite->xOrigin = ox;
    sprite->yOrigin = oy;
}

void GR_Layer_DrawTile(const GRRect& rect, const CLayer* layer, const CTileElement* t) {
    if (!t->visible) return;
    DrawTilePart(rect, layer, t->sprite, t->x, t->y, t->left, t->top, t->width, t->height, t->xscale, t->yscale,
                 t->blend, t->alpha);
}

void GR_Layer_DrawOldTiles(const GRRect& rect, const CLayer* layer, const COldTilemapElement* m) {
    for (TileBlock* block = m->firstBlock; block; block = block->next) {
        const int32_t count = std::clamp(block->count, 0, TILE_BLOCK_ENTRIES);
        for (int32_t i = 0; i < count; ++i) {
            const TileBlockEntry& t = block->entries[i];
            if (!t.visible) continue;
            DrawTilePart(rect, layer, t.sprite, t.x, t.y, t.left, t.top, t.width, t.height, t.xscale, t.yscale,
                         t.blend, t.alpha);
        }
    }
}

void RoomDraw_DrawInstanceSprite(CInstance* instance) {
    CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (!sprite) return;
    if (instance->instanceFlags & INSTANCE_FLAG_UNTRANSFORMED) {
        sprite->DrawSimpleInstance(instance);
    } else {
        sprite->DrawInstance(instance);
    }
}

void RoomDraw_DrawElement(CLayer* layer, CLayerElement* element, const GRRect& rect) {
    switch (element->type) {
        case LAYER_ELEMENT_BACKGROUND:
            GR_Layer_DrawBackground(rect, layer, static_cast<CBackgroundElement*>(element));
            break;
        case LAYER_ELEMENT_SPRITE: {
            auto* e = static_cast<CSpriteElement*>(element);
            if (CSprite* sprite = Sprite_Get(e->sprite)) {
                sprite->Draw(e->imageIndex, e->x + layer->x, e->y + layer->y, e->xscale, e->yscale, e->angle,
                             static_cast<uint32_t>(e->blend) & kRgbMask, e->alpha);
            }
            break;
        }
        case LAYER_ELEMENT_TILE:
            GR_Layer_DrawTile(rect, layer, static_cast<CTileElement*>(element));
            break;
        case LAYER_ELEMENT_OLD_TILEMAP:
            GR_Layer_DrawOldTiles(rect, layer, static_cast<COldTilemapElement*>(element));
            break;
        default:
            // Tilemaps and particle systems are drawn by their own areas.
            break;
    }
}

void RoomDraw_DrawCursor(int32_t backBufferWidth, int32_t backBufferHeight) {
    CSprite* sprite = Sprite_Get(g_CursorSprite);
    if (!sprite) return;
    float view[16];
    Matrix_SetIdentity(view);
    view[12] = -static_cast<float>(backBufferWidth) / 2;
    view[13] = -static_cast<float>(backBufferHeight) / 2;
    view[14] = 16000.0f;
    GR_Batch_Flush();
    GR_D3D_SetMatrix(MATRIX_VIEW, view);
    sprite->Draw(0.0f, static_cast<float>(Window_GetMouseX()), static_cast<float>(Window_GetMouseY()), 1, 1, 0,
                 kRgbMask, 1);
    GR_Batch_Flush();
}
