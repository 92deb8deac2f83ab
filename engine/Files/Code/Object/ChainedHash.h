// Bucket maps from an int32 key to an object: the instance-id map, the rooms' layer maps and
// others. Walking a map visits a fixed number of buckets (key AND bucketCount - 1) in order and
// each bucket's nodes in insertion order, however many nodes there are; look-ups go through a
// separate table of slots that doubles as the map fills, so they stay short at any size. The
// tables are allocated on the first insertion. The maps are globals that outlive every other
// engine state, so nothing is freed by a destructor: Release does it.
#pragma once

#include <cstdint>

struct ChainedHashNode {
    ChainedHashNode* previous;  // within the node's bucket
    ChainedHashNode* next;
    ChainedHashNode* slotNext;  // within its look-up slot, in insertion order
    int32_t key;
    void* value;
};

struct ChainedHashBucket {
    ChainedHashNode* first;
    ChainedHashNode* last;
};

class ChainedHashBase;

// Start with {0, nullptr, &map}; bucket becomes -1 at the end.
struct ChainedHashIterator {
    int32_t bucket;
    ChainedHashNode* node;
    const ChainedHashBase* map;
};

class ChainedHashBase {
public:
    // bucketCount is rounded up to a power of two.
    explicit constexpr ChainedHashBase(int32_t bucketCount) : m_bucketCount(bucketCount) {}
    ChainedHashBase(const ChainedHashBase&) = delete;
    ChainedHashBase& operator=(const ChainedHashBase&) = delete;

    // Appends a node to the key's bucket; a key already present is found first.
    void Insert(int32_t key, void* value);
    // Removes the first node with the key (its value is left alone); false when none.
    bool Delete(int32_t key);
    // Removes the node holding exactly this value under the key; false when none does.
    bool DeleteEntry(int32_t key, const void* value);
    void* FindValue(int32_t key) const;
    // The next value, walking each bucket's chain in order; null at the end.
    void* IterNextValue(ChainedHashIterator* it) const;
    // Drops every node (the values are left alone).
    void Clear();
    // Clear, then frees the tables and the nodes.
    void Release();
    // Room for count nodes in all, so that filling the map does not grow it step by step.
    void Reserve(int32_t count);
    int32_t Count() const { return m_count; }

    ChainedHashBucket* buckets = nullptr;
    uint32_t mask = 0;  // bucket of a key: key AND mask

private:
    void Allocate();
    void Resize(uint32_t slotCount);
    ChainedHashNode* TakeNode();
    ChainedHashNode** SlotOf(int32_t key) const { return &m_slots[static_cast<uint32_t>(key) & m_slotMask]; }

    int32_t m_bucketCount;
    int32_t m_count = 0;
    ChainedHashNode** m_slots = nullptr;
    uint32_t m_slotMask = 0;
    // Nodes come from blocks the map keeps until Release; free ones chain through slotNext.
    ChainedHashNode* m_freeNodes = nullptr;
    void* m_nodeBlocks = nullptr;
    int32_t m_nextBlockNodes = 16;
};

template <class T>
class ChainedHash : public ChainedHashBase {
public:
    using ChainedHashBase::ChainedHashBase;
    void Insert(int32_t key, T* value) { ChainedHashBase::Insert(key, value); }
    T* Find(int32_t key) const { return static_cast<T*>(FindValue(key)); }
    T* IterNext(ChainedHashIterator* it) const { return static_cast<T*>(IterNextValue(it)); }
};
