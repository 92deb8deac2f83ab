// Layer drawing and the layered draw-type passes.
#include <algorithm>

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Room/RoomDrawLinks.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Runner/GameHeader.h"

namespace {

// The elements are small and close together; the instance two ahead is fetched while this one
// is drawn.
void PrefetchInstanceAhead(const CLayerElement* element) {
    const CLayerElement* ahead = element->next ? element->next->next : nullptr;
    if (ahead && ahead->type == LAYER_ELEMENT_INSTANCE) {
        if (const CInstance* instance = static_cast<const CInstanceElement*>(ahead)->instance) Instance_Prefetch(instance);
    }
}

void SetLayerDepth(const CLayer* layer) {
    if (g_ForceDrawDepth) {
        // The forced depth is stored as it is, unclamped.
        g_View.depth = g_ForcedDrawDepth;
    } else {
        GR_SetDepth(static_cast<float>(layer->depth));
    }
}

void ResetShader(const CLayer* layer) {
    if (layer->shader != -1) GR_Layer_SetShader(-1);
}

bool HasHandler(const CInstance* instance, int32_t type, int32_t number) {
    return instance->objectResource && instance->objectResource->HasEvent(type, number);
}

// The one instance that can receive the event when a single object with a single instance
// handles it; the walk result says whether the full layer walk is needed instead.
enum class Shortcut { Nothing, Candidate, FullWalk };
Shortcut FindSingleHandler(int32_t type, int32_t number, CInstance** candidate) {
    int32_t n = 0;
    const int32_t* objects = Object_GetEventList(type, number, &n);
    if (n < 1) return Shortcut::Nothing;
    bool anyInstances = false;
    for (int32_t i = 0; i < n; ++i) {
        CObjectResource* object = Object_GetByIndex(objects[i]);
        if (!object || object->instances.count == 0) continue;
        anyInstances = true;
        if (n == 1 && object->instances.count == 1 && object->instances.head->instance) {
            *candidate = object->instances.head->instance;
            return Shortcut::Candidate;
        }
        return Shortcut::FullWalk;
    }
    return anyInstances ? Shortcut::FullWalk : Shortcut::Nothing;
}

}  // namespace

bool RoomDraw_HasLayers(const CRoom* room) { return room && room->layers.count > 0; }

void GR_Layer_SetShader(int32_t shader) {
    // Script shaders are chosen by index once the shader table exists; until then a layer's
    // shader leaves the built-in programs in place.
    (void)shader;
}

void GR_Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t number) {
    if (script == -1) return;
    const int32_t savedObject = g_EventContext.objectIndex, savedType = g_EventContext.eventType,
                  savedNumber = g_EventContext.eventSubtype;
    g_EventContext.objectIndex = layerId;
    g_EventContext.eventType = type;
    g_EventContext.eventSubtype = number;
    ScriptValue result = {};
    if (g_GameHeader.flags & HEADER_FLAG_OBJECT_RUNTIME) {
        auto* global = static_cast<CInstance*>(g_GlobalObject);
        Script_CallByIndex(global, global, &result, 0, script, nullptr);
    } else {
        CInstance* self = Layer_EnsureScriptInstance();
        const uint32_t savedFlags = self->instanceFlags;
        const int32_t savedLayer = self->layer;
        self->instanceFlags |= INSTANCE_FLAG_ON_LAYER;
        self->layer = layerId;
        Script_CallByIndex(self, self, &result, 0, script, nullptr);
        self->instanceFlags = savedFlags;
        self->layer = savedLayer;
    }
    ScriptValue_Free(&result);
    g_EventContext.objectIndex = savedObject;
    g_EventContext.eventType = savedType;
    g_EventContext.eventSubtype = savedNumber;
}

void RoomDraw_PerformLayeredEvent(CRoom* room, int32_t type, int32_t number, bool setDepth, RoomDrawVisit visit,
                                  void* context) {
    if (!g_LayerScriptInstance) {
        CInstance* candidate = nullptr;
        const Shortcut shortcut = FindSingleHandler(type, number, &candidate);
        if (shortcut == Shortcut::Nothing) return;
        if (shortcut == Shortcut::Candidate) {
            CLayer* layer = Layer_FindById(room, candidate->layer);
            if (!layer || !layer->visible) return;
            GR_Layer_SetShader(layer->shader);
            GR_Layer_RunScript(layer->id, layer->beginScript, type, number);
            if (GR_Instance_Drawable(candidate) && HasHandler(candidate, type, number)) {
                if (setDepth) SetLayerDepth(layer);
                visit(candidate, context);
            }
            GR_Layer_RunScript(layer->id, layer->endScript, type, number);
            ResetShader(layer);
            return;
        }
    }
    for (CLayer* layer = room->layers.last; layer;) {
        CLayer* previous = layer->prev;
        if (layer->visible) {
            GR_Layer_SetShader(layer->shader);
            GR_Layer_RunScript(layer->id, layer->beginScript, type, number);
            if (setDepth) SetLayerDepth(layer);
            for (CLayerElement* element = layer->elements.first; element; element = element->next) {
                if (element->type != LAYER_ELEMENT_INSTANCE) break;
                CInstance* instance = static_cast<CInstanceElement*>(element)->instance;
                if (!instance) continue;
                if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) break;
                visit(instance, context);
            }
            GR_Layer_RunScript(layer->id, layer->endScript, type, number);
            ResetShader(layer);
        }
        layer = previous;
    }
}

void RoomDraw_DrawLayers(CRoom* room, const GRRect& rect) {
    for (CLayer* layer = room->layers.last; layer;) {
        CLayer* previous = layer->prev;
        if (layer->visible) {
            SetLayerDepth(layer);
            GR_Layer_SetShader(layer->shader);
            GR_Layer_RunScript(layer->id, layer->beginScript, EVENT_DRAW, EVENT_DRAW_NORMAL);
            for (CLayerElement* element = layer->elements.first; element; element = element->next) {
                if (element->type == LAYER_ELEMENT_INSTANCE) {
                    PrefetchInstanceAhead(element);
                    CInstance* instance = static_cast<CInstanceElement*>(element)->instance;
                    if (!instance) continue;
                    if (GR_Layer_DrawInstance(instance)) break;
                } else {
                    RoomDraw_DrawElement(layer, element, rect);
                }
            }
            GR_Layer_RunScript(layer->id, layer->endScript, EVENT_DRAW, EVENT_DRAW_NORMAL);
            ResetShader(layer);
        }
        layer = previous;
    }
}
