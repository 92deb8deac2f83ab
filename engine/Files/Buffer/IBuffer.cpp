#include "engine/Files/Buffer/IBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Platform/MemoryManager.h"

static_assert(std::endian::native == std::endian::little, "items are stored in host order");

namespace {

constexpr const char* kBufferTag = "Files/Buffer/IBuffer";

int32_t AlignmentFor(int32_t requested) {
    int32_t a = 1;
    while (a < requested && a < 1024) a *= 2;
    return a;
}

inline void SetNumber(ScriptValue* v, double d) {
    v->real = d;
    v->flags = 0;
    v->kind = VALUE_REAL;
}

inline int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a mod m into 0 .. m - 1 (m > 0).
inline int64_t Wrapped(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// A string value from bytes without a terminator (the end of the block).
void SetStringFromBytes(ScriptValue* out, const uint8_t* bytes, size_t length) {
    char* text = static_cast<char*>(MemoryManager_Alloc(length + 1, kBufferTag, __LINE__, false));
    if (!text) {
        ScriptValue_SetString(out, "");
        return;
    }
    std::memcpy(text, bytes, length);
    text[length] = 0;
    ScriptValue_SetString(out, text);
    MemoryManager_Free(text);
}

// One item's bytes. Strings point into the value's text; numbers go to item[].
struct Item {
    uint8_t item[8];
    const uint8_t* bytes = item;
    int64_t size = 0;
};

// Builds the item of the type from the value; false for an unknown type. integerOnly: every
// integer type takes the signed conversion (fills).
bool BuildItem(int32_t type, const ScriptValue* value, Item* out, bool integerOnly = false) {
    ScriptValue* arg = const_cast<ScriptValue*>(value);  // the readers take an argument array
    auto put = [out](const void* p, int64_t n) {
        std::memcpy(out->item, p, static_cast<size_t>(n));
        out->size = n;
    };
    auto unsignedOf = [&]() { return integerOnly ? static_cast<uint32_t>(Arg_GetInt32(arg, 0)) : Arg_GetUInt32(arg, 0); };
    switch (type) {
        case BUFFER_U8:
        case BUFFER_S8: {
            const uint8_t b = static_cast<uint8_t>(Arg_GetInt32(arg, 0));
            put(&b, 1);
            return true;
        }
        case BUFFER_U16: {
            const uint16_t h = static_cast<uint16_t>(unsignedOf());
            put(&h, 2);
            return true;
        }
        case BUFFER_S16: {
            const uint16_t h = static_cast<uint16_t>(Arg_GetInt32(arg, 0));
            put(&h, 2);
            return true;
        }
        case BUFFER_U32: {
            const uint32_t u = unsignedOf();
            put(&u, 4);
            return true;
        }
        case BUFFER_S32: {
            const int32_t i = Arg_GetInt32(arg, 0);
            put(&i, 4);
            return true;
        }
        case BUFFER_F16: {
            const float f = static_cast<float>(Arg_GetReal(arg, 0));
            const uint16_t h = Float_ToHalf(std::bit_cast<uint32_t>(f));
            put(&h, 2);
            return true;
        }
        case BUFFER_F32: {
            const float f = Arg_GetFloat(arg, 0);
            put(&f, 4);
            return true;
        }
        case BUFFER_F64: {
            const double d = Arg_GetReal(arg, 0);
            put(&d, 8);
            return true;
        }
        case BUFFER_BOOL: {
            const uint8_t b = Arg_GetBool(arg, 0) ? 1 : 0;
            put(&b, 1);
            return true;
        }
        case BUFFER_U64: {
            const int64_t i = ScriptValue_AsInt64(value);
            put(&i, 8);
            return true;
        }
        case BUFFER_STRING:
        case BUFFER_TEXT: {
            const char* text = Arg_GetString(arg, 0);
            if (!text) return false;
            out->bytes = reinterpret_cast<const uint8_t*>(text);
            out->size = static_cast<int64_t>(std::strlen(text)) + (type == BUFFER_STRING ? 1 : 0);
            return true;
        }
        default:
            return false;
    }
}

// The value of a number item read from its bytes (type known, not a string).
void DecodeItem(int32_t type, const uint8_t* b, ScriptValue* out) {
    switch (type) {
        case BUFFER_U8:
        case BUFFER_BOOL: ScriptValue_SetInt32(out, b[0]); return;
        case BUFFER_S8: ScriptValue_SetInt32(out, static_cast<int8_t>(b[0])); return;
        case BUFFER_U16: ScriptValue_SetInt32(out, static_cast<uint16_t>(b[0] | b[1] << 8)); return;
        case BUFFER_S16: ScriptValue_SetInt32(out, static_cast<int16_t>(b[0] | b[1] << 8)); return;
        case BUFFER_F16: {
            const uint16_t h = static_cast<uint16_t>(b[0] | b[1] << 8);
            ScriptValue_SetReal(out, std::bit_cast<float>(Half_ToFloat(h)));
            return;
        }
        default: break;
    }
    uint32_t u32;
    std::memcpy(&u32, b, 4);
    switch (type) {
        case BUFFER_U32: ScriptValue_SetInt64(out, u32); return;
        case BUFFER_S32: ScriptValue_SetInt32(out, static_cast<int32_t>(u32)); return;
        case BUFFER_F32: ScriptValue_SetReal(out, std::bit_cast<float>(u32)); return;
        default: break;
    }
    uint64_t u64;
    std::memcpy(&u64, b, 8);
    if (type == BUFFER_F64) {
        ScriptValue_SetReal(out, std::bit_cast<double>(u64));
    } else {
        ScriptValue_SetInt64(out, static_cast<int64_t>(u64));
    }
}

// Copies n bytes into a block of blockSize from `from`, continuing at its start.
void CopyCyclicIn(uint8_t* block, int64_t blockSize, int64_t from, const uint8_t* bytes, int64_t n) {
    while (n > 0) {
        const int64_t piece = std::min(n, blockSize - from);
        std::memcpy(block + from, bytes, static_cast<size_t>(piece));
        bytes += piece;
        n -= piece;
        from = 0;
    }
}

void CopyCyclicOut(uint8_t* out, const uint8_t* block, int64_t blockSize, int64_t from, int64_t n) {
    while (n > 0) {
        const int64_t piece = std::min(n, blockSize - from);
        std::memcpy(out, block + from, static_cast<size_t>(piece));
        out += piece;
        n -= piece;
        from = 0;
    }
}

int32_t g_decompressLimit = 256 << 20;

}  // namespace

int32_t Buffer_SizeOfType(int32_t type) {
    switch (type) {
        case BUFFER_U8:
        case BUFFER_S8:
        case BUFFER_BOOL: return 1;
        case BUFFER_U16:
        case BUFFER_S16:
        case BUFFER_F16: return 2;
        case BUFFER_U32:
        case BUFFER_S32:
        case BUFFER_F32: return 4;
        case BUFFER_F64:
        case BUFFER_U64: return 8;
        default: return 0;
    }
}

uint16_t Float_ToHalf(uint32_t f) {
    const uint16_t sign = static_cast<uint16_t>((f >> 16) & 0x8000);
    const int32_t exponent = static_cast<int32_t>((f >> 23) & 0xff);
    const uint32_t mantissa = f & 0x7fffff;
    if (exponent == 255) return sign | (mantissa ? 0x7E00 : 0x7C00);
    if ((f & 0x7fffffff) >= 0x477FF000u) return sign | 0x7C00;  // 65520 and above
    const int32_t e = exponent - 127;
    if (e >= -14) {
        // Rounding up may carry into the exponent, which is what it should do.
        const uint32_t half = static_cast<uint32_t>(e + 15) << 10 | mantissa >> 13;
        return static_cast<uint16_t>(sign | (half + ((mantissa >> 12) & 1)));
    }
    if (e < -24) return sign;
    return static_cast<uint16_t>(sign | ((mantissa | 0x800000) >> (-e - 1)));
}

uint32_t Half_ToFloat(uint16_t h) {
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
    const int32_t exponent = (h >> 10) & 0x1f;
    uint32_t mantissa = h & 0x3ff;
    if (exponent == 31) return sign | 0x7F800000u | mantissa << 13;
    if (exponent == 0) {
        if (mantissa == 0) return sign;
        int32_t e = -14;
        while (!(mantissa & 0x400)) {
            mantissa <<= 1;
            --e;
        }
        return sign | static_cast<uint32_t>(e + 127) << 23 | (mantissa & 0x3ff) << 13;
    }
    return sign | static_cast<uint32_t>(exponent - 15 + 127) << 23 | mantissa << 13;
}

void Buffer_SetDecompressLimit(int32_t bytes) { g_decompressLimit = bytes > 0 ? bytes : 0; }
int32_t Buffer_DecompressLimit() { return g_decompressLimit; }

IBuffer::IBuffer(int32_t size_, int32_t kind_, int32_t alignment_) {
    ScriptValue_SetReal(&scratch, 0.0);
    kind = kind_;
    alignment = AlignmentFor(alignment_);
    size_ = std::clamp(size_, 0, kBufferMaxSize);
    rawBlock = MemoryManager_Alloc(static_cast<size_t>(size_) + alignment, kBufferTag, __LINE__, true);
    if (!rawBlock) return;
    rawSize = size_ + alignment;
    const uintptr_t address = reinterpret_cast<uintptr_t>(rawBlock);
    data = static_cast<uint8_t*>(rawBlock) + ((alignment - address % alignment) % alignment);
    size = size_;
}

IBuffer::IBuffer(void* block, int32_t size_, int32_t kind_, int32_t alignment_, bool ownsBlock_) {
    ScriptValue_SetReal(&scratch, 0.0);
    kind = kind_;
    alignment = AlignmentFor(alignment_);
    ownsBlock = ownsBlock_;
    rawBlock = block;
    data = static_cast<uint8_t*>(block);
    size = block && size_ > 0 ? std::min(size_, kBufferMaxSize) : 0;
    rawSize = size + alignment;
}

IBuffer::IBuffer() { ScriptValue_SetReal(&scratch, 0.0); }

IBuffer::~IBuffer() {
    ScriptValue_Free(&scratch);
    if (ownsBlock && rawBlock) MemoryManager_Free(rawBlock);
    rawBlock = nullptr;
    data = nullptr;
    size = rawSize = usedSize = 0;
}

Buffer_Standard::~Buffer_Standard() = default;
Buffer_Fast::~Buffer_Fast() = default;

void IBuffer::NoteUsed(int64_t end) { usedSize = static_cast<int32_t>(std::clamp<int64_t>(end, usedSize, size)); }

void IBuffer::AlignPosition() {
    int64_t p = position;
    if (alignment > 1) p = (p + wrapPhase + alignment - 1) / alignment * alignment - wrapPhase;
    if (kind == BUFFER_WRAP && size > 0 && p >= size) {
        // The phase follows the whole stream's offset, so alignment holds across passes; all
        // passes at once, as a far seek may stand for billions of them.
        const int64_t passes = p / size;
        p -= passes * size;
        wrapPhase = static_cast<int32_t>((wrapPhase + passes % alignment * (size % alignment)) % alignment);
    }
    position = Clamp32(p);
}

bool IBuffer::Resize(int32_t newSize) {
    if (newSize < 0 || newSize > kBufferMaxSize || pinCount > 0) return false;
    void* block = MemoryManager_Alloc(static_cast<size_t>(newSize) + alignment, kBufferTag, __LINE__, true);
    if (!block) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uint8_t* newData = static_cast<uint8_t*>(block) + ((alignment - address % alignment) % alignment);
    const int32_t keep = std::min(size, newSize);
    if (keep > 0) std::memcpy(newData, data, static_cast<size_t>(keep));
    if (ownsBlock && rawBlock) MemoryManager_Free(rawBlock);
    rawBlock = block;
    rawSize = newSize + alignment;
    data = newData;
    size = newSize;
    ownsBlock = true;
    if (position >= newSize) {
        position = 0;
        wrapPhase = 0;
    }
    usedSize = std::min(std::max(usedSize, position), newSize);
    return true;
}

int32_t IBuffer::Write(int32_t type, const ScriptValue* value) {
    AlignPosition();
    if (position >= size && kind != BUFFER_GROW) return -2;
    Item item;
    if (!BuildItem(type, value, &item)) return -1;
    const int64_t end = static_cast<int64_t>(position) + item.size;
    if (end > size) {
        if (kind == BUFFER_GROW) {
            // Doubling keeps a run of appends linear; an empty buffer starts at one byte.
            if (end > kBufferMaxSize) return -2;
            int64_t grown = size > 0 ? size : 1;
            while (grown < end) grown *= 2;
            if (!Resize(static_cast<int32_t>(std::min<int64_t>(grown, kBufferMaxSize)))) return -2;
        } else if (kind != BUFFER_WRAP) {
            return -2;
        }
    }
    if (end > size) {
        // A wrap buffer: the item continues at offset 0, each pass moving the phase on.
        const uint8_t* bytes = item.bytes;
        for (int64_t n = item.size; n > 0;) {
            const int64_t piece = std::min<int64_t>(n, size - position);
            std::memcpy(data + position, bytes, static_cast<size_t>(piece));
            bytes += piece;
            n -= piece;
            position += static_cast<int32_t>(piece);
            if (position == size) {
                position = 0;
                wrapPhase = (wrapPhase + size) % alignment;
            }
        }
        usedSize = size;  // every byte up to the end has been written on the way round
        return 0;
    }
    std::memcpy(data + position, item.bytes, static_cast<size_t>(item.size));
    position = static_cast<int32_t>(end);
    NoteUsed(position);
    return 0;
}

int32_t IBuffer::WriteBlock(int32_t type, const void* bytes, int32_t count) {
    if (type != BUFFER_U8) return -4;
    if (count <= 0 || !bytes) return 0;
    const int64_t start = std::max(position, 0);
    const int64_t end = start + count;
    if (end >= size) {
        if (kind != BUFFER_GROW || end > kBufferMaxSize) return -2;
        if (!Resize(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(2LL * size, end), kBufferMaxSize))))
            return -2;
    }
    std::memcpy(data + start, bytes, static_cast<size_t>(count));
    position = static_cast<int32_t>(end);
    NoteUsed(end);
    return 0;
}

