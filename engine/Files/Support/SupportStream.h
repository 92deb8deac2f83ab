// The engine's growable in-memory byte stream: little-endian integers, doubles and
// length-prefixed texts, the hexadecimal text form the data structures are saved in, whole
// files, and zlib data inflated into a new stream. Reads never fail loudly: bytes that are not
// there (or a position outside the data) read as 0 or as no text.
#pragma once

#include <cstddef>
#include <cstdint>

class SupportStream {
public:
    explicit SupportStream(int64_t initialSize = 0);  // zero-filled
    ~SupportStream();
    SupportStream(const SupportStream&) = delete;
    SupportStream& operator=(const SupportStream&) = delete;

    // Uses the bytes as the stream's data (position 0); the stream frees them only when not
    // borrowed.
    void Attach(uint8_t* data, int64_t size, bool borrowed);
    uint8_t* GetData() const { return m_data; }
    int64_t GetSize() const { return m_size; }
    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position) { m_position = position; }
    // Origin 0: from the start, 1: from the position, 2: from the end; any other origin (only
    // its low 16 bits count) leaves the position. Returns the new position.
    int64_t Seek(int64_t offset, int32_t origin);
    // Drops the bytes from size on (nothing when size is not below the current size); the
    // position is kept within the data.
    void Truncate(int64_t size);
    // Bytes between the position and the end (0 when the position is outside the data).
    int64_t Remaining() const { return m_position >= 0 && m_position < m_size ? m_size - m_position : 0; }

    // Copies up to n bytes from the position and advances; returns the bytes copied.
    int64_t Read(void* memory, int64_t n);
    // 0 (position unchanged) when fewer bytes than the value's width remain.
    int32_t ReadInteger();
    int64_t ReadInt64();
    double ReadDouble();
    // A 32-bit length, then that many bytes as a new zero-terminated text (memory manager);
    // null for length 0. A length beyond the stream's end reads the bytes that are there.
    char* ReadString();

    // Returns n, or 0 for null bytes, n <= 0 or a failed growth.
    int64_t Write(const void* bytes, int64_t n);
    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    void WriteString(const char* text);  // null writes length 0

    // A new upper-case text spelling the bytes before the position; null when the position
    // is 0.
    char* ToHex() const;
    // The bytes of the leading pairs of hexadecimal digits (either case) up to the first
    // other character; an odd last digit is ignored, an empty text changes nothing. Position 0.
    void FromHex(const char* text);

    // Replaces the data with the whole file after its first skip bytes: from the save area when
    // it is there, else from the bundle; a file found in neither (or shorter than skip) leaves
    // the stream empty. The position is kept. Defined with the file sandbox
    // (engine/Files/Base), so only code at or above it calls it.
    void LoadFile(const char* fileName, int64_t skip);
    // count 0: appends the whole source and moves its position to its end. borrow: becomes a
    // view of the source's next count bytes (at most what is left there). Otherwise appends up
    // to count bytes from the source's position. Returns the bytes taken; the source's
    // position moves over them.
    int64_t CopyFrom(SupportStream* source, int64_t count, bool borrow);

private:
    bool Reserve(int64_t bytes);  // room for bytes more at the position

    bool m_borrowed = false;
    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

// Inflates the zlib stream (RFC 1950) at the source's position onto the end of destination.
// 0 at the stream's end; zlib's negative codes, or -1 when a write fails or the output would
// pass maxOutput bytes.
constexpr int64_t kSupportStreamMaxInflate = int64_t{256} << 20;
int SupportStream_Inflate(SupportStream* source, SupportStream* destination,
                          int64_t maxOutput = kSupportStreamMaxInflate);
// The compressed record at the source's position: a 32-bit little-endian length L and a zlib
// stream of L bytes (L = 0: the whole source from its start). A new stream at position 0 with
// the inflated bytes (its size is their number, never the spare room growth left), or null when
// the record is damaged or longer than the bytes present.
SupportStream* SupportStream_ZDecompress(SupportStream* source);
