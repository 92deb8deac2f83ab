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

// A string value from bytes that need not be terminated.
void SetStringFromBytes(ScriptValue* out, const uint8_t* bytes, size_t length, bool terminated) {
    if (terminated) {
        ScriptValue_SetString(out, reinterpret_cast<const char*>(bytes));
        return;
    }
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

}  // namespace

IBuffer::IBuffer(int32_t size_, int32_t kind_, int32_t alignment_) {
    ScriptValue_SetReal(&scratch, 0.0);
    kind = kind_;
    alignment = AlignmentFor(alignment_);
    if (size_ < 0) size_ = 0;
    const int64_t raw = static_cast<int64_t>(size_) + alignment;
    if (raw > INT32_MAX) return;
    rawBlock = MemoryManager_Alloc(static_cast<size_t>(raw), kBufferTag, __LINE__, true);
    if (!rawBlock) return;
    rawSize = static_cast<int32_t>(raw);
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
    size = block && size_ > 0 ? size_ : 0;
    rawSize = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(size) + alignment, INT32_MAX));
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

void IBuffer::AlignPosition() {
    if (alignment <= 1) return;
    const int64_t p = static_cast<int64_t>(position) + wrapPhase;
    const int64_t aligned = (p + alignment - 1) / alignment * alignment - wrapPhase;
    position = static_cast<int32_t>(std::min<int64_t>(aligned, INT32_MAX));
}

void IBuffer::Resize(int32_t newSize) {
    if (newSize < 0) newSize = 0;
    const int64_t raw = static_cast<int64_t>(newSize) + alignment;
    if (raw > INT32_MAX) return;
    void* block = MemoryManager_Alloc(static_cast<size_t>(raw), kBufferTag, __LINE__, true);
    if (!block) return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    uint8_t* newData = static_cast<uint8_t*>(block) + ((alignment - address % alignment) % alignment);
    const int32_t keep = std::min(size, newSize);
    if (keep > 0) std::memcpy(newData, data, static_cast<size_t>(keep));
    if (ownsBlock && rawBlock) MemoryManager_Free(rawBlock);
    rawBlock = block;
    rawSize = static_cast<int32_t>(raw);
    data = newData;
    size = newSize;
    ownsBlock = true;
    if (position >= newSize) {
        position = 0;
        wrapPhase = 0;
    }
    usedSize = std::min(std::max(usedSize, position), newSize);
}

// Grow buffers double until the item fits; every other kind needs the room to be there.
bool IBuffer::MakeRoom(int64_t itemSize) {
    const int64_t need = static_cast<int64_t>(position) + itemSize;
    if (need <= size) return true;
    if (kind != BUFFER_GROW) return false;
    const int64_t limit = static_cast<int64_t>(INT32_MAX) - alignment;
    if (need > limit) return false;
    int64_t grown = size > 0 ? size : 1;
    while (grown < need) grown *= 2;
    if (grown > limit) grown = limit;
    Resize(static_cast<int32_t>(grown));
    return need <= size;
}

int32_t IBuffer::Write(int32_t type, const ScriptValue* value) {
    AlignPosition();
    if (position >= size && kind != BUFFER_GROW) return -2;
    // The readers take an argument array; the value is read as its only element.
    ScriptValue* arg = const_cast<ScriptValue*>(value);
    uint8_t item[8];
    const uint8_t* bytes = item;
    int64_t itemSize;
    switch (type) {
        case BUFFER_S32: {
            const int32_t i = Arg_GetInt32(arg, 0);
            std::memcpy(item, &i, 4);
            itemSize = 4;
            break;
        }
        case BUFFER_F64: {
            const double d = Arg_GetReal(arg, 0);
            std::memcpy(item, &d, 8);
            itemSize = 8;
            break;
        }
        case BUFFER_U64: {
            const int64_t i = ScriptValue_AsInt64(value);
            std::memcpy(item, &i, 8);
            itemSize = 8;
            break;
        }
        case BUFFER_STRING: {
            const char* text = Arg_GetString(arg, 0);
            if (!text) return -1;
            bytes = reinterpret_cast<const uint8_t*>(text);
            itemSize = static_cast<int64_t>(std::strlen(text)) + 1;
            break;
        }
        default:
            return -1;
    }
    if (!MakeRoom(itemSize)) return -2;
    std::memcpy(data + position, bytes, static_cast<size_t>(itemSize));
    position += static_cast<int32_t>(itemSize);
    usedSize = std::min(std::max(usedSize, position), size);
    return 0;
}

int32_t IBuffer::Read(int32_t type, ScriptValue* out) {
    SetNumber(out, 0.0);
    AlignPosition();
    if (position >= size) {
        SetNumber(out, -3.0);
        return -1;
    }
    const uint8_t* at = data + position;
    const int32_t left = size - position;
    if (type == BUFFER_STRING || type == BUFFER_TEXT) {
        const void* zero = std::memchr(at, 0, static_cast<size_t>(left));
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at)
                                   : static_cast<size_t>(left);
        SetStringFromBytes(out, at, length, zero != nullptr);
        position = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(position) + length + 1, INT32_MAX));
        return 0;
    }
    int32_t itemSize;
    switch (type) {
        case BUFFER_S32: itemSize = 4; break;
        case BUFFER_F64:
        case BUFFER_U64: itemSize = 8; break;
        default: return -1;
    }
    if (itemSize > left) {
        SetNumber(out, -3.0);
        return -1;
    }
    if (type == BUFFER_S32) {
        int32_t i;
        std::memcpy(&i, at, 4);
        ScriptValue_SetInt32(out, i);
    } else if (type == BUFFER_F64) {
        double d;
        std::memcpy(&d, at, 8);
        ScriptValue_SetReal(out, d);
    } else {
        int64_t i;
        std::memcpy(&i, at, 8);
        ScriptValue_SetInt64(out, i);
    }
    position += itemSize;
    return 0;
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
