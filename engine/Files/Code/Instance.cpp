#include "engine/Files/Code/Instance.h"

#include "engine/Files/Code/Collector.h"
#include "engine/Files/Code/ObjectTable.h"

uint64_t EventPassCounter = 0;
ChainedHash<CInstance> g_InstanceIdMap{INSTANCE_ID_MAP_BUCKETS};

CInstance::CInstance(float xPos, float yPos, int32_t instanceId, int32_t objectIndex, bool linkToObject)
    : ZQObjectBase(static_cast<uint32_t>(g_InstanceSlotCount > 0 ? g_InstanceSlotCount : 0),
                   OBJECT_DEFAULT_KIND_UNSET),
      passStamp(EventPassCounter) {
    for (int32_t& a : alarm) a = -1;
    for (InstanceLink& link : links) link = InstanceLink{&link, &link, nullptr};
    AssignObject(objectIndex, linkToObject);
    id = instanceId;
    x = xstart = xprevious = xPos;
    y = ystart = yprevious = yPos;
    tableIndex = ObjectTable_Add(this);
    if (gcEnabled) {
        generation = 0;
        createStamp = gcCounter;
        Collector_NoteRegistered(this);
        // The accessor-pair members of the instance-scope built-in variables are defined
        // here once the built-in variable table exists.
    }
    objectKind = OBJECT_KIND_INSTANCE;
}

CInstance::~CInstance() { ObjectTable_RemoveObject(this); }

void CInstance::AssignObject(int32_t objectIndex, bool) {
    object_index = objectIndex == -1 ? 0 : objectIndex;
    objectResource = nullptr;
}

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    return g_InstanceIdMap.Find(id);
}
