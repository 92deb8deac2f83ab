// Reading one chunk of the game data file. The file is outside input: every offset, count and
// length taken from it is checked against the file before anything is read at it.
//
// A reader function reads its records like the layout it follows:
//
//     const CChunkList objects = reader.PayloadList();
//     for (uint32_t i = 0; i < objects.Count(); ++i) {
//         const CChunkRecord record = objects.Record(i, 32, "a field lies outside the file");
//         if (!record) continue;  // offset 0: no object, or the chunk is damaged
//         object->SetName(record.Text(0, "a name lies outside the file"));
//         object->depth = record.I32(16);
//         ...
//     }
//     return reader.Ok();
//
// The first damage found is kept: from then on every record is absent, every list empty and
// every text null, so a reader may finish its loop and answer reader.Ok() at the end. A damage
// text of CHUNK_OPTIONAL marks a part the chunk may lack: outside the file it reads as absent
// and the chunk is not damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CChunkList;
class CChunkReader;

constexpr const char* CHUNK_OPTIONAL = nullptr;

// A checked span of the file: a chunk's payload, a record an offset pointed at, or a part of
// one. Field offsets are relative to its start; a field outside the span reads as 0 and
// damages the chunk. An absent record (offset 0, or outside the file) reads as zeros.
class CChunkRecord {
public:
    CChunkRecord() = default;
    explicit operator bool() const { return m_reader != nullptr; }
    uint32_t Offset() const { return m_offset; }  // from the start of the file
    uint32_t Size() const { return m_size; }
    // The span's first byte, for records read or patched in place; null when absent.
    uint8_t* Data() const;

    // Fields are copied out as they lie: the file is little-endian, as is every target.
    uint8_t U8(uint32_t at) const { return Load<uint8_t>(at); }
    int16_t I16(uint32_t at) const { return Load<int16_t>(at); }
    uint32_t U32(uint32_t at) const { return Load<uint32_t>(at); }
    int32_t I32(uint32_t at) const { return Load<int32_t>(at); }
    uint64_t U64(uint32_t at) const { return Load<uint64_t>(at); }
    float F32(uint32_t at) const { return Load<float>(at); }
    bool Bool(uint32_t at) const { return U32(at) != 0; }
    void PutI16(uint32_t at, int16_t value) const { Store(at, value); }
    void PutU32(uint32_t at, uint32_t value) const { Store(at, value); }

    // What the offset word at field `at` points at (see CChunkReader).
    const char* Text(uint32_t at, const char* damage) const;
    CChunkRecord Record(uint32_t at, uint64_t bytes, const char* damage) const;
    CChunkList List(uint32_t at, uint32_t stride, const char* damage) const;
    // `bytes` bytes at `at` from this span's start, which may run on past its end (the
    // variable parts of a record); they must lie inside the file.
    CChunkRecord Part(int64_t at, uint64_t bytes, const char* damage) const;
    // A count at `at` from this span's start, then count entries of `stride` bytes.
    CChunkList ListAt(int64_t at, uint32_t stride, const char* damage) const;
    // Marks the chunk damaged (CChunkReader::Damaged); false.
    bool Damaged(const char* why) const;

private:
    friend class CChunkReader;
    friend class CChunkList;
    CChunkRecord(CChunkReader* reader, uint32_t offset, uint32_t size)
        : m_reader(reader), m_offset(offset), m_size(size) {}
    bool Field(uint32_t at, uint32_t bytes) const {
        return m_reader && (at <= m_size && bytes <= m_size - at ? true : Overrun());
    }
    bool Overrun() const;
    template <class T>
    T Load(uint32_t at) const {
        T value{};
        if (Field(at, sizeof(T))) std::memcpy(&value, Data() + at, sizeof(T));
        return value;
    }
    template <class T>
    void Store(uint32_t at, T value) const {
        if (Field(at, sizeof(T))) std::memcpy(Data() + at, &value, sizeof(T));
    }

    CChunkReader* m_reader = nullptr;
    uint32_t m_offset = 0;
    uint32_t m_size = 0;
};

