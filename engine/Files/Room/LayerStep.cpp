// The layer runtime's part of each step: layers scroll, backgrounds and sprites animate.
#include "engine/Files/Room/FrameTimer.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

void AdvanceImage(float* imageIndex, float imageSpeed, int32_t speedType, int32_t sprite, double fps) {
    if (speedType == 1) {
        *imageIndex += imageSpeed;
    } else if (fps != 0.0) {
        *imageIndex += static_cast<float>(imageSpeed / fps);
    }
    SpriteCollisionInfo info;
    const float n = Sprite_GetCollisionInfo(sprite, &info) ? static_cast<float>(info.frameCount) : 0.0f;
    if (*imageIndex >= n) {
        *imageIndex -= n;
    } else if (*imageIndex < 0.0f) {
        *imageIndex += n;
    }
}

}  // namespace

void Room_UpdateLayers(CRoom* room) {
    if (!g_LayerRuntime || !room) return;
    const double fps = CFrameTimer::GetFPS();
    for (CLayer* layer = room->layers.first; layer; layer = layer->next) {
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // Instance elements only end the walk (at a deactivated one): past the last animated
        // element there is nothing left to change.
        int32_t left = layer->animatedCount;
        for (CLayerElement* e = layer->elements.first; e && left > 0; e = e->next) {
            if (e->type == LAYER_ELEMENT_BACKGROUND) {
                --left;
                if (LayerBackgroundData* b = static_cast<CBackgroundElement*>(e)->data) {
                    AdvanceImage(&b->imageIndex, b->imageSpeed, b->speedType, b->sprite, fps);
                }
            } else if (e->type == LAYER_ELEMENT_SPRITE) {
                --left;
                auto* s = static_cast<CSpriteElement*>(e);
                AdvanceImage(&s->imageIndex, s->imageSpeed, s->speedType, s->sprite, fps);
            } else if (e->type == LAYER_ELEMENT_INSTANCE) {
                if (LayerElement_InstanceDeactivated(e)) break;
            }
        }
    }
}
