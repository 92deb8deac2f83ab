#include "engine/Files/Buffer/BufferManager.h"

#include <cstring>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/Mutex.h"

namespace {

IBuffer** g_table = nullptr;
int32_t g_length = 0;

// Marks an index taken before its buffer is stored.
char g_reservedMark;
IBuffer* const kReserved = reinterpret_cast<IBuffer*>(&g_reservedMark);

Mutex& AllocLock() {
    static Mutex lock("Buffer_Alloc");
    return lock;
}

IBuffer* Entry(int32_t index) { return index >= 0 && index < g_length ? g_table[index] : nullptr; }

}  // namespace

int32_t Buffer_AllocIndex() {
    MutexGuard guard(AllocLock());
    for (int32_t i = 0; i < g_length; ++i) {
        if (!g_table[i]) {
            g_table[i] = kReserved;
            return i;
        }
    }
    const int32_t first = g_length;
    const int32_t length = g_length > 0 ? g_length * 2 : 32;
    auto* table = static_cast<IBuffer**>(MemoryManager_Alloc(sizeof(IBuffer*) * static_cast<size_t>(length),
                                                               "Files/Buffer/BufferManager", __LINE__, true));
    if (g_length > 0) std::memcpy(table, g_table, sizeof(IBuffer*) * static_cast<size_t>(g_length));
    MemoryManager_Free(g_table);
    g_table = table;
    g_length = length;
    g_table[first] = kReserved;
    return first;
}

void Buffer_Store(int32_t index, IBuffer* buffer) {
    MutexGuard guard(AllocLock());
    if (index >= 0 && index < g_length) g_table[index] = buffer;
}

int32_t Buffer_Add(IBuffer* buffer) {
    if (!buffer) return -1;
    const int32_t index = Buffer_AllocIndex();
    Buffer_Store(index, buffer);
    return index;
}

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment) {
    const int32_t index = Buffer_AllocIndex();
    IBuffer* buffer = nullptr;
    if (kind == BUFFER_FAST) {
        buffer = new Buffer_Fast(size, kind, alignment);
    } else if (kind >= BUFFER_FIXED && kind <= BUFFER_VBUFFER) {
        buffer = new Buffer_Standard(size, kind, alignment);
    } else {
        Error_Raise("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                    "buffer_vbuffer");
        Buffer_Store(index, nullptr);
        return -1;
    }
    Buffer_Store(index, buffer);
    return index;
}

int32_t Buffer_CreateFromMemory(void* block, int32_t size, bool ownsBlock) {
    auto* buffer = new Buffer_Standard(block, size, BUFFER_FIXED, 1, ownsBlock);
    buffer->usedSize = buffer->size;
    return Buffer_Add(buffer);
}

IBuffer* Buffer_Get(int32_t index) {
    IBuffer* buffer = Entry(index);
    return buffer == kReserved ? nullptr : buffer;
}

void Buffer_Delete(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    if (buffer->pinCount > 0) {
        g_DebugConsole->Output("Buffer %d is read in place by %d others and was not deleted\n", index, buffer->pinCount);
        return;
    }
    Buffer_Store(index, nullptr);
    delete buffer;
}

void Buffer_DeleteAll() {
    for (int32_t i = 0; i < g_length; ++i) {
        IBuffer* buffer = Buffer_Get(i);
        if (!buffer) continue;
        buffer->pinCount = 0;  // nothing reads any more at exit
        Buffer_Delete(i);
    }
}

int32_t Buffer_CountUsed() {
    int32_t n = 0;
    for (int32_t i = 0; i < g_length; ++i) n += g_table[i] != nullptr;
    return n;
}

int32_t Buffer_Write(int32_t index, int32_t type, const ScriptValue* value) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Raise("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->Write(type, value);
}

int32_t Buffer_WriteBlock(int32_t index, const void* bytes, int32_t count) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) {
        Error_Raise("Illegal Buffer Index %d", index);
        return -1;
    }
    return buffer->WriteBlock(BUFFER_U8, bytes, count);
}