// A count and that many entries of `stride` bytes, all inside the file (or the chunk, for the
// payload's own list). Tables of offsets have a stride of 4.
class CChunkList {
public:
    CChunkList() = default;
    uint32_t Count() const { return m_count; }
    // The first entry, for lists used in place; null for an absent list.
    uint8_t* Data() const;
    // Entry i itself (a pair, a point); absent outside the list.
    CChunkRecord Entry(uint32_t i) const;
    // The first word of entry i; 0 outside the list.
    uint32_t Word(uint32_t i) const { return Entry(i).U32(0); }
    // What the offset in entry i points at; absent (or null) for offset 0.
    CChunkRecord Record(uint32_t i, uint64_t bytes, const char* damage) const;
    const char* Text(uint32_t i, const char* damage) const;

private:
    friend class CChunkReader;
    CChunkList(CChunkReader* reader, uint32_t first, uint32_t count, uint32_t stride)
        : m_reader(reader), m_first(first), m_count(count), m_stride(stride) {}

    CChunkReader* m_reader = nullptr;
    uint32_t m_first = 0;  // offset of entry 0
    uint32_t m_count = 0;
    uint32_t m_stride = 4;
};

class CChunkReader {
public:
    // The chunk whose payload starts at `payload`, with frames already checked to lie inside
    // the image. The image is writable: some chunks are patched in place.
    CChunkReader(uint8_t* image, size_t size, uint32_t tag, uint32_t payload, uint32_t length);
    CChunkReader(const CChunkReader&) = delete;
    CChunkReader& operator=(const CChunkReader&) = delete;

    uint32_t Tag() const { return m_tag; }
    // The tag as text; bytes outside printable ASCII show as '?'.
    const char* TagText() const { return m_tagText; }
    CChunkRecord Payload();
    // The payload's own table at `at`: a count, then count entries of `stride` bytes inside
    // the chunk. "no count" when the chunk ends before the count.
    CChunkList PayloadList(uint32_t at = 0, uint32_t stride = 4, const char* damage = "count larger than the chunk");

    // `bytes` bytes at an offset of the file, whatever its value.
    CChunkRecord At(uint64_t offset, uint64_t bytes, const char* damage);
    // The record an offset read from the file points at: absent for offset 0.
    CChunkRecord Record(uint32_t offset, uint64_t bytes, const char* damage);
    // The zero-terminated text at an offset: null for offset 0; it must end inside the file.
    const char* Text(uint32_t offset, const char* damage);
    // The list at an offset: empty for offset 0.
    CChunkList List(uint32_t offset, uint32_t stride, const char* damage);

    // Marks the chunk damaged; the first reason is kept. Returns false.
    bool Damaged(const char* why);
    // A load error with a message of its own (a name that cannot be bound). Returns false.
    bool FailLoad(const char* message);
    bool Ok() const { return !m_failed; }
    // The load error the chunk ended in, empty while Ok().
    const char* FailureMessage() const { return m_message; }

    uint8_t* Image() const { return m_image; }
    size_t Size() const { return m_size; }

private:
    friend class CChunkRecord;
    friend class CChunkList;
    bool Has(uint64_t offset, uint64_t bytes) const { return offset <= m_size && bytes <= m_size - offset; }
    CChunkList MakeList(uint64_t offset, uint64_t end, uint32_t stride, const char* damage);
    // A part that is not there: damage, unless the part is optional.
    void Missing(const char* damage);

    uint8_t* m_image;
    size_t m_size;
    uint32_t m_tag;
    uint32_t m_payload;
    uint32_t m_length;
    bool m_failed = false;
    char m_tagText[5];
    char m_message[512] = {};
};

inline uint8_t* CChunkRecord::Data() const { return m_reader ? m_reader->m_image + m_offset : nullptr; }

inline CChunkRecord CChunkList::Entry(uint32_t i) const {
    if (!m_reader || i >= m_count) return {};
    // The whole list was checked when it was made.
    return CChunkRecord(m_reader, static_cast<uint32_t>(m_first + static_cast<uint64_t>(i) * m_stride), m_stride);
}
