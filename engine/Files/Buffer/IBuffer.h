// Binary buffers: a block of bytes with a read/write position that values are written to and
// read from as typed little-endian items, and the byte-range operations over it (copies, fills,
// files, digests, Base64, compression). Buffers belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Files/Code/Value/ScriptValue.h"

// What happens at the end of the block.
enum BufferKind : int32_t {
    BUFFER_FIXED = 0,    // writes that do not fit are refused; reads past the end fail
    BUFFER_GROW = 1,     // writes enlarge the block
    BUFFER_WRAP = 2,     // the position continues at offset 0; items may straddle the end
    BUFFER_FAST = 3,     // fixed, bytes only (Buffer_Fast)
    BUFFER_VBUFFER = 4,  // exactly like fixed
};

// Item types; every multi-byte item is little-endian.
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
    BUFFER_STRING = 11,  // the text and a zero byte
    BUFFER_U64 = 12,
    BUFFER_TEXT = 13,    // the text alone
};

// Seek bases.
enum : int32_t { BUFFER_SEEK_START = 0, BUFFER_SEEK_RELATIVE = 1, BUFFER_SEEK_END = 2 };

// The largest block a buffer holds: its size plus the largest alignment fits an s32.
constexpr int32_t kBufferMaxSize = INT32_MAX - 1024;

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
    // 0 done; -1 unknown type; -2 no room (nothing written, the aligned position stays);
    // -4 a type the kind does not take.
    virtual int32_t Write(int32_t type, const ScriptValue* value);
    // Bytes at the position, unaligned and unwrapped; only BUFFER_U8 (else -4). A grow buffer
    // grows; other kinds need room for all of them (-2).
    int32_t WriteBlock(int32_t type, const void* bytes, int32_t count);
    // Reads one item at the (aligned) position into out (its old content is not released).
    // 0 done; -1 failed: number -3 in out when the item lies outside the block, number 0 for
    // a type it cannot read. A string without a terminator takes the rest of the block and
    // leaves the position one past the size.
    virtual int32_t Read(int32_t type, ScriptValue* out);
    // Moves the position (BUFFER_SEEK_*); returns the new position.
    int32_t Seek(int32_t base, int32_t offset);
    // One item at an absolute offset, unaligned, the position unchanged. out keeps what the
    // caller put there when the item is outside the block; strings give number 0.
    virtual void Peek(int32_t offset, int32_t type, ScriptValue* out);
    // Writes one item at an absolute offset, unaligned, never growing; an item that does not
    // fit is not written.
    virtual void Poke(int32_t offset, int32_t type, const ScriptValue* value);
    // Repeats one item over a range (size < 0: the whole block): at the multiples of the
    // alignment (stride <= 0) or every stride bytes; the gaps become zero with zeroGaps.
    void Fill(int32_t offset, int32_t size, int32_t type, const ScriptValue* value, int32_t stride, bool zeroGaps);
    // New block of newSize bytes: the old bytes up to the smaller size are kept, the rest
    // zero. A position at or past the new size goes back to 0. False (nothing changes) for a
    // negative or too large size and while the block is pinned.
    bool Resize(int32_t newSize);
    // Copies a range of this buffer into another (which grows when it is a grow or empty
    // buffer); wrap buffers on either side continue at their start.
    void CopyTo(int32_t sourceOffset, int32_t count, IBuffer* destination, int32_t destinationOffset);

    // ---- Transforms and file exchange (BufferTransforms.cpp) ------------------------------
    // Writes the range of the written part as the whole file (save area).
    bool Save(const char* fileName, int32_t offset, int32_t count);
    // Copies the file's bytes (from sourceOffset, sourceCount of them or all when < 0) in at
    // destinationOffset; a grow buffer grows, others cut the copy at their end.
    bool Load(const char* fileName, int32_t sourceOffset, int32_t sourceCount, int32_t destinationOffset);
    void Base64Encode(ScriptValue* out, int32_t offset, int32_t count);
    bool Base64Decode(const char* text, int32_t destinationOffset, int32_t count);
    // Lower-case hexadecimal digests of a range of the whole block (count < 0: the size).
    void MD5(ScriptValue* out, int32_t offset, int32_t count);
    void SHA1(ScriptValue* out, int32_t offset, int32_t count);
    // A zlib stream of a range of the written part in a new block (memory manager), or null.
    uint8_t* Compress(int32_t offset, int32_t count, int32_t* outSize);
    // The inflated written part in a new block (capacity may exceed *outSize), or null: no
    // complete stream, or more than Buffer_DecompressLimit bytes of output.
    uint8_t* Decompress(int32_t* outSize);
    // Pixels of a surface in and out, 4 bytes each in the order the surface keeps them
    // (R, G, B, A); rows start rowGap bytes apart after the first. Nothing when the surface is
    // missing or the pixels do not fit.
    void GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);
    void SetSurface(int32_t surface, int32_t offset, int32_t rowGap);

    // ---- Untyped access -------------------------------------------------------------------
    // Copies bytes in (Buffer_CopyFromMemory with this buffer's kind rules); false for null.
    bool CopyIn(const void* bytes, int32_t byteCount, int32_t sourceOffset, int32_t count, int32_t destinationOffset);
    // A range in a new block (memory manager, freed by the caller). Not cyclic: from the
    // written part only (count < 0: to its end). Cyclic: from the whole block, continuing at
    // its start (count < 0: the size).
    bool GetBytes(uint8_t** outBlock, int32_t* outSize, int32_t offset, int32_t count, bool cyclic);
    // Block transfers at the position, without alignment (file streams): bytes moved.
    int32_t ReadBytes(void* memory, int32_t elementSize, int32_t elementCount);
    int32_t WriteBytes(const void* memory, int32_t elementSize, int32_t elementCount);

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
    // Holders that keep the buffer alive (pending asynchronous loads, buffer sounds):
    // buffer_delete refuses while it is above 0.
    int32_t inUseCount = 0;
    // Holders that read the block in place from another thread (the mixer): while above 0
    // the block never moves or goes (no resize, no growth, no delete).
    int32_t pinCount = 0;

