// Growable arrays of pointers: {length (capacity), used count, grow step, items}.
// cARRAY_CLASS owns its elements and deletes them when it is shrunk to 0 (or when they fall
// off the end of a shrink); cARRAY_CLASS_NO_DELETE only forgets them.
// The item table comes from the memory manager; new slots are always null.
#pragma once

#include <cstring>

#include "engine/Platform/MemoryManager.h"

namespace wl_detail {

template <typename T, bool Owns>
class PointerArray {
public:
    constexpr explicit PointerArray(int growStep = 8) : m_growStep(growStep > 0 ? growStep : 1) {}
    ~PointerArray() { SetLength(0); }
    PointerArray(const PointerArray&) = delete;
    PointerArray& operator=(const PointerArray&) = delete;

    // Stores item in the first empty slot below the used count, else at the used count,
    // growing by the grow step when full. Returns the slot, or -1 when the table cannot grow.
    int Add(T* item) {
        for (int i = 0; i < m_count; ++i) {
            if (!m_items[i]) {
                m_items[i] = item;
                return i;
            }
        }
        if (m_count == m_length) {
            if (m_length > kMaxLength - m_growStep || !Resize(m_length + m_growStep)) return -1;
        }
        m_items[m_count] = item;
        return m_count++;
    }

    // n = 0 empties the array and frees the table; n > 0 reallocates it to n slots. A negative
    // length is ignored.
    void SetLength(int n) {
        if (n < 0 || n == m_length) return;
        if (n == 0) {
            Release(0);
            MemoryManager_Free(m_items);
            m_items = nullptr;
            m_length = 0;
            m_count = 0;
            return;
        }
        if (n < m_length) Release(n);
        Resize(n);
    }

    T* Get(int i) const { return (i >= 0 && i < m_length) ? m_items[i] : nullptr; }
    T* operator[](int i) const { return Get(i); }

    // Stores item at slot i (below the length); the used count grows to cover it.
    bool Set(int i, T* item) {
        if (i < 0 || i >= m_length) return false;
        m_items[i] = item;
        if (i >= m_count) m_count = i + 1;
        return true;
    }

    int Length() const { return m_length; }
    int Count() const { return m_count; }
    int GrowStep() const { return m_growStep; }

private:
    static constexpr int kMaxLength = 0x7FFFFFFF;

    // Drops the elements of slots from..length-1, deleting them when the array owns them.
    void Release(int from) {
        for (int i = from; i < m_length; ++i) {
            T* item = m_items[i];
            m_items[i] = nullptr;
            if constexpr (Owns) delete item;
        }
        if (m_count > from) m_count = from;
    }

    bool Resize(int n) {
        const size_t bytes = static_cast<size_t>(n) * sizeof(T*);
        void* table = m_items ? MemoryManager_Realloc(m_items, bytes, "Files/Platform/cARRAY_CLASS", __LINE__)
                              : MemoryManager_Alloc(bytes, "Files/Platform/cARRAY_CLASS", __LINE__, false);
        if (!table) return false;
        m_items = static_cast<T**>(table);
        if (n > m_length) std::memset(m_items + m_length, 0, static_cast<size_t>(n - m_length) * sizeof(T*));
        m_length = n;
        if (m_count > n) m_count = n;
        return true;
    }

    int m_length = 0;
    int m_count = 0;
    int m_growStep;
    T** m_items = nullptr;
};

}  // namespace wl_detail

template <typename T>
using cARRAY_CLASS = wl_detail::PointerArray<T, true>;
template <typename T>
using cARRAY_CLASS_NO_DELETE = wl_detail::PointerArray<T, false>;
