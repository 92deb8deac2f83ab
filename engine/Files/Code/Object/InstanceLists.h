// The intrusive lists an instance is linked into: a room's active and deactivated lists
// (through the instance's roomNext / roomPrev) and its object's instance lists (nodes chained
// from the instance's objectNodes). The world keeps the lists; walking them is here, below it.
#pragma once

#include <cstdint>

class CInstance;

// A room's instances: the active list in depth order (front: smallest depth), the deactivated
// list in the order of deactivation.
struct RoomInstanceList {
    CInstance* first;
    CInstance* last;
    int32_t count;
};

// Links the instance in behind the instances of equal or smaller depth and remembers the
// depth it was sorted under.
void InstanceList_InsertByDepth(RoomInstanceList* list, CInstance* instance);
// The list InsertByDepth would make inserting each of instances[0..count) in turn, in
// O(n log n) where those calls would walk back over every deeper instance.
void InstanceList_InsertManyByDepth(RoomInstanceList* list, CInstance* const* instances, int32_t count);
// Unlinks the instance and clears its links; false when the list does not hold it.
bool InstanceList_Remove(RoomInstanceList* list, CInstance* instance);
// Links the instance in at the end.
void InstanceList_Append(RoomInstanceList* list, CInstance* instance);
// Whether the instance is linked into list.
bool InstanceList_Contains(const RoomInstanceList* list, const CInstance* instance);

struct ObjectInstanceList;

struct ObjectInstanceNode {
    ObjectInstanceNode* next;
    ObjectInstanceNode* prev;
    CInstance* instance;
    ObjectInstanceList* list;          // the list holding the node
    ObjectInstanceNode* sameInstance;  // the instance's next node in another list
};

// An object's instances in the order they were added.
struct ObjectInstanceList {
    ObjectInstanceNode* head;
    ObjectInstanceNode* tail;
    int32_t count;
};
