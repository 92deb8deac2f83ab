// Rooms of the game, and the room that is running.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/ChainedHash.h"
#include "engine/Files/Code/Object/InstanceLists.h"
#include "engine/Files/Graphics/View/View.h"

class CInstance;
class CPhysicsWorld;

// One of a room's eight legacy background layers.
struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;  // background resource, -1 none
    float x = 0, y = 0;
    bool htiled = false, vtiled = false;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
};

// Pointers to records in a room's data: placed instances, legacy tiles or layers. An entry is
// null where the list's offset was 0.
struct RoomRecordList {
    int32_t count = 0;
    const uint8_t** items = nullptr;  // memory-manager block owned by the room
};

constexpr int32_t ROOM_BACKGROUND_COUNT = 8;

class CObjectResource;
struct CLayer;
struct CLayerElement;
struct CInstanceElement;

struct RoomLayerList {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
};

// The bucket count the layer maps are walked in; their look-ups grow with them.
constexpr int32_t ROOM_LAYER_MAP_CAPACITY = 128;

class CRoom {
public:
    CRoom() = default;
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;
    // Clear: deletes the instances and frees the caption, the record lists and the world.
    ~CRoom();

    // Makes this room a copy of source: its settings, views and backgrounds; with
    // buildFromRecords the placed instances of its records (ids kept, listed in createdIds, no
    // event run); then copies of source's own live instances. Null source: only the reset.
    void Assign(const CRoom* source, bool resetFirst, bool buildFromRecords);
    // Deletes every instance and forgets the created ids; the settings stay.
    void Reset();
    // The room's destruction short of delete: CleanUp events in the layer runtime, then every
    // instance and owned block freed.
    void Clear();

    // A new instance with the next id, in the active list, the id map and its object's lists.
    // Null when the object does not exist.
    CInstance* AddInstanceAt(float x, float y, int32_t objectIndex);
    CInstance* AddInstanceAtDepth(float x, float y, float depth, int32_t objectIndex);
    // Enters an instance made elsewhere into the active list and the id map.
    void AddExistingInstance(CInstance* instance);
    // Unlinks the instance from the room's lists and the id map and deletes it.
    void DeleteInstance(CInstance* instance);
    // Takes the instance out of whichever list of this room holds it; nothing is deleted.
    void UnlinkInstance(CInstance* instance);
    void DeleteActiveInstances();
    void DeleteDeactivatedInstances();
    // The sweep: deletes the active instances marked destroyed.
    void RemoveDestroyedInstances();
    // Moves instances whose deactivated flag changed to the matching list.
    void ApplyDeactivation();
    // CleanUp on every persistent active instance (game end).
    void CleanUpPersistentInstances();
    void ScrollBackgrounds();
    void SetName(const char* text);

    RoomInstanceList active = {nullptr, nullptr, 0};
    RoomInstanceList deactivated = {nullptr, nullptr, 0};
    // Ids of the instances built from records that still await their creation events.
    int32_t* createdIds = nullptr;  // memory-manager block
    int32_t createdCount = 0;
    char* name = nullptr;  // memory-manager text owned by the room
    bool runtimeCreated = false;
    int32_t speed = 30;  // steps per second
    bool persistent = false;
    char* caption = nullptr;  // memory-manager text owned by the room, null: none
    int32_t width = 0, height = 0;
    int32_t backgroundColour = 0;  // 0x00BBGGRR
    bool showBackgroundColour = false;
    bool viewsEnabled = false;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    RoomView views[ROOM_VIEW_COUNT];
    CPhysicsWorld* physicsWorld = nullptr;  // owned; null when the room has no physics

    // From the room's record in the data file (room resources only).
    const uint8_t* record = nullptr;    // the ROOM record, null for a room without one
    const uint8_t* dataBase = nullptr;  // the image the record's offsets resolve in
    int32_t creationCodeId = -1;        // -1: none
    bool clearWindowWithViews = false;
    bool clearDisplayBuffer = true;
    int32_t layoutGeneration = 0;
    bool physicsEnabled = false;
    int32_t gravityX = 0, gravityY = 0;
    float pixelsToMetres = 0.1f;
    // Instance records: 48 bytes each; their two code words hold code-table positions once
    // loaded with code present.
    RoomRecordList instanceRecords;
    RoomRecordList tileRecords;   // 48-byte tile records
    RoomRecordList layerRecords;  // read when layoutGeneration > 1

    // Layers (Layer.h): the list sorted by ascending depth, and maps by layer id, element id
    // and instance id. The maps' tables are freed by Room_FreeLayers.
    RoomLayerList layers;
    ChainedHash<CLayer> layerMap{ROOM_LAYER_MAP_CAPACITY};
    ChainedHash<CLayerElement> elementMap{ROOM_LAYER_MAP_CAPACITY};
    CLayerElement* lastElement = nullptr;  // the last element found by id
    ChainedHash<CInstanceElement> instanceElementMap{ROOM_LAYER_MAP_CAPACITY};
};

// The running room; null before the first room.
extern CRoom* CurrentRoom;
// The running room's active or deactivated instances; null before the first room.
RoomInstanceList* Room_CurrentInstances(bool deactivated);

// Instances marked destroyed since the last sweep.
extern int32_t g_DestroyedCount;

// Replaces the caption with a copy of text; null leaves the room without one.
void Room_SetCaption(CRoom* room, const char* text);

// The room transition kind; every room request sets it back to 0.
extern int32_t g_TransitionKind;

// Requests a switch to room index at the end of the step. A room that does not exist is a
// fatal report and the request becomes the end of the game.
void Room_Goto(int32_t index);
// The last room of the play order; -1 when the order is empty.
int32_t Room_Last();

// The room's name, "<undefined>" outside the room table or for an empty slot.
const char* Room_GetName(int32_t index);
