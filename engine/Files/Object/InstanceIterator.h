// Walks every instance a target names: self, other, all, an instance id or an object (with
// its descendants), including instances whose object changed or that were (de)activated during
// the current phase, and optionally the deactivated ones. Every instance counts as the lists
// hold it, destroyed or not. The instances are taken when the iterator is made.
#pragma once

#include <cstdint>

class CInstance;

class CInstanceIterator {
public:
    CInstanceIterator(int32_t target, CInstance* self, CInstance* other, bool includeDeactivated);
    ~CInstanceIterator();
    CInstanceIterator(const CInstanceIterator&) = delete;
    CInstanceIterator& operator=(const CInstanceIterator&) = delete;

    // The instance at the position; null when the walk is over.
    CInstance* Current() const;
    void Next();

private:
    CInstance** m_instances = nullptr;  // memory-manager block
    int32_t m_count = 0;
    int32_t m_position = 0;
};
