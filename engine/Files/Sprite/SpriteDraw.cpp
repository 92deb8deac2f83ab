// Every way of drawing a sprite's frame through the batcher.
#include <cmath>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Profiler.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/View/Camera.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

}  // namespace

void CSprite::Failed() const { g_DebugConsole->Output("Error attempting to draw sprite %s\n", name ? name : ""); }

bool CSprite::Outside(float radius, float cx, float cy) const {
    GR_View_UpdateLocalBounds();
    const bool outside = radius < static_cast<float>(g_View.localTop) - cy ||
                         radius < cy - static_cast<float>(g_View.localBottom) ||
                         radius < static_cast<float>(g_View.localLeft) - cx ||
                         radius < cx - static_cast<float>(g_View.localRight);
    if (!outside) return false;
    // Under a rotated or perspective camera the rectangle does not bound what is seen.
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return !(g_LayerRuntime && camera && !camera->IsFlat());
}

bool CSprite::CanCull() const { return !g_View.mode3D && !g_View.orthographicFlag && kind != SPRITE_SKELETAL; }

void CSprite::DrawFrame(int32_t frame, float x, float y, float xScale, float yScale, float angleDegrees,
                        uint32_t colour, float alpha, float originX, float originY) {
    // Vector and skeletal frames have renderers of their own; none is built in.
    if (kind != SPRITE_BITMAP) return;
    const float angle = angleDegrees * kDegreesToRadians;
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntry(frames[frame], originX, originY, x, y, xScale, yScale, angle, colour, alpha);
    } else {
        ok = frame < textureCount &&
             GR_Texture_Draw(textures[frame], originX, originY, x, y, xScale, yScale, angle, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::Draw(float image, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                   float alpha) {
    if (frameCount <= 0) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW);
    const int32_t frame = Sprite_WrapFrame(Number_SaturateToInt64(std::floor(image)), frameCount);
    const float r = static_cast<float>(boundingRadius);
    const float radius = std::fmax(std::fabs(r * xScale), std::fabs(r * yScale));
    if (!(CanCull() && Outside(radius, x, y))) {
        DrawFrame(frame, x, y, xScale, yScale, angle, colour, alpha, static_cast<float>(xOrigin),
                  static_cast<float>(yOrigin));
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawInstance(CInstance* instance) {
    if (!instance) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW);
    const float r = static_cast<float>(boundingRadius);
    const float radius = std::fmax(std::fabs(r * instance->image_xscale), std::fabs(r * instance->image_yscale));
    if (!(CanCull() && Outside(radius, instance->x, instance->y)) && frameCount > 0) {
        const int32_t frame = Sprite_WrapFrame(Number_SaturateToInt64(instance->GetImageIndex()), frameCount);
        DrawFrame(frame, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
                  instance->image_angle, instance->image_blend, instance->image_alpha, static_cast<float>(xOrigin),
                  static_cast<float>(yOrigin));
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawSimple(int32_t frame, float x, float y) {
    if (frameCount <= 0) return;
    if (g_ProfilerOn) Profiler::Begin(PROFILER_ENGINE, SECTION_SPRITE_DRAW_SIMPLE);
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    const bool cull = !g_View.orthographicFlag && kind != SPRITE_SKELETAL;
    if (kind == SPRITE_BITMAP && !(cull && Outside(static_cast<float>(boundingRadius), x, y))) {
        bool ok;
        if (frames) {
            ok = GR_Texture_DrawEntrySimple(frames[f], x - static_cast<float>(xOrigin),
                                            y - static_cast<float>(yOrigin));
        } else {
            ok = f < textureCount &&
                 GR_Texture_DrawSimple(textures[f], x - static_cast<float>(xOrigin), y - static_cast<float>(yOrigin));
        }
        if (!ok) Failed();
    }
    if (g_ProfilerOn) Profiler::End();
}

void CSprite::DrawSimpleInstance(CInstance* instance) {
    if (!instance) return;
    const bool cull = !g_View.orthographicFlag && kind != SPRITE_SKELETAL;
    if (cull && Outside(static_cast<float>(boundingRadius), instance->x, instance->y)) return;
    if (frameCount <= 0) return;
    DrawSimple(static_cast<int32_t>(Number_SaturateToInt64(instance->GetImageIndex()) % frameCount), instance->x,
               instance->y);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width_, float height_, float x, float y,
                       float xScale, float yScale, uint32_t colour, float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryPart(frames[f], left, top, width_, height_, x, y, xScale, yScale, 0, colour, alpha);
    } else {
        ok = f < textureCount &&
             GR_Texture_DrawPart(textures[f], left, top, width_, height_, x, y, xScale, yScale, 0, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width_, float height_, float x, float y,
                          float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const float a = angle * kDegreesToRadians;
    if (!g_View.orthographicFlag) {
        const float m = std::fmax(std::fabs(xScale), std::fabs(yScale));
        const float radius = std::sqrt(width_ * width_ + height_ * height_) * m * 0.5f;
        const float c = std::cos(a), s = std::sin(a);
        const float cx = x + (c * width_ / 2 + s * height_ / 2) * m;
        const float cy = y - (s * width_ / 2 - c * height_ / 2) * m;
        if (Outside(radius, cx, cy)) return;
    }
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryGeneral(frames[f], left, top, width_, height_, x, y, xScale, yScale, a, c1, c2, c3,
                                         c4, alpha);
    } else {
        ok = f < textureCount && GR_Texture_DrawGeneral(textures[f], left, top, width_, height_, x, y, xScale, yScale,
                                                        a, c1, c2, c3, c4, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float w, float h, uint32_t colour, float alpha) {
    if (frameCount <= 0 || !(w > 0) || !(h > 0) || width <= 0 || height <= 0) return;
    if (kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    DrawFrame(f, x, y, w / static_cast<float>(width), h / static_cast<float>(height), 0, colour, alpha, 0, 0);
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileH, bool tileV,
                        float regionLeft, float regionTop, float regionWidth, float regionHeight, uint32_t colour,
                        float alpha) {
    if (frameCount <= 0 || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    bool ok;
    if (frames) {
        ok = GR_Texture_DrawEntryTiled(frames[f], static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y,
                                       xScale, yScale, tileH, tileV, colour, alpha);
    } else {
        ok = f < textureCount && GR_Texture_DrawTiled(textures[f], static_cast<float>(xOrigin),
                                                      static_cast<float>(yOrigin), x, y, xScale, yScale, tileH, tileV,
                                                      regionLeft, regionTop, regionWidth, regionHeight, colour, alpha);
    }
    if (!ok) Failed();
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    // Run-time frames are not drawn this way.
    if (frameCount <= 0 || !frames || ownedEntries || kind != SPRITE_BITMAP) return;
    const int32_t f = Sprite_WrapFrame(frame, frameCount);
    if (!GR_Texture_DrawEntryCorners(frames[f], x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) Failed();
}
