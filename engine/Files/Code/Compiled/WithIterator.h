// With-loops of compiled code. A loop over a target runs
//     if (WithIterator_Begin(&it, &self, &other, target) > 0)
//         do { body } while (WithIterator_Next(&it, &self));
//     WithIterator_End(&it, &self, &other);
// and visits the collected instances from the last collected to the first.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
struct InstanceLink;

struct WithIterator {
    CInstance* savedSelf;
    CInstance* savedOther;
    CInstance** array;   // entry k holds the instance visited after entry k + 1; entry 0 is null
    CInstance** cursor;  // the entry of the instance being visited, one past it at the start
};

// Saves self and other and collects the target's instances: self becomes the first to visit
// and other the saved self (self and other swap for -2). Returns how many there are; 0 for
// none and -1 for the targets that never iterate (noone, global, local), leaving self and
// other as they were.
int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target);
// The next instance into self; false when every instance was visited.
bool WithIterator_Next(WithIterator* it, CInstance** self);
// Frees the collection and restores self and other.
void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other);
// Begin for an object index: its active instances, including those of its descendants and
// those still waiting in the change lists.
int32_t WithIterator_CollectObject(WithIterator* it, CInstance** self, CInstance** other, int32_t objectIndex);

// The ordered set in which instances are collected without duplicates, linked through each
// instance's with-set link.
struct WithSet {
    InstanceLink* first;
    InstanceLink* last;
    ptrdiff_t linkOffset;  // of the link inside CInstance
    int32_t count;
};
extern WithSet g_WithSet;

// Appends the instance, moving it to the end when it is already there.
void WithSet_Add(CInstance* instance);
// As WithSet_Add; true when the instance was already in the set.
bool WithSet_AddCheck(CInstance* instance);
