// The project's data-file writer: builds a game data file in memory, chunk by chunk. Each
// chunk kind has its own writer function (see the other headers here) on top of this core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datafile {

// A position in the file that is known later (a record written after the reference to it).
struct Label {
    int32_t id = -1;
};

class DataFileWriter {
public:
    DataFileWriter();

    // ---- raw little-endian output at the end of the file ----
    void U8(uint8_t v);
    void U16(uint16_t v);
    void I16(int16_t v);
    void U32(uint32_t v);
    void I32(int32_t v);
    void U64(uint64_t v);
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t size);
    void Zeros(size_t count);
    void AlignTo(size_t alignment);  // pads with zeros

    // Absolute offset of the next byte written (from the start of the file).
    uint32_t Position() const { return static_cast<uint32_t>(m_data.size()); }
    void PatchU32(uint32_t at, uint32_t v);

    // ---- chunks ----
    // Writes the tag and a length placeholder; EndChunk patches the length.
    void BeginChunk(const char tag[4]);
    void EndChunk();

    // ---- references ----
    // A 4-byte absolute offset of a string's text in the string chunk (0 for none). The
    // text is stored once however often it is referenced.
    void StringRef(const std::string& text);
    void NullRef() { U32(0); }
    Label NewLabel();
    // The label's position is the current position.
    void Bind(Label label);
    // A 4-byte absolute offset of the label's position, patched when the file is finished.
    void LabelRef(Label label);
    // A list of count offsets followed by the records: writes the count and count label
    // references and returns the labels to bind in order.
    std::vector<Label> OffsetList(size_t count);

    // Writes the string chunk ("STRG": count, offsets, then each string as uint32 length,
    // bytes and a zero), patches every reference, fixes the container length and returns
    // the file. The writer is empty afterwards.
    std::vector<uint8_t> Finish();

    // Strings referenced so far, in the order of their first reference.
    const std::vector<std::string>& Strings() const { return m_strings; }

private:
    struct Fixup {
        uint32_t at;
        int32_t target;  // label id, or string index when isString
        bool isString;
    };

    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_labels;  // position per label id; UINT32_MAX while unbound
    std::vector<Fixup> m_fixups;
    std::vector<std::string> m_strings;
    std::map<std::string, int32_t> m_stringIndex;
    uint32_t m_chunkStart = 0;
    bool m_inChunk = false;
};

}  // namespace datafile
