// Layer elements: linking, preparing, removing and moving them, and the legacy tile blocks.
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Room/LayerLinks.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Room/Layer";

void FreeBlocks(COldTilemapElement* element) {
    while (TileBlock* block = element->firstBlock) {
        element->firstBlock = block->next;
        TileBlock_Give(block);
    }
    element->lastBlock = nullptr;
    element->blockCount = 0;
}

void OldTilemap_Build(COldTilemapElement* element) {
    FreeBlocks(element);
    const int32_t count = element->tiles ? element->tiles->count : 0;
    element->tileCount = count;
    TileBlock* block = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (i % TILE_BLOCK_ENTRIES == 0) {
            block = TileBlock_Take();
            block->prev = element->lastBlock;
            (element->lastBlock ? element->lastBlock->next : element->firstBlock) = block;
            element->lastBlock = block;
            ++element->blockCount;
        }
        const RoomTileRecord* r = element->tiles->records[i];
        TileBlockEntry& e = block->entries[block->count++];
        e = TileBlockEntry{};
        if (!r) continue;
        e.x = static_cast<float>(r->x);
        e.y = static_cast<float>(r->y);
        e.sprite = r->sprite;
        e.left = r->left;
        e.top = r->top;
        e.width = r->width;
        e.height = r->height;
        e.depth = static_cast<float>(r->depth);
        e.tileId = r->tileId;
        e.xscale = r->xscale;
        e.yscale = r->yscale;
        e.blend = static_cast<int32_t>(r->colour & 0xFFFFFFu);
        e.alpha = static_cast<float>(r->colour >> 24) / 255.0f;
        e.visible = true;
    }
    element->prepared = true;
}

}  // namespace

void Room_ForgetElement(CRoom* room, CLayerElement* element) {
    if (room->elementMap.Find(element->id) == element) room->elementMap.Delete(element->id);
    if (room->lastElement == element) room->lastElement = nullptr;
}

void Room_ForgetInstanceElement(CRoom* room, CInstanceElement* element) {
    if (room->instanceElementMap.Find(element->instanceId) == element) {
        room->instanceElementMap.Delete(element->instanceId);
    }
}

// Takes the element out of its layer's list and the room's maps and returns it to its pool.
void Layer_DiscardInstanceElement(CRoom* room, CLayer* layer, CInstanceElement* element) {
    Room_ForgetElement(room, element);
    Room_ForgetInstanceElement(room, element);
    Layer_UnlinkElement(layer, element);
    LayerElement_Free(element);
}

// ---- Lookups ----

CLayerElement* Element_FindById(CRoom* room, int32_t id, CLayer** outLayer) {
    if (!room) return nullptr;
    CLayerElement* e = room->lastElement;
    if (!e || e->id != id) {
        e = room->elementMap.Find(id);
        if (e) room->lastElement = e;
    }
    if (e && outLayer) *outLayer = e->layer;
    return e;
}

CLayerElement* Layer_FindElementById(CLayer* layer, int32_t id) {
    if (!layer) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->id == id) return e;
    }
    return nullptr;
}

CLayerElement* Layer_FindElementByName(CLayer* layer, const char* name) {
    if (!layer || !name) return nullptr;
    for (CLayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->name && Layer_NameEquals(e->name, name)) return e;
    }
    return nullptr;
}

int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (!room) return -1;
    CInstanceElement* e = room->instanceElementMap.Find(instanceId);
    return e && e->layer ? e->layer->id : -1;
}

void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd) {
    if (!room || !layer || !element) return;
    CLayerElement* after = nullptr;
    if (atEnd) {
        after = layer->elements.last;
    } else if (element->type != LAYER_ELEMENT_INSTANCE) {
        for (CLayerElement* e = layer->elements.first; e && e->type == LAYER_ELEMENT_INSTANCE; e = e->next) {
            const CInstance* inst = static_cast<CInstanceElement*>(e)->instance;
            if (!inst || Layer_InstanceDeactivated(inst)) break;
            after = e;
        }
    }
    Layer_InsertElementAfter(layer, element, after);
    element->layer = layer;
    MapPut(room->elementMap, element->id, element);
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CInstanceElement*>(element);
        MapPut(room->instanceElementMap, ie->instanceId, ie);
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool prepare) {
    if (!room || !layer || !element) return -1;
    element->id = g_NextElementId++;
    Layer_LinkElement(room, layer, element, false);
    if (prepare) Element_Prepare(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool prepare,
                                bool dynamicOnly) {
    if (!room) return -1;
    CLayer* layer = Layer_FindAtDepth(room, depth, dynamicOnly);
    if (!layer) {
        if (!dynamicOnly) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, prepare);
}

void Element_Prepare(CRoom* room, CLayer* layer, CLayerElement* element) {
    if (!element || element->prepared || element->type < LAYER_ELEMENT_BACKGROUND ||
        element->type > LAYER_ELEMENT_TILE) {
        return;
    }
    if (element->type == LAYER_ELEMENT_OLD_TILEMAP) {
        OldTilemap_Build(static_cast<COldTilemapElement*>(element));
        return;
    }
    if (element->type != LAYER_ELEMENT_INSTANCE) {
        element->prepared = true;
        return;
    }
    if (!room || !layer) return;
    auto* ie = static_cast<CInstanceElement*>(element);
    CInstance* inst = Instance_FindById(ie->instanceId);
    if (!inst) return;
    if (Layer_InstanceOnLayer(inst)) {
        // The instance leaves the element it is bound to now.
        CLayer* current = Layer_FindById(room, inst->layer);
        for (CLayerElement* e = current ? current->elements.first : nullptr; e; e = e->next) {
            if (e != element && e->type == LAYER_ELEMENT_INSTANCE && static_cast<CInstanceElement*>(e)->instance == inst) {
                Layer_DiscardInstanceElement(room, current, static_cast<CInstanceElement*>(e));
                break;
            }
        }
        // Removing the old element may have taken the id's map entry; this element holds it now.
        MapPut(room->instanceElementMap, ie->instanceId, ie);
    }
    ie->instance = inst;
    inst->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    inst->layer = layer->id;
    ie->prepared = true;
}

void Element_Unprepare(CLayerElement* element) {
    if (!element) return;
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        auto* ie = static_cast<CInstanceElement*>(element);
        if (CInstance* inst = LayerElement_LiveInstance(ie)) {
            inst->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            inst->layer = -1;
        }
        ie->instance = nullptr;
    } else if (element->type == LAYER_ELEMENT_OLD_TILEMAP) {
        FreeBlocks(static_cast<COldTilemapElement*>(element));
    }
    element->prepared = false;
}

