#include "engine/Files/Object/InstanceIterator.h"

#include "engine/Files/Code/Object/TargetWalk.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr uint32_t kIteratorTarget = TARGET_SELF_OTHER | TARGET_ANY_STATE | TARGET_CHANGED | TARGET_ACTIVATION;

}  // namespace

CInstanceIterator::CInstanceIterator(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated) {
    const uint32_t rules = kIteratorTarget | (includeDeactivated ? TARGET_DEACTIVATED : 0u);
    const int32_t count = Target_Walk(target, rules, self, other, [](CInstance*) { return true; });
    if (count == 0) return;
    const size_t bytes = sizeof(CInstance*) * static_cast<size_t>(count);
    m_instances = static_cast<CInstance**>(MEM_ALLOC(bytes));
    if (!m_instances) Engine_OutOfMemoryHandler(bytes);
    Target_Walk(target, rules, self, other, [this](CInstance* instance) {
        m_instances[m_count++] = instance;
        return true;
    });
}

CInstanceIterator::~CInstanceIterator() { MemoryManager_Free(m_instances); }

CInstance* CInstanceIterator::Current() const { return m_position < m_count ? m_instances[m_position] : nullptr; }

void CInstanceIterator::Next() {
    if (m_position < m_count) ++m_position;
}
