// The room drawing's own seam to the layers and sprites it draws: kept apart so the frame's
// order (RoomDraw.cpp) reads without the element kinds.
#pragma once

#include <cstdint>

#include "engine/Files/Graphics/Room/RoomDraw.h"

class CInstance;
class CRoom;

bool RoomDraw_HasLayers(const CRoom* room);
// Runs visit for the instances a layered draw-type pass reaches, with layer scripts (and the
// layer depth when setDepth) around them.
using RoomDrawVisit = void (*)(CInstance* instance, void* context);
void RoomDraw_PerformLayeredEvent(CRoom* room, int32_t type, int32_t number, bool setDepth, RoomDrawVisit visit,
                                  void* context);
void RoomDraw_DrawLayers(CRoom* room, const GRRect& rect);
// A non-instance element of a layer: sprites, tiles, backgrounds (kinds without a drawer
// here are passed over).
struct CLayer;
struct CLayerElement;
struct CBackgroundElement;
struct CTileElement;
struct COldTilemapElement;
void RoomDraw_DrawElement(CLayer* layer, CLayerElement* element, const GRRect& rect);
// Element drawers. A background without a sprite fills the target with its colour; tiles
// outside the visible rectangle are passed over.
void GR_Layer_DrawBackground(const GRRect& rect, const CLayer* layer, const CBackgroundElement* element);
void GR_Layer_DrawTile(const GRRect& rect, const CLayer* layer, const CTileElement* tile);
void GR_Layer_DrawOldTiles(const GRRect& rect, const CLayer* layer, const COldTilemapElement* tiles);
// An instance without a Draw handler draws its sprite.
void RoomDraw_DrawInstanceSprite(CInstance* instance);
// The cursor sprite at the mouse, in window pixels.
void RoomDraw_DrawCursor(int32_t backBufferWidth, int32_t backBufferHeight);
// A layer's begin or end script; nothing for -1.
void GR_Layer_RunScript(int32_t layerId, int32_t script, int32_t type, int32_t number);
// Selects a layer's shader; -1 does nothing.
void GR_Layer_SetShader(int32_t shader);
