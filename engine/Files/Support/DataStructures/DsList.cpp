#include "engine/Files/Support/DataStructures/DsList.h"

#include <cstring>

#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Support/DataStructures/DsSort.h"
#include "engine/Files/Support/DataStructures/DsTables.h"
#include "engine/Platform/MemoryManager.h"

CDS_List::~CDS_List() {
    Clear();
    MemoryManager_Free(m_items);
}

void CDS_List::Reserve(int64_t slots) {
    if (slots > m_capacity) DsSlots_Grow(&m_items, &m_capacity, slots);
}

void CDS_List::Add(const ScriptValue* value) {
    if (m_count >= m_capacity) {
        // By 16 slots up to 128, then by an eighth: appends stay amortised constant.
        const int32_t step = m_capacity / 8 > 16 ? m_capacity / 8 : 16;
        Reserve(static_cast<int64_t>(m_count) + step);
    }
    ScriptValue_Copy(&m_items[m_count++], value);
}

void CDS_List::Insert(int32_t position, const ScriptValue* value) {
    if (position < 0 || position > m_count) return;
    if (m_count >= m_capacity) Reserve(static_cast<int64_t>(m_count) + 16);
    std::memmove(&m_items[position + 1], &m_items[position], sizeof(ScriptValue) * static_cast<size_t>(m_count - position));
    ScriptValue_Copy(&m_items[position], value);
    ++m_count;
}

void CDS_List::Replace(int32_t position, const ScriptValue* value) {
    if (ScriptValue* slot = GetItem(position)) DsValue_Store(slot, value);
}

void CDS_List::Set(int32_t position, const ScriptValue* value, ScriptValue* previous) {
    if (position < 0) {
        Error_Raise("DS_LIST index is negative (%d)\n", position);
        return;
    }
    if (position >= m_count) {
        if (static_cast<int64_t>(position) + 1 >= m_capacity) Reserve(static_cast<int64_t>(position) + 1 + 16);
        m_count = position + 1;
    }
    if (previous) DsValue_Store(previous, &m_items[position]);
    DsValue_Store(&m_items[position], value);
}

void CDS_List::Delete(int32_t position) {
    if (position < 0 || position >= m_count) return;
    ScriptValue_Free(&m_items[position]);
    std::memmove(&m_items[position], &m_items[position + 1], sizeof(ScriptValue) * static_cast<size_t>(m_count - position - 1));
    --m_count;
    std::memset(&m_items[m_count], 0, sizeof(ScriptValue));
}

int32_t CDS_List::FindIndex(const ScriptValue* value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (DsValue_Equal(&m_items[i], value)) return i;
    }
    return -1;
}

void CDS_List::Clear() {
    DsMutexGuard guard;
    m_clearing = true;
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue* item = &m_items[i];
        DsTables_DestroyMarked(item);
        item->kind &= 0xFFFFu;
        ScriptValue_Free(item);
    }
    if (m_count) std::memset(m_items, 0, sizeof(ScriptValue) * static_cast<size_t>(m_count));
    m_count = 0;
    m_clearing = false;
}

void CDS_List::Copy(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    DsSlots_Release(m_items, m_count);
    Reserve(source->m_capacity);
    for (int32_t i = 0; i < source->m_count; ++i) ScriptValue_Copy(&m_items[i], &source->m_items[i]);
    if (m_capacity > source->m_count)
        std::memset(&m_items[source->m_count], 0, sizeof(ScriptValue) * static_cast<size_t>(m_capacity - source->m_count));
    m_count = source->m_count;
}

void CDS_List::Sort(bool ascending) { DsSort_Values(m_items, m_count, ascending); }

void CDS_List::Shuffle(DsRandomBelow randomBelow) {
    if (m_count <= 0) return;
    const int64_t swaps = 8 * static_cast<int64_t>(m_count);
    for (int64_t i = 1; i <= swaps; ++i) {
        const int32_t a = randomBelow(m_count);
        const int32_t b = randomBelow(m_count);
        const ScriptValue t = m_items[a];
        m_items[a] = m_items[b];
        m_items[b] = t;
    }
}

void CDS_List::CollectObjects(GCRootList* roots) const {
    for (int32_t i = 0; i < m_count; ++i) GC_CollectValueObject(&m_items[i], roots);
}
