// Walks every instance a target names: self, other, all, an instance id or an object (with
// its descendants), including instances whose object changed or that were (de)activated during
// the current phase, and optionally the deactivated ones.
#pragma once

#include <cstdint>

class CInstance;
class CObjectResource;
struct ObjectInstanceNode;

class CInstanceIterator {
public:
    CInstanceIterator(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated);

    // The instance at the position; null when the walk is over.
    CInstance* Current();
    void Next();

    ObjectInstanceNode* node = nullptr;
    CInstance* allNext = nullptr;
    CInstance* deactivatedNext = nullptr;
    CObjectResource* object = nullptr;
    CInstance* single = nullptr;
    int32_t target;
    int32_t mode = 4;
    int32_t scanPosition = 0;
    bool includeDeactivated;

private:
    bool deactivatedStarted = false;
};

enum : int32_t {
    ITERATE_ALL = -2,
    ITERATE_SINGLE = -1,
    ITERATE_OBJECT = 0,
    ITERATE_CHANGED = 1,
    ITERATE_ACTIVATION = 2,
    ITERATE_DEACTIVATED = 3,
};
