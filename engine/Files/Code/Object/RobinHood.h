// Probe rules shared by the runtime's open-addressing maps (HashMap, ObjectSet, NameMap).
// Included by the map sources only.
#pragma once

#include <cstdint>
#include <utility>

namespace robin_hood {

// Hash 0 marks an empty entry. The one key whose 31-bit hash is 0 is stored under bit 31
// instead: no other hash has that bit, and its home (hash AND mask) is still 0.
inline uint32_t StoredHash(uint32_t hash31) { return hash31 != 0 ? hash31 : 0x80000000u; }

inline int32_t GrowThreshold(int32_t capacity) {
    return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
}

inline uint32_t ProbeDistance(uint32_t hash, uint32_t index, uint32_t capacity, uint32_t mask) {
    return (capacity + index - (hash & mask)) & mask;
}

// Capacity as a power of two, at least 1.
inline int32_t RoundCapacity(int32_t requested) {
    int32_t capacity = 1;
    while (capacity < requested && capacity < (1 << 30)) capacity <<= 1;
    return capacity;
}

// Index of the entry with this stored hash for which match(entry) holds, or -1.
template <class Entry, class Match>
int32_t FindIndex(const Entry* entries, int32_t capacity, uint32_t mask, uint32_t hash, Match match) {
    if (!entries || capacity <= 0) return -1;
    uint32_t i = hash & mask;
    for (uint32_t d = 0;; ++d) {
        const Entry& e = entries[i];
        if (e.hash == 0) return -1;
        if (e.hash == hash && match(e)) return static_cast<int32_t>(i);
        if (d > ProbeDistance(e.hash, i, static_cast<uint32_t>(capacity), mask)) return -1;
        i = (i + 1) & mask;
    }
}

// Places carried. merge(existing, carried) returns true when existing holds the same key and
// has taken over carried's value; Place then returns true and stores nothing new.
template <class Entry, class Merge>
bool Place(Entry* entries, int32_t capacity, uint32_t mask, Entry carried, Merge merge) {
    uint32_t i = carried.hash & mask;
    uint32_t d = 0;
    while (entries[i].hash != 0) {
        const uint32_t e = ProbeDistance(entries[i].hash, i, static_cast<uint32_t>(capacity), mask);
        if (e < d) {
            std::swap(carried, entries[i]);
            d = e;
        } else if (e == d && entries[i].hash == carried.hash && merge(entries[i], carried)) {
            return true;
        }
        i = (i + 1) & mask;
        ++d;
    }
    entries[i] = carried;
    return false;
}

}  // namespace robin_hood
