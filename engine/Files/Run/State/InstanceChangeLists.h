// The instance change lists: instances added to the room, instances whose object changed and
// instances whose depth changed during an event phase. The step folds them into the room
// after each phase; until then with-loops and target access find instances through them.
#pragma once

#include <cstdint>

class CInstance;

struct InstanceChangeList {
    CInstance** items;
    int32_t count;
    int32_t capacity;
};

extern InstanceChangeList AddedInstances;
extern InstanceChangeList ObjectChangedInstances;
extern InstanceChangeList DepthChangedInstances;
// Instances whose deactivated flag changed; the room moves them between its lists.
extern InstanceChangeList ActivationChangedInstances;

void ChangeList_Add(InstanceChangeList* list, CInstance* instance);
// Adds the instance unless the list already holds it.
void ChangeList_AddOnce(InstanceChangeList* list, CInstance* instance);
// Removes the instance, keeping the order of the others.
void ChangeList_Remove(InstanceChangeList* list, CInstance* instance);
void ChangeList_Clear(InstanceChangeList* list);
