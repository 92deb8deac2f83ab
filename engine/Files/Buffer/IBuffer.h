// Binary buffers: a block of bytes with a read/write position that values are written to and
// read from as typed little-endian items.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

// What happens at the end of the block.
enum BufferKind : int32_t {
    BUFFER_FIXED = 0,    // writes that do not fit are refused; reads past the end fail
    BUFFER_GROW = 1,     // writes enlarge the block
    BUFFER_WRAP = 2,     // continuing at offset 0 is not built yet: behaves as fixed for now
    BUFFER_FAST = 3,
    BUFFER_VBUFFER = 4,
};

// Item types. Typed Write and Read handle s32, f64, string and u64 so far; the others
// answer -1 like an unknown type.
enum BufferDataType : int32_t {
    BUFFER_U8 = 1,
    BUFFER_S8 = 2,
    BUFFER_U16 = 3,
    BUFFER_S16 = 4,
    BUFFER_U32 = 5,
    BUFFER_S32 = 6,
    BUFFER_F16 = 7,
    BUFFER_F32 = 8,
    BUFFER_F64 = 9,
    BUFFER_BOOL = 10,
    BUFFER_STRING = 11,
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,
};

class IBuffer {
public:
    // A zero-filled block of size bytes; alignment is raised to a power of two, at most 1024.
    IBuffer(int32_t size, int32_t kind, int32_t alignment);
    // Over an existing block, which is used as it is (no copy, no re-alignment). With
    // ownsBlock the buffer frees it (it must come from the memory manager).
    IBuffer(void* block, int32_t size, int32_t kind, int32_t alignment, bool ownsBlock);
    // No block: size 0, alignment 1, grow.
    IBuffer();
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Writes the value as one item of the type at the (aligned) position and advances. The
    // value is read as a built-in argument is (a wrong kind raises the reader's error).
    // 0 done; -1 unknown type; -2 no room (nothing written).
    virtual int32_t Write(int32_t type, const ScriptValue* value);
    // Reads one item at the (aligned) position into out (its old content is not released).
    // 0 done; -1 failed: number -3 in out when the item lies outside the block, number 0 for
    // a type it cannot read. A string without a terminator takes the rest of the block and
    // leaves the position one past the size.
    virtual int32_t Read(int32_t type, ScriptValue* out);
    // New block of newSize bytes: the old bytes up to the smaller size are kept, the rest
    // zero. A position at or past the new size goes back to 0.
    virtual void Resize(int32_t newSize);

    // A new copy (memory manager) of the text of one string item, or null when none was read.
    char* ReadString();
    // Writes the text and its terminator as a string item; a null text writes "\x04".
    int32_t WriteString(const char* text);

    void* rawBlock = nullptr;
    int32_t rawSize = 0;
    uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t alignment = 1;
    int32_t kind = BUFFER_GROW;
    int32_t position = 0;
    int32_t usedSize = 0;
    int32_t wrapPhase = 0;
    ScriptValue scratch;  // holds an item between WriteString/ReadString and Write/Read
    bool ownsBlock = true;
    int32_t inUseCount = 0;

private:
    void AlignPosition();
    bool MakeRoom(int64_t itemSize);
};

// Write one unsigned 64-bit item (buffer type 12), as compiled code does; the buffer's Write
// result.
int32_t Buffer_WriteU64Parts(IBuffer* buffer, uint32_t low, uint32_t high);
int32_t Buffer_WriteU64(IBuffer* buffer, uint64_t value);

class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override;
};