int32_t IBuffer::Read(int32_t type, ScriptValue* out) {
    SetNumber(out, 0.0);
    AlignPosition();
    if (position < 0 || position >= size) {
        SetNumber(out, -3.0);
        return -1;
    }
    if (type == BUFFER_STRING || type == BUFFER_TEXT) {
        const uint8_t* at = data + position;
        const size_t left = static_cast<size_t>(size - position);
        const void* zero = std::memchr(at, 0, left);
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) : left;
        if (zero) {
            ScriptValue_SetString(out, reinterpret_cast<const char*>(at));  // one allocation: the string's own
        } else {
            SetStringFromBytes(out, at, length);
        }
        position = Clamp32(static_cast<int64_t>(position) + static_cast<int64_t>(length) + 1);
        return 0;
    }
    const int32_t itemSize = Buffer_SizeOfType(type);
    if (itemSize == 0) return -1;
    uint8_t bytes[8];
    if (static_cast<int64_t>(position) + itemSize > size) {
        if (kind != BUFFER_WRAP) {
            SetNumber(out, -3.0);
            return -1;
        }
        for (int32_t i = 0; i < itemSize; ++i) {
            bytes[i] = data[position++];
            if (position == size) {
                position = 0;
                wrapPhase = (wrapPhase + size) % alignment;
            }
        }
    } else {
        std::memcpy(bytes, data + position, static_cast<size_t>(itemSize));
        position += itemSize;
    }
    DecodeItem(type, bytes, out);
    return 0;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset) {
    switch (base) {
        case BUFFER_SEEK_START:
            position = std::max(offset, 0);
            wrapPhase = 0;
            break;
        case BUFFER_SEEK_RELATIVE:
            if (kind == BUFFER_WRAP && size > 0) {
                int64_t p = static_cast<int64_t>(position) + offset;
                // Whole passes at once: the phase moves by the size (mod alignment) per pass.
                const int64_t passes = p >= 0 ? p / size : -((-p + size - 1) / size);
                p -= passes * size;
                wrapPhase = static_cast<int32_t>(Wrapped(wrapPhase + Wrapped(passes, alignment) * (size % alignment), alignment));
                position = static_cast<int32_t>(p);
            } else {
                position = Clamp32(std::max<int64_t>(static_cast<int64_t>(position) + offset, 0));
            }
            break;
        case BUFFER_SEEK_END:
            position = size - std::min(std::max(offset, 0), size);
            wrapPhase = 0;
            break;
        default:
            break;
    }
    return position;
}

