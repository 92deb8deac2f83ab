// Making, changing and destroying instances, and the requests for another room or the end of
// the game. Built-ins and the action functions call these cores.
#pragma once

#include <cstdint>

class CInstance;

// A new instance of the object in the current room with Pre-Create and Create run; null (and a
// report) when the object does not exist or no room runs.
CInstance* Instance_Create(int32_t objectIndex, float x, float y);
CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, float depth);
// Layer variants: layers are looked up in the current room.
CInstance* Instance_CreateLayerById(int32_t objectIndex, float x, float y, int32_t layerId);
CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName);
// instance_change: with events, Destroy and CleanUp of the old object and Pre-Create and Create
// of the new one around the change.
void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents);
void Instance_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);
// Runs Destroy and CleanUp once and marks the instance destroyed; the sweep deletes it.
void Instance_Destroy(CInstance* instance);
void Instance_PositionDestroy(float x, float y);
void Instance_SetSpriteChecked(CInstance* instance, int32_t sprite);

void Room_GotoNext();
void Room_GotoPrevious();
void Room_Restart();
// Runs the game-end scripts (once per run) and requests the end of the game.
void Game_End();
void Game_RequestRestart();

// a mod x into [0, x) for x > 0; a itself otherwise.
float Math_FloatMod(float a, float x);
