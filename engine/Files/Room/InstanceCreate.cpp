#include "engine/Files/Room/InstanceCreate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Debug/Debug.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Layer.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Room/RoomRuntime.h"
#include "engine/Files/Room/RoomTable.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

enum : int32_t { EVENT_CREATE = 0, EVENT_DESTROY = 1, EVENT_PRE_CREATE = 14 };

void ReportWithNumber(const char* message, int32_t n, bool fatal) {
    char text[160];
    std::snprintf(text, sizeof text, "%s%d", message, n);
    Error_Report(text, fatal);
}

bool ObjectExistsOrReport(int32_t objectIndex, const char* message) {
    if (Object_Exists(objectIndex)) return true;
    ReportWithNumber(message, objectIndex, false);
    return false;
}

CInstance* RunCreation(CInstance* instance) {
    if (!instance) return nullptr;
    PerformEvent_Instance(instance, instance, EVENT_PRE_CREATE, 0);
    PerformEvent_Instance(instance, instance, EVENT_CREATE, 0);
    instance->instanceFlags |= INSTANCE_FLAG_CREATED;
    return instance;
}

constexpr const char* kNoObject = "Creating instance for non-existing object: ";

bool g_gameEndScriptsRunning = false;

}  // namespace

CInstance* Instance_Create(int32_t objectIndex, float x, float y) {
    if (!ObjectExistsOrReport(objectIndex, kNoObject) || !CurrentRoom) return nullptr;
    return RunCreation(CurrentRoom->AddInstanceAt(x, y, objectIndex));
}

CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, float depth) {
    if (!ObjectExistsOrReport(objectIndex, kNoObject) || !CurrentRoom) return nullptr;
    return RunCreation(CurrentRoom->AddInstanceAtDepth(x, y, depth, objectIndex));
}

CInstance* Instance_CreateLayerById(int32_t objectIndex, float x, float y, int32_t layerId) {
    if (!ObjectExistsOrReport(objectIndex, kNoObject)) return nullptr;
    if (CLayer* layer = Layer_FindById(CurrentRoom, layerId)) {
        return RunCreation(Room_AddInstanceOnLayer(CurrentRoom, x, y, layer, objectIndex));
    }
    g_DebugConsole->Output("Specified layer does not exist\n");
    return nullptr;
}

CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName) {
    if (!ObjectExistsOrReport(objectIndex, kNoObject)) return nullptr;
    if (CLayer* layer = Layer_FindByName(CurrentRoom, layerName)) {
        return RunCreation(Room_AddInstanceOnLayer(CurrentRoom, x, y, layer, objectIndex));
    }
    char text[512];
    std::snprintf(text, sizeof text, "instance_create_layer :: specified layer \"%s\" does not exist",
                  layerName ? layerName : "");
    Error_Report(text, true);
    return nullptr;
}

void Instance_ChangeObject(CInstance* instance, int32_t objectIndex, bool performEvents) {
    if (!ObjectExistsOrReport(objectIndex, "Asking to change into non-existing object: ")) return;
    if (!instance || instance->object_index == objectIndex) return;
    if (performEvents && !(instance->instanceFlags & INSTANCE_FLAG_DESTROYING)) {
        PerformEvent_Instance(instance, instance, EVENT_DESTROY, 0);
        PerformEvent_Instance(instance, instance, EVENT_CLEAN_UP, 0);
    }
    instance->SetObjectIndex(objectIndex);
    if (performEvents) {
        PerformEvent_Instance(instance, instance, EVENT_PRE_CREATE, 0);
        PerformEvent_Instance(instance, instance, EVENT_CREATE, 0);
    }
}

void Instance_PositionChange(float x, float y, int32_t objectIndex, bool performEvents) {
    if (!ObjectExistsOrReport(objectIndex, "Asking to change into non-existing object: ") || !CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->active.first; instance;) {
        CInstance* next = instance->roomNext;
        if (instance->CollisionPoint(x, y, true)) Instance_ChangeObject(instance, objectIndex, performEvents);
        instance = next;
    }
}

void Instance_Destroy(CInstance* instance) {
    if (!instance || (instance->instanceFlags & INSTANCE_FLAG_DESTROYING)) return;
    instance->instanceFlags |= INSTANCE_FLAG_DESTROYING;
    PerformEvent_Instance(instance, instance, EVENT_DESTROY, 0);
    PerformEvent_Instance(instance, instance, EVENT_CLEAN_UP, 0);
    instance->instanceFlags |= INSTANCE_FLAG_DESTROYED;
    ++g_DestroyedCount;
    if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED)
        g_DeactivatedInstancesChanged = true;
    else
        g_ActiveInstancesChanged = true;
}

void Instance_PositionDestroy(float x, float y) {
    if (!CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->active.first; instance;) {
        CInstance* next = instance->roomNext;
        if (instance->CollisionPoint(x, y, true)) Instance_Destroy(instance);
        instance = next;
    }
}

void Instance_SetSpriteChecked(CInstance* instance, int32_t sprite) {
    SpriteCollisionInfo info;
    if (Sprite_GetCollisionInfo(sprite, &info)) {
        if (instance) instance->SetSpriteIndex(sprite);
    } else {
        ReportWithNumber("Setting instance to non-existing sprite: ", sprite, false);
    }
}

void Room_GotoNext() {
    if (g_CurrentRoomIndex == Room_Last()) {
        Error_Report("Moving to next room after the last room.", true);
        g_NewRoomRequest = ROOM_REQUEST_LAUNCH_GAME;
        return;
    }
    Room_Goto(Room_Next(g_CurrentRoomIndex));
}

void Room_GotoPrevious() {
    if (g_CurrentRoomIndex == GameHeader_RoomOrder(0)) {
        Error_Report("Moving to previous room before the first room.", true);
        g_NewRoomRequest = ROOM_REQUEST_LAUNCH_GAME;
        return;
    }
    Room_Goto(Room_Previous(g_CurrentRoomIndex));
}

void Room_Restart() { Room_Goto(g_CurrentRoomIndex); }

void Game_RequestRestart() {
    g_NewRoomRequest = ROOM_REQUEST_RESTART;
    if (g_LayerRuntime && !g_GameHeader.debuggerDisabled) Debug_AddMessage(DEBUG_MESSAGE_GAME, "Game restarted");
}

void Game_End() {
    if (!g_gameEndScriptsRunning) {
        g_gameEndScriptsRunning = true;
        const uint32_t count = g_LoadedFile.gameEndScriptCount;
        const uint8_t* words = g_LoadedFile.gameEndScripts;
        for (uint32_t i = 0; words && i < count; ++i) {
            int32_t codeIndex;
            std::memcpy(&codeIndex, words + 4 * i, 4);
            // Self is always an instance here: a temporary one stands in for the global scope.
            CCode code(codeIndex, 0);
            CInstance scratch(0.0f, 0.0f, 0, -1, false);
            ScriptValue result{};
            Code_Run(&scratch, &scratch, &code, &result, 0);
            ScriptValue_Free(&result);
        }
        // The list is done for this run; loading the file again brings it back.
        g_LoadedFile.gameEndScripts = nullptr;
        g_LoadedFile.gameEndScriptCount = 0;
        g_gameEndScriptsRunning = false;
    }
    g_NewRoomRequest = ROOM_REQUEST_END_GAME;
}

float Math_FloatMod(float a, float x) {
    if (x <= 0.0f) return a;
    const float r = a / x;
    return (r - std::floor(r)) * x;
}
