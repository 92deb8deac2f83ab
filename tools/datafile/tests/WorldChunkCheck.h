// Bounds-checked reading of a finished data file for the structure checks of the world
// chunk tests: every read fails the test instead of leaving the buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datafile_test {

using File = std::vector<uint8_t>;

struct ChunkSpan {
    uint32_t begin = 0;  // first payload byte
    uint32_t end = 0;    // one past the last payload byte
    bool Contains(uint32_t offset, uint32_t size) const {
        return offset >= begin && offset <= end && size <= end - offset;
    }
};

inline uint32_t CheckedWord(const File& f, uint32_t at) {
    if (at > f.size() || f.size() - at < 4) {
        ADD_FAILURE() << "read of 4 bytes at " << at << " outside a file of " << f.size();
        return 0;
    }
    uint32_t v;
    std::memcpy(&v, &f[at], 4);
    return v;
}

// Walks the container: its length must match the file and the chunks must tile it exactly.
inline ChunkSpan CheckedChunk(const File& f, const char tag[4]) {
    ChunkSpan found;
    EXPECT_EQ(CheckedWord(f, 4), f.size() - 8) << "container length";
    uint32_t at = 8;
    while (at < f.size()) {
        const uint32_t length = CheckedWord(f, at + 4);
        EXPECT_LE(uint64_t{at} + 8 + length, f.size()) << "chunk at " << at << " overruns the file";
        if (std::memcmp(&f[at], tag, 4) == 0) found = {at + 8, at + 8 + length};
        at += 8 + length;
    }
    EXPECT_EQ(at, f.size()) << "chunks do not end at the end of the file";
    EXPECT_NE(found.begin, 0u) << "no chunk " << std::string(tag, 4);
    return found;
}

// The text a string offset points at; it must lie in STRG behind its length word.
inline std::string CheckedText(const File& f, uint32_t offset) {
    const ChunkSpan strings = CheckedChunk(f, "STRG");
    if (!strings.Contains(offset - 4, 4)) {
        ADD_FAILURE() << "string offset " << offset << " outside the string chunk";
        return {};
    }
    const uint32_t length = CheckedWord(f, offset - 4);
    if (!strings.Contains(offset, length + 1) || f[offset + length] != 0) {
        ADD_FAILURE() << "string at " << offset << " does not fit or is not terminated";
        return {};
    }
    return std::string(reinterpret_cast<const char*>(&f[offset]), length);
}

}  // namespace datafile_test
