// Hand-written expected bytes for the chunk fixtures: every value and offset is typed in
// by whoever worked the layout out, never taken from the writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace datafile_test {

class Golden {
public:
    Golden& Tag(const char* tag) {
        m_bytes.insert(m_bytes.end(), tag, tag + 4);
        return *this;
    }
    Golden& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Golden& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Golden& U16(uint16_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Golden& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    Golden& Raw(std::initializer_list<uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes);
        return *this;
    }
    Golden& Zeros(size_t n) {
        m_bytes.resize(m_bytes.size() + n, 0);
        return *this;
    }
    // A zero-terminated text (the STRG record's text part).
    Golden& Text(const char* s) {
        m_bytes.insert(m_bytes.end(), s, s + std::strlen(s) + 1);
        return *this;
    }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

}  // namespace datafile_test
