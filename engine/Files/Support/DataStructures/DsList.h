// ds_list storage: a growable sequence of values. Slots at or beyond the count hold no
// references, so storing into them never releases anything.
#pragma once

#include <cstdint>

#include "engine/Files/Support/DataStructures/DsValue.h"

struct GCRootList;

class CDS_List : public DsAllocated {
public:
    CDS_List() = default;
    ~CDS_List();  // clears (destroying marked nested structures) and frees the storage
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const ScriptValue* value);
    void Insert(int32_t position, const ScriptValue* value);   // 0..count, else nothing
    void Replace(int32_t position, const ScriptValue* value);  // 0..count-1, else nothing
    // Stores at the position, growing the list to position + 1 elements when needed (the
    // skipped ones read as 0); previous, when given, first receives the slot's old content. A
    // negative position raises "DS_LIST index is negative (%d)".
    void Set(int32_t position, const ScriptValue* value, ScriptValue* previous = nullptr);
    void Delete(int32_t position);  // a nested structure it marks stays
    int32_t FindIndex(const ScriptValue* value) const;  // -1 when none compares equal
    // The element's slot (null outside 0..count-1); copy from it at once.
    ScriptValue* GetItem(int32_t position) const {
        return static_cast<uint32_t>(position) < static_cast<uint32_t>(m_count) ? &m_items[position] : nullptr;
    }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Empties the list, destroying the structures its marked elements name (under the
    // "DsMutex"); the storage stays.
    void Clear();
    void Copy(const CDS_List* source);  // copies of the source's elements, marks included
    // Stable: ascending keeps equal elements in order, descending reverses them.
    void Sort(bool ascending);
    void Shuffle(DsRandomBelow randomBelow);  // 8 * count random swaps
    // The text form of the write built-ins; a new text from the memory manager.
    char* Write() const;
    // False (the list unchanged) for text that is not a list record.
    bool Read(const char* text, bool legacy);
    void CollectObjects(GCRootList* roots) const;
    // Set while Clear runs: a nested mark naming this list does not destroy it then.
    bool Clearing() const { return m_clearing; }

private:
    void Reserve(int64_t slots);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
    bool m_clearing = false;
};
