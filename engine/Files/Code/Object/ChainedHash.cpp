#include "engine/Files/Code/Object/ChainedHash.h"

#include "engine/Platform/MemoryManager.h"

void ChainedHashBase::Release() {
    Clear();
    MemoryManager_Free(buckets);
    buckets = nullptr;
}

void ChainedHashBase::Allocate() {
    int32_t n = 1;
    while (n < m_bucketCount && n < (1 << 30)) n <<= 1;
    const size_t bytes = sizeof(ChainedHashBucket) * static_cast<size_t>(n);
    buckets = static_cast<ChainedHashBucket*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
    if (!buckets) Engine_OutOfMemoryHandler(bytes);
    mask = static_cast<uint32_t>(n - 1);
}

void ChainedHashBase::Insert(int32_t key, void* value) {
    if (!buckets) Allocate();
    void* block = MemoryManager_Alloc(sizeof(ChainedHashNode), __FILE__, __LINE__, true);
    auto* node = static_cast<ChainedHashNode*>(block);
    if (!node) Engine_OutOfMemoryHandler(sizeof(ChainedHashNode));
    node->key = key;
    node->value = value;
    ChainedHashBucket& b = buckets[static_cast<uint32_t>(key) & mask];
    node->previous = b.last;
    if (b.last) {
        b.last->next = node;
    } else {
        b.first = node;
    }
    b.last = node;
}

bool ChainedHashBase::Delete(int32_t key) { return DeleteEntry(key, nullptr); }

bool ChainedHashBase::DeleteEntry(int32_t key, const void* value) {
    if (!buckets) return false;
    ChainedHashBucket& b = buckets[static_cast<uint32_t>(key) & mask];
    for (ChainedHashNode* n = b.first; n; n = n->next) {
        if (n->key != key || (value && n->value != value)) continue;
        (n->previous ? n->previous->next : b.first) = n->next;
        (n->next ? n->next->previous : b.last) = n->previous;
        MemoryManager_Free(n);
        return true;
    }
    return false;
}

void* ChainedHashBase::FindValue(int32_t key) const {
    if (!buckets) return nullptr;
    for (ChainedHashNode* n = buckets[static_cast<uint32_t>(key) & mask].first; n; n = n->next) {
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
}