void IBuffer::Peek(int32_t offset, int32_t type, ScriptValue* out) {
    if (offset < 0 || size <= 0) return;
    const int32_t itemSize = Buffer_SizeOfType(type);
    int64_t at = offset;
    if (kind == BUFFER_WRAP) {
        at %= size;
    } else if (at + itemSize > size) {
        return;
    }
    if (itemSize == 0) {
        ScriptValue_SetReal(out, 0.0);
        return;
    }
    uint8_t bytes[8];
    CopyCyclicOut(bytes, data, size, at, itemSize);
    DecodeItem(type, bytes, out);
}

void IBuffer::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    if (offset < 0 || type < BUFFER_U8 || type > BUFFER_TEXT || size <= 0) return;
    Item item;
    if (!BuildItem(type, value, &item)) return;
    int64_t at = offset;
    if (kind == BUFFER_WRAP) {
        at %= size;
        if (at + item.size > size) {
            CopyCyclicIn(data, size, at, item.bytes, item.size);
            usedSize = size;
            return;
        }
    } else if (at + item.size > size || at >= size) {
        return;
    }
    std::memcpy(data + at, item.bytes, static_cast<size_t>(item.size));
    NoteUsed(at + item.size);
}

void IBuffer::Fill(int32_t offset, int32_t count, int32_t type, const ScriptValue* value, int32_t stride,
                   bool zeroGaps) {
    if (size <= 0 || type < BUFFER_U8 || type > BUFFER_TEXT) return;
    Item item;
    if (!BuildItem(type, value, &item, true)) return;
    int64_t start = offset;
    int64_t n = count < 0 ? size : count;
    if (kind == BUFFER_WRAP) {
        start = Wrapped(start, size);
    } else {
        if (start < 0 || start >= size) return;
        n = std::min<int64_t>(n, size - start);
    }
    const int64_t end = start + n;
    const int64_t step = stride > 0 ? stride : alignment;
    const int64_t itemLength = stride > 0 ? std::min<int64_t>(item.size, stride) : item.size;
    // Places are multiples of the alignment from offset 0, or every stride from the offset.
    auto isPlace = [&](int64_t at) { return stride > 0 ? (at - start) % step == 0 : at % step == 0; };
    auto nextPlace = [&](int64_t at) {
        return stride > 0 ? at + (step - (at - start) % step) : (at / step + 1) * step;
    };
    auto put = [&](int64_t at, const uint8_t* bytes, int64_t length) {
        if (kind == BUFFER_WRAP) {
            CopyCyclicIn(data, size, at % size, bytes, length);
            if (at + length > size) usedSize = size;
        } else {
            std::memcpy(data + at, bytes, static_cast<size_t>(length));
        }
        NoteUsed(at + length);
    };
    static const uint8_t zeros[256] = {};
    for (int64_t at = start; at < end;) {
        if (isPlace(at) && at + itemLength <= end && itemLength > 0) {
            put(at, item.bytes, itemLength);
            at += itemLength;
            continue;
        }
        const int64_t gapEnd = std::min(nextPlace(at), end);
        if (zeroGaps) {
            for (int64_t z = at; z < gapEnd;) {
                const int64_t piece = std::min<int64_t>(gapEnd - z, sizeof zeros);
                put(z, zeros, piece);
                z += piece;
            }
        } else {
            NoteUsed(std::min<int64_t>(gapEnd, size));
        }
        at = gapEnd;
    }
}

