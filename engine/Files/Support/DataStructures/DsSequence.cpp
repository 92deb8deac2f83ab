#include "engine/Files/Support/DataStructures/DsSequence.h"

#include <cstring>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void CollectAll(const ScriptValue* items, int64_t count, GCRootList* roots) {
    for (int64_t i = 0; i < count; ++i) GC_CollectValueObject(&items[i], roots);
}

// Releases capacity slots, then frees the block.
void FreeSlots(ScriptValue** items, int32_t* capacity) {
    DsSlots_Release(*items, *capacity);
    MemoryManager_Free(*items);
    *items = nullptr;
    *capacity = 0;
}

// The destination takes copies of the source's first count slots; its other slots are cleared.
void CopySlots(ScriptValue** items, int32_t* capacity, const ScriptValue* source, int32_t sourceCapacity, int32_t count) {
    DsSlots_Release(*items, *capacity);
    DsSlots_Grow(items, capacity, sourceCapacity);
    for (int32_t i = 0; i < count; ++i) ScriptValue_Copy(&(*items)[i], &source[i]);
    if (*capacity > count) std::memset(&(*items)[count], 0, sizeof(ScriptValue) * static_cast<size_t>(*capacity - count));
}

}  // namespace

// ---- Stack ----------------------------------------------------------------------------------

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const ScriptValue* value) {
    if (m_count >= m_capacity) DsSlots_Grow(&m_items, &m_capacity, static_cast<int64_t>(m_count) + 16);
    DsValue_Store(&m_items[m_count++], value);
}

ScriptValue* CDS_Stack::Pop() { return m_count > 0 ? &m_items[--m_count] : nullptr; }

void CDS_Stack::Clear() {
    FreeSlots(&m_items, &m_capacity);
    m_count = 0;
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    CopySlots(&m_items, &m_capacity, source->m_items, source->m_capacity, source->m_count);
    m_count = source->m_count;
}

void CDS_Stack::CollectObjects(GCRootList* roots) const { CollectAll(m_items, m_count, roots); }

// ---- Queue ----------------------------------------------------------------------------------

CDS_Queue::~CDS_Queue() {
    Clear();
    MemoryManager_Free(m_items);
}

void CDS_Queue::Enqueue(const ScriptValue* value) {
    if (m_end >= m_capacity) DsSlots_Grow(&m_items, &m_capacity, static_cast<int64_t>(m_end) + 16);
    DsValue_Store(&m_items[m_end++], value);
}

ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_end) return nullptr;
    ScriptValue* result = &m_items[m_head++];
    if (m_head > 16 && m_head > m_end / 2) {
        for (int32_t i = 0; i < m_end - m_head; ++i) DsValue_Store(&m_items[i], &m_items[m_head + i]);
        m_end -= m_head;
        m_head = 0;
    }
    return result;
}

void CDS_Queue::Clear() {
    DsSlots_Release(m_items, m_capacity);
    if (m_items) std::memset(m_items, 0, sizeof(ScriptValue) * static_cast<size_t>(m_capacity));
    // The block stays, and with it its slots: the next enqueue reuses them.
    m_head = m_end = 0;
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    CopySlots(&m_items, &m_capacity, source->m_items, source->m_capacity, source->m_capacity);
    m_end = source->m_end;
    m_head = source->m_head;
}

void CDS_Queue::CollectObjects(GCRootList* roots) const { CollectAll(m_items, m_capacity, roots); }

// ---- Priority queue -------------------------------------------------------------------------

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Reserve(int64_t pairs) {
    DsSlots_Grow(&m_values, &m_valueCapacity, pairs);
    DsSlots_Grow(&m_priorities, &m_priorityCapacity, pairs);
}

void CDS_Priority::Add(const ScriptValue* value, const ScriptValue* priority) {
    if (m_count >= m_valueCapacity) Reserve(static_cast<int64_t>(m_count) + 16);
    ScriptValue_Copy(&m_values[m_count], value);
    ScriptValue_Copy(&m_priorities[m_count], priority);
    ++m_count;
}

int32_t CDS_Priority::FindValue(const ScriptValue* value) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (DsValue_Equal(&m_values[i], value)) return i;
    }
    return -1;
}

void CDS_Priority::ChangePriority(const ScriptValue* value, const ScriptValue* priority) {
    const int32_t i = FindValue(value);
    if (i >= 0) DsValue_Store(&m_priorities[i], priority);
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue* value) const {
    const int32_t i = FindValue(value);
    return i >= 0 ? &m_priorities[i] : nullptr;
}

int32_t CDS_Priority::Best(int sign) const {
    if (m_count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        if (DsValue_Compare(&m_priorities[i], &m_priorities[best]) * sign > 0) best = i;
    }
    return best;
}

ScriptValue* CDS_Priority::FindMax() const {
    const int32_t i = Best(1);
    return i >= 0 ? &m_values[i] : nullptr;
}

ScriptValue* CDS_Priority::FindMin() const {
    const int32_t i = Best(-1);
    return i >= 0 ? &m_values[i] : nullptr;
}

// The last pair moves into the hole as raw bytes; the vacated slots are cleared.
void CDS_Priority::RemoveAt(int32_t i) {
    ScriptValue_Free(&m_values[i]);
    ScriptValue_Free(&m_priorities[i]);
    --m_count;
    m_values[i] = m_values[m_count];
    m_priorities[i] = m_priorities[m_count];
    std::memset(&m_values[m_count], 0, sizeof(ScriptValue));
    std::memset(&m_priorities[m_count], 0, sizeof(ScriptValue));
}

void CDS_Priority::DeleteBest(int sign, ScriptValue* out) {
    ScriptValue_Free(out);
    ScriptValue_SetReal(out, 0.0);
    const int32_t best = Best(sign);
    if (best < 0) return;
    DsValue_Store(out, &m_values[best]);
    RemoveAt(best);
}

void CDS_Priority::DeleteMax(ScriptValue* out) { DeleteBest(1, out); }
void CDS_Priority::DeleteMin(ScriptValue* out) { DeleteBest(-1, out); }

void CDS_Priority::DeleteValue(const ScriptValue* value) {
    const int32_t i = FindValue(value);
    if (i >= 0) RemoveAt(i);
}

void CDS_Priority::Clear() {
    m_count = 0;
    FreeSlots(&m_values, &m_valueCapacity);
    FreeSlots(&m_priorities, &m_priorityCapacity);
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    CopySlots(&m_values, &m_valueCapacity, source->m_values, source->m_valueCapacity, source->m_count);
    CopySlots(&m_priorities, &m_priorityCapacity, source->m_priorities, source->m_priorityCapacity, source->m_count);
    m_count = source->m_count;
}

void CDS_Priority::CollectObjects(GCRootList* roots) const {
    CollectAll(m_values, m_count, roots);
    CollectAll(m_priorities, m_count, roots);
}
