// What the layer sources of the Room area share: pooled records, list links and the room's
// maps of layers and elements. Included by those sources only.
#pragma once

#include <cstdint>

#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"

// Pools (LayerPools.cpp).
void LayerElement_Free(CLayerElement* element);
TileBlock* TileBlock_Take();
void TileBlock_Give(TileBlock* block);

// Instances on layers (LayerInstance.cpp).
bool Layer_InstanceDeactivated(const CInstance* instance);
bool Layer_InstanceOnLayer(const CInstance* instance);
// The bound instance when it is still alive: elements of rooms that are not running hold ids
// of instances that may be gone.
CInstance* LayerElement_LiveInstance(const CInstanceElement* element);

// Layers (Layer.cpp): names compare without case.
bool Layer_NameEquals(const char* a, const char* b);

// Elements (LayerElement.cpp).
void Room_ForgetElement(CRoom* room, CLayerElement* element);
void Room_ForgetInstanceElement(CRoom* room, CInstanceElement* element);
// Takes the element out of its layer's list and the room's maps and returns it to its pool.
void Layer_DiscardInstanceElement(CRoom* room, CLayer* layer, CInstanceElement* element);

template <class T>
void MapPut(ChainedHash<T>& map, int32_t key, T* value) {
    map.Delete(key);
    map.Insert(key, value);
}

// Layers and elements sit in doubly linked lists {first, last, count} through next / prev.
template <class List, class Node>
void List_Unlink(List& list, Node* node) {
    (node->prev ? node->prev->next : list.first) = node->next;
    (node->next ? node->next->prev : list.last) = node->prev;
    node->next = node->prev = nullptr;
    --list.count;
}

// After `after`, or at the front when it is null.
template <class List, class Node>
void List_InsertAfter(List& list, Node* node, Node* after) {
    node->prev = after;
    node->next = after ? after->next : list.first;
    (node->next ? node->next->prev : list.last) = node;
    (after ? after->next : list.first) = node;
    ++list.count;
}

// The kinds the per-step update animates; each layer counts its own, so that the update stops
// once it has seen them all instead of walking on over the instances.
inline bool LayerElement_Animates(const CLayerElement* element) {
    return element->type == LAYER_ELEMENT_BACKGROUND || element->type == LAYER_ELEMENT_SPRITE;
}

inline void Layer_UnlinkElement(CLayer* layer, CLayerElement* element) {
    List_Unlink(layer->elements, element);
    if (LayerElement_Animates(element)) --layer->animatedCount;
}
inline void Layer_InsertElementAfter(CLayer* layer, CLayerElement* element, CLayerElement* after) {
    List_InsertAfter(layer->elements, element, after);
    if (LayerElement_Animates(element)) ++layer->animatedCount;
}
inline void Room_UnlinkLayer(CRoom* room, CLayer* layer) { List_Unlink(room->layers, layer); }
inline void Room_InsertLayerAfter(CRoom* room, CLayer* layer, CLayer* after) {
    List_InsertAfter(room->layers, layer, after);
}
