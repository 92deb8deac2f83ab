// The buffer table: scripts and engine components name buffers by index. Indexes are handed
// out lowest free first; a reserved index is never handed out twice. Allocation is locked
// ("Buffer_Alloc": the debugger thread makes buffers too); everything else is main-thread.
#pragma once

#include <cstdint>

class IBuffer;
struct ScriptValue;

// Reserves the lowest free index (the table doubles when full, 32 entries at first).
int32_t Buffer_AllocIndex();
// Stores a buffer at a reserved index (null releases the reservation).
void Buffer_Store(int32_t index, IBuffer* buffer);
// A new buffer (Buffer_Fast for BUFFER_FAST) at a new index. An unknown kind raises
// "Unknown buffer type, ..." and gives -1.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed buffer over the block, all of it used; with ownsBlock the buffer frees it.
int32_t Buffer_CreateFromMemory(void* block, int32_t size, bool ownsBlock);
// A buffer already made at a new index.
int32_t Buffer_Add(IBuffer* buffer);
// Null for an index outside the table, an empty or a reserved entry.
IBuffer* Buffer_Get(int32_t index);
// Deletes the buffer and frees its index, whatever holds it, except a pinned buffer (its block
// is read elsewhere in place), which is kept and logged. Nothing for an empty index.
void Buffer_Delete(int32_t index);
// Deletes every buffer (exit).
void Buffer_DeleteAll();
int32_t Buffer_CountUsed();
// buffer_write for compiled code: the Write result; an invalid index raises
// "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_Write(int32_t index, int32_t type, const ScriptValue* value);
int32_t Buffer_WriteBlock(int32_t index, const void* bytes, int32_t count);
