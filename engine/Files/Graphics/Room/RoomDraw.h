// Drawing one frame of the room: the views and their cameras, the draw-type events in their
// fixed order, the room's content by layers or in the legacy depth order, and the GUI layer
// with its transform. Main thread only.
#pragma once

#include <cstdint>

class CCamera;
class CInstance;
class CRoom;

// Draw-type events: event type 8 with these numbers.
enum : int32_t {
    EVENT_DRAW = 8,
    EVENT_DRAW_NORMAL = 0,
    EVENT_DRAW_GUI = 64,
    EVENT_DRAW_BEGIN = 72,
    EVENT_DRAW_END = 73,
    EVENT_DRAW_GUI_BEGIN = 74,
    EVENT_DRAW_GUI_END = 75,
    EVENT_DRAW_PRE = 76,
    EVENT_DRAW_POST = 77,
};

struct GRRect {
    int32_t left, top, right, bottom;
};

// Frames drawn so far; the camera cache stamps its entries with it.
extern int32_t g_RoomDrawFrame;

// The frame's drawing of the room, and the window sized to the running room.
void DrawRoom(CRoom* room);
void GR_Window_SizeToRoom();
// One frame of the given room (DrawRoom's body).
void GR_Room_DrawFrame(CRoom* room);
// The room inside the current view: clear, Draw Begin, content, Draw End.
void DrawTheRoom(CRoom* room, const GRRect& rect);

// Views follow their targets (or cameras update), the window-to-view mapping and port scales.
void GR_Views_Update(CRoom* room);
void GR_Camera_ApplyArea(float x, float y, float w, float h, float angle, CCamera* camera);
CCamera* GR_Camera_ApplyDefaultArea(float x, float y, float w, float h, float angle);
CCamera* GR_CameraCache_Find(float x, float y, float w, float h, float angle);
void GR_CameraCache_Store(const CCamera* camera);
// Empties the cache (tests and game restarts).
void GR_CameraCache_Reset();
void GR_Camera_CreateDefault();

void GR_GUI_ComputeMatrices(float* view, float* inverse, float* xscale, float* yscale, float* xoffset,
                            float* yoffset);
void GR_GUI_ApplyTransform();
void GR_GUI_Begin();

// Draw-type events for every drawable instance with a handler, in drawing order.
void GR_Room_PerformDrawEvent(CRoom* room, const GRRect& rect, int32_t type, int32_t number);
// The same for Pre-Draw; with clear, the target is cleared to the window colour right before
// the first handler that runs. Returns whether it cleared.
bool GR_Room_PerformPreDraw(CRoom* room, const GRRect& rect, int32_t type, int32_t number, bool clear);
// An instance's Draw event, or its sprite when it has none. True for a deactivated instance.
bool GR_Layer_DrawInstance(CInstance* instance);
// The legacy content of a room without layers: instances only, each in list order.
void GR_Room_DrawLegacyInstances(CRoom* room, const GRRect& rect);
// The layers of a room that has them.
void GR_Room_DrawLayers(CRoom* room, const GRRect& rect);

// Sizes the window to the room's views (or the room).
void GR_Room_SizeWindow(CRoom* room);

// Whether the instance's draw events may run: visible, not destroyed, not deactivated.
bool GR_Instance_Drawable(const CInstance* instance);
