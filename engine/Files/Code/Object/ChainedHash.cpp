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

// A block of nodes: this header, then the nodes.
struct ChainedHashNodeBlock {
    ChainedHashNodeBlock* next;
    int32_t count;
};

void ChainedHashBase::Release() {
    Clear();
    MemoryManager_Free(buckets);
    MemoryManager_Free(m_slots);
    buckets = nullptr;
    m_slots = nullptr;
    mask = m_slotMask = 0;
    while (auto* block = static_cast<ChainedHashNodeBlock*>(m_nodeBlocks)) {
        m_nodeBlocks = block->next;
        MemoryManager_Free(block);
    }
    m_freeNodes = nullptr;
    m_nextBlockNodes = 16;
}

void ChainedHashBase::Allocate() {
    int32_t n = 1;
    while (n < m_bucketCount && n < (1 << 30)) n <<= 1;
    buckets = static_cast<ChainedHashBucket*>(Alloc(sizeof(ChainedHashBucket) * static_cast<size_t>(n), true));
    mask = static_cast<uint32_t>(n - 1);
    m_slots = static_cast<ChainedHashNode**>(Alloc(sizeof(ChainedHashNode*) * static_cast<size_t>(n), true));
    m_slotMask = mask;
}

// A new slot table, refilled bucket by bucket so that equal keys keep their order.
void ChainedHashBase::Resize(uint32_t slotCount) {
    MemoryManager_Free(m_slots);
    m_slots = static_cast<ChainedHashNode**>(Alloc(sizeof(ChainedHashNode*) * slotCount, true));
    m_slotMask = slotCount - 1;
    for (uint32_t b = 0; b <= mask; ++b) {
        for (ChainedHashNode* n = buckets[b].first; n; n = n->next) SlotAppend(SlotOf(n->key), n);
    }
}

void ChainedHashBase::Reserve(int32_t count) {
    if (!buckets) Allocate();
    uint32_t slots = m_slotMask + 1;
    while (slots < static_cast<uint32_t>(count) && slots < (1u << 30)) slots <<= 1;
    if (slots != m_slotMask + 1) Resize(slots);
}

// Blocks double in size up to a few thousand nodes: small maps stay small.
ChainedHashNode* ChainedHashBase::TakeNode() {
    if (!m_freeNodes) {
        const int32_t n = m_nextBlockNodes;
        if (m_nextBlockNodes < 4096) m_nextBlockNodes *= 2;
        const size_t bytes = sizeof(ChainedHashNodeBlock) + sizeof(ChainedHashNode) * static_cast<size_t>(n);
        auto* block = static_cast<ChainedHashNodeBlock*>(Alloc(bytes, false));
        block->next = static_cast<ChainedHashNodeBlock*>(m_nodeBlocks);
        block->count = n;
        m_nodeBlocks = block;
        auto* nodes = reinterpret_cast<ChainedHashNode*>(block + 1);
        for (int32_t i = n - 1; i >= 0; --i) {
            nodes[i].slotNext = m_freeNodes;
            m_freeNodes = &nodes[i];
        }
    }
    ChainedHashNode* node = m_freeNodes;
    m_freeNodes = node->slotNext;
    return node;
}

void ChainedHashBase::Insert(int32_t key, void* value) {
    if (!buckets) Allocate();
    if (static_cast<uint32_t>(m_count) > m_slotMask && m_slotMask < (1u << 30)) Resize((m_slotMask + 1) * 2);
    ChainedHashNode* node = TakeNode();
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
        n->slotNext = m_freeNodes;
        m_freeNodes = n;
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
            n->slotNext = m_freeNodes;
            m_freeNodes = n;
            n = next;
        }
        buckets[b] = ChainedHashBucket{};
    }
    for (uint32_t s = 0; s <= m_slotMask; ++s) m_slots[s] = nullptr;
    m_count = 0;
}
