// The table of one kind of resource (sprites, objects, rooms, backgrounds, texture groups, and
// the kinds to come): records by index, where a slot may be empty, each slot with a name or
// none, and the look-up of an index by name. The table owns a copy of every name; what a
// record is and how it is freed is the kind's own.
#pragma once

#include <cstdint>

class NameMap;

// Which slot a name finds when several hold it.
enum ResourceNameRule : int32_t {
    // The lowest index, as a walk of the table meets it; when that slot goes, the next one.
    RESOURCE_NAME_FIRST,
    // The slot named last; when that slot goes, the name finds nothing.
    RESOURCE_NAME_LAST,
};

class CResourceTable {
public:
    using DestroyFunction = void (*)(void* record);

    // destroy frees one record (Clear); null when the table never owns its records.
    constexpr CResourceTable(const char* memoryTag, ResourceNameRule rule, DestroyFunction destroy)
        : m_tag(memoryTag), m_rule(rule), m_destroy(destroy) {}
    // Tables live as long as the program; their kinds free them (Clear) at shutdown.
    ~CResourceTable() = default;
    CResourceTable(const CResourceTable&) = delete;
    CResourceTable& operator=(const CResourceTable&) = delete;

    int32_t Count() const { return m_count; }
    // The record of slot index; null outside the table or for an empty slot.
    void* Get(int32_t index) const { return index >= 0 && index < m_count ? m_records[index] : nullptr; }
    // The slot's name; null outside the table or when the slot has none.
    const char* GetName(int32_t index) const { return index >= 0 && index < m_count ? m_names[index] : nullptr; }
    // The index a name finds under the table's rule; -1 for none (and for null).
    int32_t Find(const char* name) const;
    int32_t CountExisting() const;

    // At least count slots; new ones are empty.
    void Grow(int32_t count);
    // Fills slot index (growing the table to reach it) with the record and a copy of the name
    // (null: none). A record already there is the caller's to free first.
    void Set(int32_t index, void* record, const char* name);
    // A new slot at the end; its index.
    int32_t Append(void* record, const char* name);
    void SetName(int32_t index, const char* name);
    // Empties the slot and forgets its name; hands the record back to the caller.
    void* Take(int32_t index);
    // Frees every record (through destroy) and name; no slots are left.
    void Clear();

private:
    void ForgetName(int32_t index);

    const char* m_tag;
    ResourceNameRule m_rule;
    DestroyFunction m_destroy;
    void** m_records = nullptr;
    char** m_names = nullptr;
    NameMap* m_map = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