int32_t Buffer_CopyFromMemory(IBuffer* buffer, const void* source, int32_t sourceSize, int32_t sourceOffset,
                              int32_t count, int32_t destinationOffset, bool grow, bool destinationWraps,
                              bool sourceWraps) {
    if (!buffer || !source || sourceSize < 1) return -1;
    int64_t n = count < 0 ? sourceSize : count;
    int64_t from = sourceOffset;
    if (sourceWraps) {
        from = Wrapped(from, sourceSize);
    } else {
        from = std::clamp<int64_t>(from, 0, sourceSize - 1);
        n = std::min<int64_t>(n, sourceSize - from);
    }
    int64_t to = std::max(destinationOffset, 0);
    if (grow && buffer->kind == BUFFER_GROW && to + n > buffer->size) {
        if (to + n > kBufferMaxSize || !buffer->Resize(static_cast<int32_t>(to + n))) return -1;
    } else {
        if (buffer->size <= 0) return -1;
        if (destinationWraps) {
            to = Wrapped(destinationOffset, buffer->size);
        } else {
            if (to >= buffer->size) return -1;
            n = std::min<int64_t>(n, buffer->size - to);
        }
    }
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (!destinationWraps && !(sourceWraps && from + n > sourceSize)) {
        std::memmove(buffer->data + to, src + from, static_cast<size_t>(n));
        buffer->usedSize = static_cast<int32_t>(std::clamp<int64_t>(to + n, buffer->usedSize, buffer->size));
        return static_cast<int32_t>(to + n);
    }
    const int64_t dstSize = buffer->size;
    while (n > 0) {
        const int64_t piece = std::min({n, dstSize - to, static_cast<int64_t>(sourceSize) - from});
        std::memmove(buffer->data + to, src + from, static_cast<size_t>(piece));
        n -= piece;
        to += piece;
        from += piece;
        buffer->usedSize = static_cast<int32_t>(std::clamp<int64_t>(to, buffer->usedSize, buffer->size));
        if (to == dstSize) {
            if (!destinationWraps) break;
            to = 0;
        }
        if (from == sourceSize) from = 0;
    }
    return static_cast<int32_t>(dstSize > 0 ? to % dstSize : 0);
}

