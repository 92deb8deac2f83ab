#include "engine/Files/Object/InstanceIterator.h"

#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr uint32_t kIteratorTarget = TARGET_SELF_OTHER | TARGET_ANY_STATE | TARGET_CHANGED | TARGET_ACTIVATION;

// The instances the target names under the rules, in a new block (null when none).
template <uint32_t Rules>
CInstance** Take(int32_t target, CInstance* self, CInstance* other, int32_t* count) {
    *count = Target_Walk<Rules>(target, self, other, [](CInstance*) { return true; });
    if (*count == 0) return nullptr;
    const size_t bytes = sizeof(CInstance*) * static_cast<size_t>(*count);
    auto* instances = static_cast<CInstance**>(MEM_ALLOC(bytes));
    if (!instances) Engine_OutOfMemoryHandler(bytes);
    int32_t taken = 0;
    Target_Walk<Rules>(target, self, other, [&](CInstance* instance) {
        instances[taken++] = instance;
        return true;
    });
    return instances;
}

}  // namespace

CInstanceIterator::CInstanceIterator(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated) {
    m_instances = includeDeactivated ? Take<kIteratorTarget | TARGET_DEACTIVATED>(target, self, other, &m_count)
                                     : Take<kIteratorTarget>(target, self, other, &m_count);
}

CInstanceIterator::~CInstanceIterator() { MemoryManager_Free(m_instances); }

CInstance* CInstanceIterator::Current() const { return m_position < m_count ? m_instances[m_position] : nullptr; }

void CInstanceIterator::Next() {
    if (m_position < m_count) ++m_position;
}
