#include "engine/Files/Code/Object/ChainedHash.h"

#include "engine/Platform/MemoryManager.h"

namespace {

void* Alloc(size_t bytes, bool zeroed) {
    void* block = MemoryManager_Alloc(bytes, __FILE__, __LINE__, zeroed);
    if (!block) Engine_OutOfMemoryHandler(bytes);
    return block;
}

// Appends at the end of the slot's chain, so equal keys keep their insertion order.
void SlotAppend(ChainedHashNode** slot, ChainedHashNode* node) {
    while (*slot) slot = &(*slot)->slotNext;
    node->slotNext = nullptr;
    *slot = node;
}

}  // namespace

void ChainedHashBase::Release() {
    Clear();
    MemoryManager_Free(buckets);
    MemoryManager_Free(m_slots);
    buckets = nullptr;
    m_slots = nullptr;
    mask = m_slotMask = 0;
}

void ChainedHashBase::Allocate() {
    int32_t n = 1;
    while (n < m_bucketCount && n < (1 << 30)) n <<= 1;
    buckets = static_cast<ChainedHashBucket*>(Alloc(sizeof(ChainedHashBucket) * static_cast<size_t>(n), true));
    mask = static_cast<uint32_t>(n - 1);
    m_slots = static_cast<ChainedHashNode**>(Alloc(sizeof(ChainedHashNode*) * static_cast<size_t>(n), true));
    m_slotMask = mask;
}

// Twice the slots, refilled bucket by bucket so that equal keys keep their order.
void ChainedHashBase::GrowSlots() {
    if (m_slotMask >= (1u << 30)) return;
    const uint32_t slotCount = (m_slotMask + 1) * 2;
    MemoryManager_Free(m_slots);
    m_slots = static_cast<ChainedHashNode**>(Alloc(sizeof(ChainedHashNode*) * slotCount, true));
    m_slotMask = slotCount - 1;
    for (uint32_t b = 0; b <= mask; ++b) {
        for (ChainedHashNode* n = buckets[b].first; n; n = n->next) SlotAppend(SlotOf(n->key), n);
    }
}

void ChainedHashBase::Insert(int32_t key, void* value) {
    if (!buckets) Allocate();
    if (static_cast<uint32_t>(m_count) > m_slotMask) GrowSlots();
    auto* node = static_cast<ChainedHashNode*>(Alloc(sizeof(ChainedHashNode), false));
    node->key = key;
    node->value = value;
    ChainedHashBucket& b = buckets[static_cast<uint32_t>(key) & mask];
    node->previous = b.last;
    node->next = nullptr;
    (b.last ? b.last->next : b.first) = node;
    b.last = node;
    SlotAppend(SlotOf(key), node);
    ++m_count;
}

bool ChainedHashBase::Delete(int32_t key) { return DeleteEntry(key, nullptr); }

bool ChainedHashBase::DeleteEntry(int32_t key, const void* value) {
    if (!buckets) return false;
    for (ChainedHashNode** link = SlotOf(key); ChainedHashNode* n = *link; link = &n->slotNext) {
        if (n->key != key || (value && n->value != value)) continue;
        *link = n->slotNext;
        ChainedHashBucket& b = buckets[static_cast<uint32_t>(key) & mask];
        (n->previous ? n->previous->next : b.first) = n->next;
        (n->next ? n->next->previous : b.last) = n->previous;
        MemoryManager_Free(n);
        --m_count;
        return true;
    }
    return false;
}

void* ChainedHashBase::FindValue(int32_t key) const {
    if (!buckets) return nullptr;
    for (ChainedHashNode* n = *SlotOf(key); n; n = n->slotNext) {
        if (n->key == key) return n->value;
    }
    return nullptr;
}

void* ChainedHashBase::IterNextValue(ChainedHashIterator* it) const {
    if (it->bucket < 0 || !buckets) {
        it->bucket = -1;
        it->node = nullptr;
        return nullptr;
    }
    // Nodes chained behind a bucket's first one are visited before the next bucket.
    if (it->node && it->node->next) {
        it->node = it->node->next;
        return it->node->value;
    }
    for (uint32_t b = static_cast<uint32_t>(it->bucket) + (it->node ? 1 : 0); b <= mask; ++b) {
        if (buckets[b].first) {
            it->bucket = static_cast<int32_t>(b);
            it->node = buckets[b].first;
            return it->node->value;
        }
    }
    it->bucket = -1;
    it->node = nullptr;
    return nullptr;
}

void ChainedHashBase::Clear() {
    if (!buckets) return;
    for (uint32_t b = 0; b <= mask; ++b) {
        for (ChainedHashNode* n = buckets[b].first; n;) {
            ChainedHashNode* next = n->next;
            MemoryManager_Free(n);
            n = next;
        }
        buckets[b] = ChainedHashBucket{};
    }
    for (uint32_t s = 0; s <= m_slotMask; ++s) m_slots[s] = nullptr;
    m_count = 0;
}