int32_t Buffer_CopyToMemory(void* destination, int32_t destinationSize, const void* source, int32_t sourceSize,
                            int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool destinationWraps,
                            bool sourceWraps) {
    if (!destination || !source || sourceSize < 1 || destinationSize < 1) return -1;
    // The same walk as into a buffer: a fixed view over the destination block.
    IBuffer view(destination, destinationSize, destinationWraps ? BUFFER_WRAP : BUFFER_FIXED, 1, false);
    return Buffer_CopyFromMemory(&view, source, sourceSize, sourceOffset, count, destinationOffset, false,
                                 destinationWraps, sourceWraps);
}

bool IBuffer::CopyIn(const void* bytes, int32_t byteCount, int32_t sourceOffset, int32_t count,
                     int32_t destinationOffset) {
    if (!bytes) return false;
    Buffer_CopyFromMemory(this, bytes, byteCount, sourceOffset, count, destinationOffset,
                          kind == BUFFER_GROW || size == 0, kind == BUFFER_WRAP, false);
    return true;
}

void IBuffer::CopyTo(int32_t sourceOffset, int32_t count, IBuffer* destination, int32_t destinationOffset) {
    if (!destination || !data) return;
    Buffer_CopyFromMemory(destination, data, size, sourceOffset, count, destinationOffset,
                          destination->kind == BUFFER_GROW || destination->size == 0,
                          destination->kind == BUFFER_WRAP, kind == BUFFER_WRAP);
}

