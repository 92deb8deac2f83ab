#include "engine/Files/Support/SupportStream.h"

#include <zlib.h>

#include <cstring>

#include "engine/Files/Support/DebugOutput.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

SupportStream::SupportStream(int64_t initialSize) {
    if (initialSize > 0) {
        m_data = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(initialSize), __FILE__, __LINE__, true));
        if (!m_data) Engine_OutOfMemoryHandler(static_cast<size_t>(initialSize));
        m_size = initialSize;
    }
}

SupportStream::~SupportStream() {
    if (!m_borrowed) MemoryManager_Free(m_data);
}

void SupportStream::Attach(uint8_t* data, int64_t size, bool borrowed) {
    if (!m_borrowed) MemoryManager_Free(m_data);
    m_data = data;
    m_size = data ? size : 0;
    m_position = 0;
    m_borrowed = borrowed;
}

int64_t SupportStream::Seek(int64_t offset, int32_t origin) {
    switch (origin & 0xFFFF) {
        case 0: m_position = offset; break;
        case 1: m_position += offset; break;
        case 2: m_position = m_size + offset; break;
        default: break;
    }
    return m_position;
}

void SupportStream::Truncate(int64_t size) {
    if (size < 0 || size >= m_size) return;
    m_size = size;
    if (m_position > m_size) m_position = m_size;
}

int64_t SupportStream::Read(void* memory, int64_t n) {
    if (!memory || n <= 0) return 0;
    const int64_t count = n < Remaining() ? n : Remaining();
    if (count <= 0) return 0;
    std::memcpy(memory, m_data + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int32_t SupportStream::ReadInteger() {
    if (Remaining() < 4) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_data[m_position + i]) << (8 * i);
    m_position += 4;
    return static_cast<int32_t>(v);
}

int64_t SupportStream::ReadInt64() {
    if (Remaining() < 8) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(m_data[m_position + i]) << (8 * i);
    m_position += 8;
    return static_cast<int64_t>(v);
}

double SupportStream::ReadDouble() {
    if (Remaining() < 8) return 0.0;
    const int64_t bits = ReadInt64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

char* SupportStream::ReadString() {
    // A length whose high bytes are missing reads its low bytes and ends at the stream's end.
    uint32_t length = 0;
    const int64_t lengthBytes = Remaining() < 4 ? Remaining() : 4;
    for (int64_t i = 0; i < lengthBytes; ++i) length |= static_cast<uint32_t>(m_data[m_position + i]) << (8 * i);
    m_position += lengthBytes;
    if (length == 0) return nullptr;
    // The text holds what is there: a length from outside never sizes the block on its own.
    const int64_t take = static_cast<int64_t>(length) < Remaining() ? static_cast<int64_t>(length) : Remaining();
    auto* text = static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(take) + 1, __FILE__, __LINE__, true));
    if (!text) Engine_OutOfMemoryHandler(static_cast<size_t>(take) + 1);
    Read(text, take);
    return text;
}

bool SupportStream::Reserve(int64_t bytes) {
    if (m_position < 0) return false;
    if (m_size - m_position >= bytes) return true;
    const int64_t wanted = m_size * 2 > m_position + bytes ? m_size * 2 : m_position + bytes;
    if (m_borrowed) {
        // A borrowed block is never reallocated in place: the stream takes a copy of its own.
        auto* copy = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(wanted), __FILE__, __LINE__, true));
        if (!copy) return false;
        if (m_data) std::memcpy(copy, m_data, static_cast<size_t>(m_size));
        m_data = copy;
        m_borrowed = false;
    } else if (!MemoryManager_ReallocPtr(reinterpret_cast<void**>(&m_data), static_cast<size_t>(wanted), __FILE__, __LINE__)) {
        return false;
    }
    // A position past the end leaves a gap, which reads as zeros.
    std::memset(m_data + m_size, 0, static_cast<size_t>(wanted - m_size));
    m_size = wanted;
    return true;
}

int64_t SupportStream::Write(const void* bytes, int64_t n) {
    if (!bytes || n <= 0 || !Reserve(n)) return 0;
    std::memcpy(m_data + m_position, bytes, static_cast<size_t>(n));
    m_position += n;
    return n;
}

void SupportStream::WriteInteger(int32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    Write(bytes, 4);
}

void SupportStream::WriteInt64(int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    Write(bytes, 8);
}

void SupportStream::WriteDouble(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteInt64(bits);
}

void SupportStream::WriteString(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    WriteInteger(static_cast<int32_t>(length));
    Write(text, static_cast<int64_t>(length));
}

