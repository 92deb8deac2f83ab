// The engine's growable in-memory byte stream: little-endian integers, doubles and
// length-prefixed texts, and the hexadecimal text form the data structures are saved in.
// Reads never fail loudly: bytes that are not there read as 0 or as no text.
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
    // Bytes between the position and the end (0 when the position is past it).
    int64_t Remaining() const { return m_position < m_size ? m_size - m_position : 0; }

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

private:
    bool Reserve(int64_t bytes);  // room for bytes more at the position

    bool m_borrowed = false;
    uint8_t* m_data = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
};
