// Instances kept on layers: each active instance of the layer runtime has an element.
#include <cmath>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/LayerLinks.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Platform/NumberConvert.h"

bool Layer_InstanceDeactivated(const CInstance* instance) {
    return instance && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) != 0;
}

bool Layer_InstanceOnLayer(const CInstance* instance) { return (instance->instanceFlags & INSTANCE_FLAG_ON_LAYER) != 0; }

// The bound instance when it is still alive: elements of rooms that are not running hold ids
// of instances that may be gone.
CInstance* LayerElement_LiveInstance(const CInstanceElement* element) {
    if (!element->instance) return nullptr;
    return Instance_FindById(element->instanceId) == element->instance ? element->instance : nullptr;
}

void Layer_AddInstance(CRoom* room, CInstance* instance) {
    if (!g_LayerRuntime || !room || !instance || Layer_InstanceOnLayer(instance)) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (!layer) {
        const int32_t depth = Number_TruncToInt32(instance->depth);
        layer = Layer_FindAtDepth(room, depth, true);
        if (!layer) layer = Layer_CreateDynamic(room, depth);
    }
    Layer_AddInstanceToLayer(room, layer, instance);
}

void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || Layer_InstanceOnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (element && element->instance) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->id);
        return;
    }
    const bool isNew = element == nullptr;
    if (isNew) {
        element = static_cast<CInstanceElement*>(LayerElement_New(LAYER_ELEMENT_INSTANCE));
        element->id = g_NextElementId++;
        element->instanceId = instance->id;
    } else if (element->layer && element->layer != layer) {
        // A waiting element elsewhere moves to the layer asked for, so that the instance's
        // layer and its element's layer agree.
        Layer_UnlinkElement(element->layer, element);
        element->layer = nullptr;
    }
    const bool linked = element->layer != nullptr;
    element->instance = instance;
    instance->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
    instance->layer = layer->id;
    instance->depth = static_cast<float>(layer->depth);
    element->prepared = true;
    const bool deactivated = Layer_InstanceDeactivated(instance);
    if (!linked) {
        Layer_LinkElement(room, layer, element, deactivated);
    } else if (deactivated) {
        Layer_InstanceActivationChanged(room, instance);
    }
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (!instance || !Layer_InstanceOnLayer(instance)) return;
    if (CLayer* layer = Layer_FindById(room, instance->layer)) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
        return;
    }
    instance->layer = -1;
    instance->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (!room || !layer || !instance || !Layer_InstanceOnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                               layer->id);
        return;
    }
    Layer_DiscardInstanceElement(room, layer, element);
    instance->instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    instance->layer = -1;
    if (layer->dynamic && layer->elements.count == 0) Layer_Destroy(room, layer->id);
}

void Layer_DetachInstanceElement(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (!room || !layer || instanceId == -1) return;
    CInstanceElement* element = room->instanceElementMap.Find(instanceId);
    if (!element || !element->layer) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                               layer->id);
        return;
    }
    Layer_DiscardInstanceElement(room, layer, element);
}

void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance) {
    if (!room || !instance || !Layer_InstanceOnLayer(instance)) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (!layer) return;
    const int32_t d = Number_TruncToInt32(instance->depth);
    if (d == layer->depth) return;
    if (std::fabs(static_cast<double>(instance->depth) - layer->depth) < 20.0 && layer->dynamic &&
        layer->elements.count == 1) {
        const CLayerElement* only = layer->elements.first;
        if (only->type == LAYER_ELEMENT_INSTANCE && static_cast<const CInstanceElement*>(only)->instance == instance) {
            Layer_SetDepth(room, layer, d, true);
        }
        return;
    }
    const float depth = instance->depth;
    Layer_RemoveInstance(room, instance);
    instance->layer = -1;
    instance->depth = depth;
    Layer_AddInstance(room, instance);
}

void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance) {
    if (!g_LayerRuntime || !room || !instance || !Layer_InstanceOnLayer(instance)) return;
    CInstanceElement* element = room->instanceElementMap.Find(instance->id);
    if (!element || !element->layer || !Layer_FindById(room, element->layer->id)) return;
    CLayer* layer = element->layer;
    Layer_UnlinkElement(layer, element);
    Layer_InsertElementAfter(layer, element, Layer_InstanceDeactivated(instance) ? layer->elements.last : nullptr);
}

void Layer_SortDeactivatedToEnd(CLayer* layer) {
    if (!layer) return;
    const int32_t count = layer->elements.count;
    CLayerElement* e = layer->elements.last;
    // Each element is visited once: the ones moved land behind the walk's start.
    for (int32_t visited = 0; e && visited < count; ++visited) {
        CLayerElement* prev = e->prev;
        if (e->type == LAYER_ELEMENT_INSTANCE && Layer_InstanceDeactivated(static_cast<CInstanceElement*>(e)->instance) &&
            e != layer->elements.last) {
            Layer_UnlinkElement(layer, e);
            Layer_InsertElementAfter(layer, e, layer->elements.last);
        }
        e = prev;
    }
}

CInstance* Room_AddInstanceOnLayer(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex) {
    if (!room || !layer || !Object_GetByIndex(objectIndex)) return nullptr;
    auto* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    instance->depth = static_cast<float>(layer->depth);
    instance->layer = layer->id;
    room->AddExistingInstance(instance);
    // Outside the layer runtime adding does not place it.
    Layer_AddInstanceToLayer(room, layer, instance);
    return instance;
}

bool LayerElement_InstanceDeactivated(const CLayerElement* element) {
    return element && element->type == LAYER_ELEMENT_INSTANCE &&
           Layer_InstanceDeactivated(static_cast<const CInstanceElement*>(element)->instance);
}
