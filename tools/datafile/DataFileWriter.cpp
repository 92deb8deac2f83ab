#include "tools/datafile/DataFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace datafile {

namespace {
constexpr uint32_t kUnbound = UINT32_MAX;
}

DataFileWriter::DataFileWriter() {
    m_data.reserve(4096);
    Bytes("FORM", 4);
    U32(0);  // container length, fixed by Finish
}

void DataFileWriter::U8(uint8_t v) { m_data.push_back(v); }
void DataFileWriter::U16(uint16_t v) { Bytes(&v, 2); }
void DataFileWriter::I16(int16_t v) { Bytes(&v, 2); }
void DataFileWriter::U32(uint32_t v) { Bytes(&v, 4); }
void DataFileWriter::I32(int32_t v) { Bytes(&v, 4); }
void DataFileWriter::U64(uint64_t v) { Bytes(&v, 8); }
void DataFileWriter::F32(float v) { Bytes(&v, 4); }
void DataFileWriter::F64(double v) { Bytes(&v, 8); }

// The file format is little-endian, as is every machine this builds on.
void DataFileWriter::Bytes(const void* data, size_t size) {
    // Offsets in the file are 32-bit: a file that outgrows them cannot be written.
    if (size > UINT32_MAX - m_data.size()) throw std::length_error("data file larger than 4 GiB");
    const auto* p = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), p, p + size);
}

void DataFileWriter::Zeros(size_t count) {
    if (count > UINT32_MAX - m_data.size()) throw std::length_error("data file larger than 4 GiB");
    m_data.resize(m_data.size() + count, 0);
}

void DataFileWriter::AlignTo(size_t alignment) {
    while (alignment > 1 && m_data.size() % alignment != 0) m_data.push_back(0);
}

void DataFileWriter::PatchU32(uint32_t at, uint32_t v) {
    if (at + 4 > m_data.size()) throw std::out_of_range("patch outside the file");
    std::memcpy(&m_data[at], &v, 4);
}

void DataFileWriter::BeginChunk(const char tag[4]) {
    if (m_inChunk) throw std::logic_error("chunks do not nest");
    Bytes(tag, 4);
    U32(0);
    m_chunkStart = Position();
    m_inChunk = true;
}

void DataFileWriter::EndChunk() {
    if (!m_inChunk) throw std::logic_error("no chunk to end");
    PatchU32(m_chunkStart - 4, Position() - m_chunkStart);
    m_inChunk = false;
}

void DataFileWriter::StringRef(const std::string& text) {
    auto [it, added] = m_stringIndex.emplace(text, static_cast<int32_t>(m_strings.size()));
    if (added) m_strings.push_back(text);
    m_fixups.push_back({Position(), it->second, true});
    U32(0);
}

Label DataFileWriter::NewLabel() {
    m_labels.push_back(kUnbound);
    return Label{static_cast<int32_t>(m_labels.size() - 1)};
}

void DataFileWriter::Bind(Label label) { m_labels.at(static_cast<size_t>(label.id)) = Position(); }

void DataFileWriter::LabelRef(Label label) {
    m_fixups.push_back({Position(), label.id, false});
    U32(0);
}

std::vector<Label> DataFileWriter::OffsetList(size_t count) {
    std::vector<Label> labels;
    U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        labels.push_back(NewLabel());
        LabelRef(labels.back());
    }
    return labels;
}

std::vector<uint8_t> DataFileWriter::Finish() {
    if (m_inChunk) EndChunk();
    // The string chunk: references point at the text, past its length word.
    std::vector<uint32_t> textAt(m_strings.size());
    BeginChunk("STRG");
    std::vector<Label> entries = OffsetList(m_strings.size());
    for (size_t i = 0; i < m_strings.size(); ++i) {
        Bind(entries[i]);
        U32(static_cast<uint32_t>(m_strings[i].size()));
        textAt[i] = Position();
        Bytes(m_strings[i].data(), m_strings[i].size());
        U8(0);
    }
    EndChunk();
    for (const Fixup& f : m_fixups) {
        uint32_t value;
        if (f.isString) {
            value = textAt.at(static_cast<size_t>(f.target));
        } else {
            value = m_labels.at(static_cast<size_t>(f.target));
            if (value == kUnbound) throw std::logic_error("a referenced label was never bound");
        }
        PatchU32(f.at, value);
    }
    PatchU32(4, static_cast<uint32_t>(m_data.size() - 8));
    std::vector<uint8_t> out = std::move(m_data);
    *this = DataFileWriter();
    return out;
}

}  // namespace datafile