char* SupportStream::ToHex() const {
    if (m_position <= 0) return nullptr;
    // Only bytes that are there: a position set past the end spells no more than the data.
    const auto bytes = static_cast<size_t>(m_position < m_size ? m_position : m_size);
    auto* text = static_cast<char*>(MemoryManager_Alloc(bytes * 2 + 1, __FILE__, __LINE__, false));
    if (!text) Engine_OutOfMemoryHandler(bytes * 2 + 1);
    for (size_t i = 0; i < bytes; ++i) {
        text[2 * i] = kHexDigits[m_data[i] >> 4];
        text[2 * i + 1] = kHexDigits[m_data[i] & 15];
    }
    text[bytes * 2] = '\0';
    return text;
}

void SupportStream::FromHex(const char* text) {
    if (!text || !*text) return;
    size_t pairs = 0;
    while (HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0) ++pairs;
    uint8_t* data = m_borrowed ? nullptr : m_data;
    if (pairs > 0 && !MemoryManager_ReallocPtr(reinterpret_cast<void**>(&data), pairs, __FILE__, __LINE__))
        Engine_OutOfMemoryHandler(pairs);
    for (size_t i = 0; i < pairs; ++i)
        data[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
    m_data = data;
    m_borrowed = false;
    m_size = static_cast<int64_t>(pairs);
    m_position = 0;
}

int64_t SupportStream::CopyFrom(SupportStream* source, int64_t count, bool borrow) {
    if (!source || source == this) return 0;
    if (count == 0) {
        const int64_t taken = Write(source->m_data, source->m_size);
        source->m_position = source->m_size;
        return taken;
    }
    // A count from outside never reaches past the source's bytes.
    const int64_t left = source->Remaining();
    const int64_t take = count > 0 && count < left ? count : left;
    if (borrow) {
        Attach(take > 0 ? source->m_data + source->m_position : nullptr, take, true);
        source->m_position += take;
        return take;
    }
    const int64_t taken = Write(source->m_data + source->m_position, take);
    source->m_position += taken;
    return taken;
}

namespace {

constexpr const char* kInflateTag = "Files/Support/Support_Stream";
constexpr int64_t kInflateChunk = 16384;

voidpf InflateAlloc(voidpf, uInt items, uInt size) {
    return MemoryManager_Alloc(static_cast<size_t>(items) * size, kInflateTag, __LINE__, true);
}

void InflateFree(voidpf, voidpf block) { MemoryManager_Free(block); }

}  // namespace

int SupportStream_Inflate(SupportStream* source, SupportStream* destination, int64_t maxOutput) {
    if (!source || !destination) return Z_STREAM_ERROR;
    z_stream z = {};
    z.zalloc = InflateAlloc;
    z.zfree = InflateFree;
    int result = inflateInit(&z);
    if (result != Z_OK) return result;
    uint8_t output[kInflateChunk];
    int64_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK && source->Remaining() > 0) {
        const int64_t chunk = source->Remaining() < kInflateChunk ? source->Remaining() : kInflateChunk;
        z.next_in = source->GetData() + source->GetPosition();
        z.avail_in = static_cast<uInt>(chunk);
        source->SetPosition(source->GetPosition() + chunk);
        do {
            z.next_out = output;
            z.avail_out = sizeof output;
            status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) break;
            const int64_t bytes = static_cast<int64_t>(sizeof output - z.avail_out);
            produced += bytes;
            if (produced > maxOutput) {
                Platform_DebugOutput("Inflated data larger than %lld bytes is refused\n", static_cast<long long>(maxOutput));
                status = -1;
                break;
            }
            if (bytes > 0 && destination->Write(output, bytes) != bytes) {
                status = -1;
                break;
            }
        } while (z.avail_out == 0 && status == Z_OK);
        // Input zlib could not take (a buffer error with none left over) ends the loop too.
        if (status == Z_BUF_ERROR) status = Z_OK;
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) return 0;
    return status < 0 ? status : Z_DATA_ERROR;
}

SupportStream* SupportStream_ZDecompress(SupportStream* source) {
    if (!source) return nullptr;
    uint32_t length = 0;
    if (source->Remaining() >= 4) length = static_cast<uint32_t>(source->ReadInteger());
    SupportStream* input = new SupportStream();
    if (length != 0) {
        // The stored length is checked against the bytes present before it is trusted.
        if (length > source->Remaining()) {
            Platform_DebugOutput("ZDecompressStream: a record of %u bytes holds only %lld\n", length,
                                 static_cast<long long>(source->Remaining()));
            delete input;
            return nullptr;
        }
        input->CopyFrom(source, length, true);
    } else {
        input->CopyFrom(source, 0, false);
        input->SetPosition(0);
    }
    Platform_DebugOutput("ZDecompressStream %d\n", static_cast<int32_t>(length));
    SupportStream* output = new SupportStream();
    const int result = SupportStream_Inflate(input, output);
    delete input;
    if (result != 0) {
        delete output;
        return nullptr;
    }
    Platform_DebugOutput("Done ZDecompressStream\n");
    // Growth doubles the size: the stream ends where the inflated bytes do.
    output->Truncate(output->GetPosition());
    output->SetPosition(0);
    return output;
}