bool IBuffer::GetBytes(uint8_t** outBlock, int32_t* outSize, int32_t offset, int32_t count, bool cyclic) {
    if (!outBlock || !outSize) return false;
    int64_t from = 0;
    int64_t n = 0;
    if (!cyclic) {
        if (usedSize > 0) {
            from = std::clamp<int64_t>(offset, 0, usedSize - 1);
            n = std::min<int64_t>(count < 0 ? usedSize : count, usedSize - from);
        }
    } else if (size > 0) {
        from = Wrapped(offset, size);
        n = count < 0 ? size : count;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(n) + 1, kBufferTag, __LINE__, false));
    if (!block) return false;
    CopyCyclicOut(block, data, size, from, n);
    *outBlock = block;
    *outSize = static_cast<int32_t>(n);
    return true;
}

int32_t IBuffer::ReadBytes(void* memory, int32_t elementSize, int32_t elementCount) {
    const int64_t n = static_cast<int64_t>(elementSize) * elementCount;
    if (n <= 0 || !memory || size <= 0) return 0;
    if (kind == BUFFER_WRAP) {
        const int64_t from = Wrapped(position, size);
        CopyCyclicOut(static_cast<uint8_t*>(memory), data, size, from, n);
        position = static_cast<int32_t>((from + n) % size);
        return Clamp32(n);
    }
    const int64_t from = std::max(position, 0);
    if (from >= size) return 0;
    const int64_t m = std::min<int64_t>(n, size - from);
    std::memcpy(memory, data + from, static_cast<size_t>(m));
    position = static_cast<int32_t>(from + m);
    return static_cast<int32_t>(m);
}

