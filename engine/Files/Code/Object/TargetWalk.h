// The one walk over the instances a script target names: self (-1), other (-2), all (-3), an
// instance id (from 100000) or an object index (0 .. 99999). Each caller keeps its own rules
// (TargetRule): which instances count, which change lists join an object's instances, and
// whether its descendants answer too. The world's lists are reached through Code's hooks; the
// walk itself is inlined into each caller (variable access, with-loops, the instance
// iterator, cameras), so none of them pays a call per instance.
#pragma once

#include <cstdint>

#include "engine/Files/Code/CodeHooks.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/InstanceLists.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"

enum TargetRule : uint32_t {
    // Which instances count: by default the active ones, neither destroyed nor deactivated.
    TARGET_ID_LIVE = 1u << 0,    // an instance id also names a deactivated instance
    TARGET_ANY_STATE = 1u << 1,  // every instance the lists hold, destroyed or deactivated
    // An object names its instances and its descendants' ...
    TARGET_OBJECT_ONLY = 1u << 2,   // ... or only its own
    TARGET_KNOWN_OBJECT = 1u << 3,  // an index that names no object names nothing at all
    // ... then those an event phase left in a change list, of exactly the object ...
    TARGET_CHANGED = 1u << 4,     // whose object changed
    TARGET_ADDED = 1u << 5,       // added to the room
    TARGET_ACTIVATION = 1u << 6,  // whose (de)activation waits
    TARGET_PENDING_DESCENDANTS = 1u << 7,  // ... or of a descendant too
    // ... then the room's deactivated instances of the object and its descendants.
    TARGET_DEACTIVATED = 1u << 8,
    // Self and other name the given instances; without this they name nothing.
    TARGET_SELF_OTHER = 1u << 9,
};

namespace target_walk {

template <uint32_t Rules>
bool Counts(const CInstance* instance) {
    if constexpr ((Rules & TARGET_ANY_STATE) != 0) {
        return true;
    } else {
        return (instance->instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) == 0;
    }
}

template <uint32_t Rules>
bool CountsById(const CInstance* instance) {
    if constexpr ((Rules & TARGET_ID_LIVE) != 0) {
        return (instance->instanceFlags & INSTANCE_FLAG_DESTROYED) == 0;
    } else {
        return Counts<Rules>(instance);
    }
}

inline bool IsOf(const CInstance* instance, int32_t objectIndex, bool descendants) {
    return instance->object_index == objectIndex || (descendants && g_CodeHooks.isDescendant(instance, objectIndex));
}

}  // namespace target_walk

// Offers every instance the target names under the rules to visit, in order: for an object
// its list, then the change lists (changed, added, activation) and the deactivated list.
// visit(CInstance*) returns false to stop the walk. Returns how many instances were offered.
// A change list is read to its current end, so instances visit adds to it are offered too.
// The rules are a template argument, so each caller's walk is compiled for its own rules.
template <uint32_t Rules, class Visit>
int32_t Target_Walk(int32_t target, CInstance* self, CInstance* other, Visit&& visit) {
    using namespace target_walk;
    int32_t offered = 0;
    auto offer = [&](CInstance* instance) {
        ++offered;
        return visit(instance);
    };
    if (target >= 0 && target < TARGET_INSTANCE_ID_BASE) {
        const ObjectInstanceList* list = g_CodeHooks.objectInstances(target, (Rules & TARGET_OBJECT_ONLY) == 0);
        if (!list && (Rules & TARGET_KNOWN_OBJECT)) return offered;
        for (const ObjectInstanceNode* node = list ? list->head : nullptr; node;) {
            const ObjectInstanceNode* next = node->next;
            if (node->instance && Counts<Rules>(node->instance) && !offer(node->instance)) return offered;
            node = next;
        }
        constexpr bool descendants = (Rules & TARGET_PENDING_DESCENDANTS) != 0;
        const InstanceChangeList* pending[] = {
            (Rules & TARGET_CHANGED) ? &ObjectChangedInstances : nullptr,
            (Rules & TARGET_ADDED) ? &AddedInstances : nullptr,
            (Rules & TARGET_ACTIVATION) ? &ActivationChangedInstances : nullptr,
        };
        for (const InstanceChangeList* changes : pending) {
            for (int32_t i = 0; changes && i < changes->count; ++i) {
                CInstance* instance = changes->items[i];
                if (Counts<Rules>(instance) && IsOf(instance, target, descendants) && !offer(instance)) return offered;
            }
        }
        if constexpr ((Rules & TARGET_DEACTIVATED) != 0) {
            const RoomInstanceList* room = g_CodeHooks.roomInstances(true);
            for (CInstance* i = room ? room->first : nullptr; i;) {
                CInstance* next = i->roomNext;
                if (Counts<Rules>(i) && IsOf(i, target, true) && !offer(i)) return offered;
                i = next;
            }
        }
        return offered;
    }
    if (target >= TARGET_INSTANCE_ID_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance && CountsById<Rules>(instance)) offer(instance);
        return offered;
    }
    if (target == TARGET_ALL) {
        const RoomInstanceList* room = g_CodeHooks.roomInstances(false);
        for (CInstance* i = room ? room->first : nullptr; i;) {
            CInstance* next = i->roomNext;
            if (Counts<Rules>(i) && !offer(i)) break;
            i = next;
        }
        return offered;
    }
    if constexpr ((Rules & TARGET_SELF_OTHER) != 0) {
        CInstance* single = target == TARGET_SELF ? self : target == TARGET_OTHER ? other : nullptr;
        if (single) offer(single);
    }
    return offered;
}

// The first instance the target names under the rules; null when none.
template <uint32_t Rules>
CInstance* Target_First(int32_t target, CInstance* self = nullptr, CInstance* other = nullptr) {
    CInstance* found = nullptr;
    Target_Walk<Rules>(target, self, other, [&found](CInstance* instance) {
        found = instance;
        return false;
    });
    return found;
}
