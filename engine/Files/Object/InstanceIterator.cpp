#include "engine/Files/Object/InstanceIterator.h"

#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"

namespace {

constexpr int32_t kFirstInstanceId = 100000;

// The first entry at or after position whose object index is exactly target.
CInstance* Scan(const InstanceChangeList& list, int32_t* position, int32_t target) {
    for (; *position < list.count; ++*position) {
        CInstance* instance = list.items[*position];
        if (instance->object_index == target) return instance;
    }
    return nullptr;
}

bool MatchesTarget(const CInstance* instance, int32_t target) {
    if (instance->object_index == target) return true;
    return instance->objectResource && instance->objectResource->IsDescendantOf(target);
}

}  // namespace

CInstanceIterator::CInstanceIterator(int32_t startTarget, CInstance* self, CInstance* other, bool deactivated)
    : target(startTarget), includeDeactivated(deactivated) {
    if (startTarget == -1) {
        single = self;
        mode = ITERATE_SINGLE;
    } else if (startTarget == -2) {
        single = other;
        mode = ITERATE_SINGLE;
    } else if (startTarget == -3) {
        allNext = CurrentRoom ? CurrentRoom->active.first : nullptr;
        mode = ITERATE_ALL;
    } else if (startTarget >= kFirstInstanceId) {
        single = Instance_FindById(startTarget);
        mode = ITERATE_SINGLE;
    } else {
        object = Object_GetByIndex(startTarget);
        node = object ? object->instancesRecursive.head : nullptr;
        mode = ITERATE_OBJECT;
        if (!node || !node->instance) {
            mode = ITERATE_CHANGED;
            scanPosition = 0;
        }
    }
}

CInstance* CInstanceIterator::Current() {
    switch (mode) {
    case ITERATE_ALL: return allNext;
    case ITERATE_SINGLE: return single;
    case ITERATE_OBJECT: return node ? node->instance : nullptr;
    default: break;
    }
    CInstance* found = nullptr;
    if (mode == ITERATE_CHANGED) {
        found = Scan(ObjectChangedInstances, &scanPosition, target);
        if (!found) {
            scanPosition = 0;
            mode = ITERATE_ACTIVATION;
        }
    }
    if (!found && mode == ITERATE_ACTIVATION) {
        found = Scan(ActivationChangedInstances, &scanPosition, target);
        if (found) return found;
        scanPosition = 0;
        mode = ITERATE_DEACTIVATED;
        deactivatedStarted = false;
    }
    if (found || !includeDeactivated || mode != ITERATE_DEACTIVATED) return found;

    if (!deactivatedStarted) {
        deactivatedNext = CurrentRoom ? CurrentRoom->deactivated.first : nullptr;
        deactivatedStarted = true;
    }
    while (deactivatedNext && !MatchesTarget(deactivatedNext, target)) deactivatedNext = deactivatedNext->roomNext;
    return deactivatedNext;
}

void CInstanceIterator::Next() {
    switch (mode) {
    case ITERATE_ALL:
        if (allNext) allNext = allNext->roomNext;
        break;
    case ITERATE_SINGLE:
        single = nullptr;
        break;
    case ITERATE_OBJECT:
        node = node ? node->next : nullptr;
        if (!node || !node->instance) {
            mode = ITERATE_CHANGED;
            scanPosition = 0;
        }
        break;
    case ITERATE_CHANGED:
        if (scanPosition < ObjectChangedInstances.count) {
            ++scanPosition;
        } else {
            mode = ITERATE_ACTIVATION;
            scanPosition = 0;
        }
        break;
    case ITERATE_ACTIVATION:
        if (scanPosition < ActivationChangedInstances.count) {
            ++scanPosition;
        } else {
            mode = ITERATE_DEACTIVATED;
            scanPosition = 0;
            deactivatedStarted = false;
        }
        break;
    case ITERATE_DEACTIVATED:
        if (deactivatedNext) deactivatedNext = deactivatedNext->roomNext;
        break;
    default:
        break;
    }
}
