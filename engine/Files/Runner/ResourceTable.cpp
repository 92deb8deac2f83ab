#include "engine/Files/Runner/ResourceTable.h"

#include <cstring>

#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Platform/MemoryManager.h"

int32_t CResourceTable::Find(const char* name) const {
    if (!name || !m_map) return -1;
    const int32_t entry = m_map->Find(name);
    return entry >= 0 ? m_map->entries[entry].slot : -1;
}

int32_t CResourceTable::CountExisting() const {
    int32_t n = 0;
    for (int32_t i = 0; i < m_count; ++i) n += m_records[i] != nullptr;
    return n;
}

void CResourceTable::Grow(int32_t count) {
    if (count <= m_count) return;
    if (count > m_capacity) {
        int32_t capacity = m_capacity < 16 ? 16 : m_capacity;
        while (capacity < count) capacity = capacity > (1 << 29) ? count : capacity * 2;
        m_records = static_cast<void**>(
            MemoryManager_Realloc(m_records, sizeof(void*) * static_cast<size_t>(capacity), m_tag, __LINE__));
        m_names = static_cast<char**>(
            MemoryManager_Realloc(m_names, sizeof(char*) * static_cast<size_t>(capacity), m_tag, __LINE__));
        m_capacity = capacity;
    }
    for (int32_t i = m_count; i < count; ++i) {
        m_records[i] = nullptr;
        m_names[i] = nullptr;
    }
    m_count = count;
}

void CResourceTable::Set(int32_t index, void* record, const char* name) {
    if (index < 0) return;
    Grow(index + 1);
    m_records[index] = record;
    SetName(index, name);
}

int32_t CResourceTable::Append(void* record, const char* name) {
    const int32_t index = m_count;
    Set(index, record, name);
    return index;
}

void CResourceTable::SetName(int32_t index, const char* name) {
    if (index < 0 || index >= m_count) return;
    // Copied first: the name may be the slot's own.
    char* copy = name ? String_Duplicate(name) : nullptr;
    ForgetName(index);
    if (!copy) return;
    m_names[index] = copy;
    if (!m_map) m_map = new NameMap(NAME_MAP_INITIAL_CAPACITY);
    const int32_t holder = Find(copy);
    if (m_rule == RESOURCE_NAME_LAST || holder < 0 || holder > index) m_map->Insert(copy, index);
}

void CResourceTable::ForgetName(int32_t index) {
    char* name = m_names[index];
    if (!name) return;
    m_names[index] = nullptr;
    if (Find(name) == index) {
        int32_t next = -1;
        if (m_rule == RESOURCE_NAME_FIRST) {
            for (int32_t i = index + 1; i < m_count && next < 0; ++i) {
                if (m_names[i] && std::strcmp(m_names[i], name) == 0) next = i;
            }
        }
        if (next >= 0) {
            m_map->Insert(name, next);
        } else {
            m_map->Remove(name);
        }
    }
    MemoryManager_Free(name);
}

void* CResourceTable::Take(int32_t index) {
    if (index < 0 || index >= m_count) return nullptr;
    void* record = m_records[index];
    m_records[index] = nullptr;
    ForgetName(index);
    return record;
}

void CResourceTable::Clear() {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_records[i] && m_destroy) m_destroy(m_records[i]);
        MemoryManager_Free(m_names[i]);
    }
    MemoryManager_Free(m_records);
    MemoryManager_Free(m_names);
    delete m_map;
    m_records = nullptr;
    m_names = nullptr;
    m_map = nullptr;
    m_count = 0;
    m_capacity = 0;
}