int32_t IBuffer::WriteBytes(const void* memory, int32_t elementSize, int32_t elementCount) {
    int64_t n = static_cast<int64_t>(elementSize) * elementCount;
    if (n <= 0 || !memory) return 0;
    int64_t from = std::max(position, 0);
    if (kind == BUFFER_GROW) {
        if (from + n > size && (from + n > kBufferMaxSize || !Resize(static_cast<int32_t>(from + n)))) return 0;
    } else if (kind == BUFFER_WRAP) {
        if (size <= 0) return 0;
        from = Wrapped(position, size);
        CopyCyclicIn(data, size, from, static_cast<const uint8_t*>(memory), n);
        if (from + n > size) usedSize = size;
        position = static_cast<int32_t>((from + n) % size);
        NoteUsed(from + n);
        return Clamp32(n);
    } else {
        if (size <= 0 || from >= size) return 0;
        n = std::min<int64_t>(n, size - from);
    }
    std::memcpy(data + from, memory, static_cast<size_t>(n));
    position = static_cast<int32_t>(from + n);
    NoteUsed(position);
    return static_cast<int32_t>(n);
}

char* IBuffer::ReadString() {
    Read(BUFFER_STRING, &scratch);
    char* copy = scratch.Kind() == VALUE_STRING ? String_Duplicate(ScriptValue_GetText(&scratch)) : nullptr;
    ScriptValue_FreeAndReset(&scratch);
    return copy;
}

int32_t IBuffer::WriteString(const char* text) {
    ScriptValue_SetString(&scratch, text ? text : "\x04");
    const int32_t result = Write(BUFFER_STRING, &scratch);
    ScriptValue_FreeAndReset(&scratch);
    return result;
}

int32_t Buffer_WriteU64Parts(IBuffer* buffer, uint32_t low, uint32_t high) {
    return Buffer_WriteU64(buffer, static_cast<uint64_t>(high) << 32 | low);
}

int32_t Buffer_WriteU64(IBuffer* buffer, uint64_t value) {
    ScriptValue_SetInt64(&buffer->scratch, static_cast<int64_t>(value));
    return buffer->Write(BUFFER_U64, &buffer->scratch);
}

// ---- Buffer_Fast ----------------------------------------------------------------------------

int32_t Buffer_Fast::Write(int32_t type, const ScriptValue* value) {
    if (type != BUFFER_U8) return -4;
    if (position < 0 || position >= size) return -2;
    data[position++] = static_cast<uint8_t>(Arg_GetInt32(const_cast<ScriptValue*>(value), 0));
    usedSize = std::max(usedSize, position);
    return 0;
}

int32_t Buffer_Fast::Read(int32_t type, ScriptValue* out) {
    SetNumber(out, 0.0);
    if (type != BUFFER_U8) return -4;
    if (position < 0 || position >= size) return -2;
    SetNumber(out, data[position++]);
    return 0;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, ScriptValue* out) {
    SetNumber(out, 0.0);
    if (type == BUFFER_U8 && offset >= 0 && offset < size) SetNumber(out, data[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const ScriptValue* value) {
    if (type != BUFFER_U8 || offset < 0 || offset >= size) return;
    data[offset] = static_cast<uint8_t>(Arg_GetInt32(const_cast<ScriptValue*>(value), 0));
    usedSize = std::max(usedSize, offset + 1);
}
