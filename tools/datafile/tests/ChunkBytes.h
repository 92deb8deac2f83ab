// Reading back words and chunks of a written file in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace datafile_test {

inline uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    if (at + 4 > bytes.size()) throw std::out_of_range("word outside the file");
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The file offset of a chunk's payload; throws when the chunk is absent.
inline size_t PayloadOf(const std::vector<uint8_t>& file, const char* tag) {
    size_t at = 8;
    while (at + 8 <= file.size()) {
        if (std::memcmp(file.data() + at, tag, 4) == 0) return at + 8;
        at += 8 + WordAt(file, at + 4);
    }
    throw std::runtime_error(std::string("no chunk ") + tag);
}

// The zero-terminated text at a file offset.
inline std::string TextAt(const std::vector<uint8_t>& file, size_t at) {
    if (at >= file.size()) throw std::out_of_range("text outside the file");
    const char* p = reinterpret_cast<const char*>(file.data() + at);
    return std::string(p, strnlen(p, file.size() - at));
}

}  // namespace datafile_test