protected:
    void AlignPosition();
    void NoteUsed(int64_t end);
};

// A standard buffer: fixed, grow, wrap or vertex kind.
class Buffer_Standard : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Standard() override;
};

// Bytes only, neither aligned nor wrapped: typed access takes BUFFER_U8 alone.
class Buffer_Fast : public IBuffer {
public:
    using IBuffer::IBuffer;
    ~Buffer_Fast() override;
    int32_t Write(int32_t type, const ScriptValue* value) override;
    int32_t Read(int32_t type, ScriptValue* out) override;
    void Peek(int32_t offset, int32_t type, ScriptValue* out) override;
    void Poke(int32_t offset, int32_t type, const ScriptValue* value) override;
};

// Copies count bytes (all when < 0) of source from sourceOffset into the buffer at
// destinationOffset. grow: a grow buffer is enlarged to take them; the wrap flags let either
// side continue at its start. The end offset in the buffer, or -1 when nothing could be copied.
int32_t Buffer_CopyFromMemory(IBuffer* buffer, const void* source, int32_t sourceSize, int32_t sourceOffset,
                              int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                              bool sourceWraps);
// The same rules between two plain blocks.
int32_t Buffer_CopyToMemory(void* destination, int32_t destinationSize, const void* source, int32_t sourceSize,
                            int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool destinationWraps,
                            bool sourceWraps);

// Bytes of one item (buffer_sizeof): 0 for strings, texts and unknown types.
int32_t Buffer_SizeOfType(int32_t type);

// IEEE 754 half precision from and to float bits: rounds half up in magnitude, truncates
// subnormals, 65520 and above become infinity, NaN becomes 0x7E00; the sign always stays.
uint16_t Float_ToHalf(uint32_t floatBits);
uint32_t Half_ToFloat(uint16_t half);

// Write one unsigned 64-bit item (buffer type 12), as compiled code does; the buffer's Write
// result.
int32_t Buffer_WriteU64Parts(IBuffer* buffer, uint32_t low, uint32_t high);
int32_t Buffer_WriteU64(IBuffer* buffer, uint64_t value);

// The most bytes Decompress makes (256 MiB unless set); more is refused as damaged input.
void Buffer_SetDecompressLimit(int32_t bytes);
int32_t Buffer_DecompressLimit();