void Element_Remove(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance) {
    if (!room || !layer || !element) return;
    Room_ForgetElement(room, element);
    // The instance is forgotten by Unprepare; keep it for the destroy below.
    CInstance* bound = nullptr;
    if (element->type == LAYER_ELEMENT_INSTANCE) bound = LayerElement_LiveInstance(static_cast<CInstanceElement*>(element));
    Element_Unprepare(element);
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* b = static_cast<CBackgroundElement*>(element);
        MemoryManager_Free(b->data);
        b->data = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* ie = static_cast<CInstanceElement*>(element);
        Room_ForgetInstanceElement(room, ie);
        if (bound) {
            bound->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
            bound->layer = -1;
        }
        if (destroyInstance) {
            CInstance* target = Instance_FindById(ie->instanceId);
            if (target && !(target->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED))) {
                Instance_Destroy(target);
            }
        }
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        auto* o = static_cast<COldTilemapElement*>(element);
        MemoryManager_Free(o->tiles);
        o->tiles = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* t = static_cast<CTilemapElement*>(element);
        if (!t->cellsInData) MemoryManager_Free(t->cells);
        t->cells = nullptr;
        break;
    }
    default: break;
    }
    Layer_UnlinkElement(layer, element);
    LayerElement_Free(element);
}

void Element_RemoveById(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* element = Element_FindById(room, elementId, &layer);
    if (!element || !layer) return;
    Element_Remove(room, layer, element, destroyInstance);
    if (destroyEmptyDynamicLayer && layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Element_MoveToLayer(CRoom* room, CLayerElement* element, CLayer* layer) {
    if (!room || !element || !layer || element->layer == layer) return;
    if (element->layer) Layer_UnlinkElement(element->layer, element);
    CInstance* inst = nullptr;
    if (element->type == LAYER_ELEMENT_INSTANCE) {
        inst = static_cast<CInstanceElement*>(element)->instance;
        if (inst) {
            inst->layer = layer->id;
            inst->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
        }
    }
    Layer_LinkElement(room, layer, element, false);
    if (inst) Layer_InstanceActivationChanged(room, inst);
}

void OldTilemap_CopyBlocks(COldTilemapElement* to, const COldTilemapElement* from) {
    if (!to || !from || to->firstBlock) return;
    for (const TileBlock* b = from->firstBlock; b; b = b->next) {
        TileBlock* copy = TileBlock_Take();
        for (int32_t i = 0; i < b->count && i < TILE_BLOCK_ENTRIES; ++i) copy->entries[i] = b->entries[i];
        copy->count = b->count;
        copy->prev = to->lastBlock;
        (to->lastBlock ? to->lastBlock->next : to->firstBlock) = copy;
        to->lastBlock = copy;
        ++to->blockCount;
    }
}

void Tilemap_Resize(CTilemapElement* tilemap, int32_t width, int32_t height) {
    if (!tilemap || (width == tilemap->width && height == tilemap->height)) return;
    if (width < 2) width = 1;
    if (height < 2) height = 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* cells = static_cast<uint32_t*>(MemoryManager_Alloc(count * sizeof(uint32_t), kTag, __LINE__, true));
    if (tilemap->cells) {
        const int32_t rows = height < tilemap->height ? height : tilemap->height;
        const int32_t columns = width < tilemap->width ? width : tilemap->width;
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < columns; ++x) {
                cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                    tilemap->cells[static_cast<size_t>(y) * static_cast<size_t>(tilemap->width) + static_cast<size_t>(x)];
            }
        }
        if (!tilemap->cellsInData) MemoryManager_Free(tilemap->cells);
    }
    tilemap->cells = cells;
    tilemap->cellsInData = false;
    tilemap->width = width;
    tilemap->height = height;
}
