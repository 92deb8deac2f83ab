// Layers of a room: their ids and look-ups, creating them, keeping them in depth order,
// renaming and destroying them.
#include "engine/Files/Room/Layer.h"

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Room/LayerLinks.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_LastLayerId = 0;
int32_t g_MaxDataLayerId = 0;
int32_t g_NextElementId = 0;
int32_t g_LayerTargetRoom = -1;
bool g_ForceDrawDepth = false;
float g_ForcedDrawDepth = 0.0f;
CInstance* g_LayerScriptInstance = nullptr;
uint32_t g_TilemapGlobalMask = 0x7FFFFFFFu;

namespace {

void MergeInto(CRoom* room, CLayer* from, CLayer* into) {
    for (CLayerElement* e = from->elements.first; e; e = e->next) {
        e->layer = into;
        if (e->type == LAYER_ELEMENT_INSTANCE) {
            if (CInstance* inst = static_cast<CInstanceElement*>(e)->instance) inst->layer = into->id;
        }
    }
    LayerElementList& a = into->elements;
    LayerElementList& b = from->elements;
    if (b.first) {
        b.first->prev = a.last;
        (a.last ? a.last->next : a.first) = b.first;
        a.last = b.last;
        a.count += b.count;
    }
    into->animatedCount += from->animatedCount;
    from->animatedCount = 0;
    b = LayerElementList{};
    Layer_SortDeactivatedToEnd(into);
    Room_UnlinkLayer(room, from);
    if (room->layerMap.Find(from->id) == from) room->layerMap.Delete(from->id);
    Layer_Free(from);
}

}  // namespace

bool Layer_NameEquals(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = (*a >= 'A' && *a <= 'Z') ? *a + 32 : *a;
        const int cb = (*b >= 'A' && *b <= 'Z') ? *b + 32 : *b;
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// ---- Lookups ----

CLayer* Layer_FindById(CRoom* room, int32_t id) { return room ? room->layerMap.Find(id) : nullptr; }

CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (!room || !name) return nullptr;
    for (CLayer* l = room->layers.first; l; l = l->next) {
        if (l->name && Layer_NameEquals(l->name, name)) return l;
    }
    return nullptr;
}

CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (!room) return nullptr;
    for (CLayer* l = room->layers.first; l && l->depth <= depth; l = l->next) {
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    }
    return nullptr;
}

CRoom* Layer_GetTargetRoom() {
    if (g_LayerTargetRoom != -1) {
        if (CRoom* live = RoomTable_Get(g_LayerTargetRoom)) return live;
        if (CRoom* resource = Room_Get(g_LayerTargetRoom)) return resource;
    }
    return CurrentRoom;
}

// ---- Layers ----

int32_t Layer_NewId() {
    g_LastLayerId = (g_LastLayerId > g_MaxDataLayerId ? g_LastLayerId : g_MaxDataLayerId) + 1;
    return g_LastLayerId;
}

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    if (!room) return nullptr;
    CLayer* layer = Layer_New();
    layer->id = Layer_NewId();
    layer->depth = depth;
    if (name) layer->name = String_Duplicate(name);
    Room_InsertLayer(room, layer);
    return layer;
}

CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    if (layer) layer->dynamic = true;
    return layer;
}

void Room_InsertLayer(CRoom* room, CLayer* layer) {
    if (!room || !layer) return;
    CLayer* after = room->layers.last;
    for (CLayer* l = room->layers.first; l; l = l->next) {
        if (l->depth > layer->depth) {
            after = l->prev;
            break;
        }
    }
    Room_InsertLayerAfter(room, layer, after);
    MapPut(room->layerMap, layer->id, layer);
}

void Layer_SetName(CLayer* layer, const char* name) {
    if (!layer) return;
    char* copy = name ? String_Duplicate(name) : nullptr;
    if (!layer->nameInData) MemoryManager_Free(layer->name);
    layer->name = copy;
    layer->nameInData = false;
}

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic) {
    if (!room || !layer || layer->depth == depth) return;
    const int32_t old = layer->depth;
    layer->depth = depth;
    if (depth < old) {
        CLayer* at = layer->prev;
        while (at && at->depth >= depth) at = at->prev;
        if (at == layer->prev) return;
        Room_UnlinkLayer(room, layer);
        Room_InsertLayerAfter(room, layer, at);
        return;
    }
    for (CLayer* at = layer->next; at; at = at->next) {
        if (at->depth > depth) {
            if (at->prev == layer) return;
            Room_UnlinkLayer(room, layer);
            Room_InsertLayerAfter(room, layer, at->prev);
            return;
        }
        if (mergeDynamic && at->depth == depth && at->dynamic && layer->dynamic) {
            MergeInto(room, layer, at);
            return;
        }
    }
    if (room->layers.last == layer) return;
    Room_UnlinkLayer(room, layer);
    Room_InsertLayerAfter(room, layer, room->layers.last);
}

void Layer_Destroy(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindById(room, layerId);
    if (!layer || layer->destroying) return;
    layer->destroying = true;
    // Destroy events may come back into the layer code; the flag stops a nested destroy.
    while (CLayerElement* e = layer->elements.first) Element_Remove(room, layer, e, true);
    Room_UnlinkLayer(room, layer);
    if (room->layerMap.Find(layer->id) == layer) room->layerMap.Delete(layer->id);
    layer->destroying = false;
    Layer_Free(layer);
}
