#include "engine/Files/Runner/ChunkReader.h"

#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little);

namespace {

template <class T>
T Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

}  // namespace

// ---- CChunkRecord -------------------------------------------------------------------------------

// Only a reader written past its own layout reads outside a span it checked.
bool CChunkRecord::Overrun() const { return m_reader->Damaged("a field lies outside its record"); }

const char* CChunkRecord::Text(uint32_t at, const char* damage) const {
    return m_reader ? m_reader->Text(U32(at), damage) : nullptr;
}

CChunkRecord CChunkRecord::Record(uint32_t at, uint64_t bytes, const char* damage) const {
    return m_reader ? m_reader->Record(U32(at), bytes, damage) : CChunkRecord{};
}

CChunkList CChunkRecord::List(uint32_t at, uint32_t stride, const char* damage) const {
    return m_reader ? m_reader->List(U32(at), stride, damage) : CChunkList{};
}

CChunkRecord CChunkRecord::Part(int64_t at, uint64_t bytes, const char* damage) const {
    if (!m_reader) return {};
    const int64_t offset = static_cast<int64_t>(m_offset) + at;
    if (offset < 0) return m_reader->Missing(damage), CChunkRecord{};
    return m_reader->At(static_cast<uint64_t>(offset), bytes, damage);
}

CChunkList CChunkRecord::ListAt(int64_t at, uint32_t stride, const char* damage) const {
    if (!m_reader) return {};
    const int64_t offset = static_cast<int64_t>(m_offset) + at;
    if (offset < 0) return m_reader->Missing(damage), CChunkList{};
    return m_reader->MakeList(static_cast<uint64_t>(offset), m_reader->m_size, stride, damage);
}

bool CChunkRecord::Damaged(const char* why) const { return m_reader && m_reader->Damaged(why); }

// ---- CChunkList ---------------------------------------------------------------------------------

uint8_t* CChunkList::Data() const { return m_reader ? m_reader->m_image + m_first : nullptr; }

CChunkRecord CChunkList::Record(uint32_t i, uint64_t bytes, const char* damage) const {
    return m_reader ? m_reader->Record(Word(i), bytes, damage) : CChunkRecord{};
}

const char* CChunkList::Text(uint32_t i, const char* damage) const {
    return m_reader ? m_reader->Text(Word(i), damage) : nullptr;
}

// ---- CChunkReader -------------------------------------------------------------------------------

CChunkReader::CChunkReader(uint8_t* image, size_t size, uint32_t tag, uint32_t payload, uint32_t length)
    : m_image(image), m_size(size), m_tag(tag), m_payload(payload), m_length(length) {
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(tag >> (8 * i));
        m_tagText[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    m_tagText[4] = '\0';
    // A payload outside the image reads as a damaged chunk.
    if (!Has(payload, length)) Damaged("the chunk lies outside the file");
}

CChunkRecord CChunkReader::Payload() { return m_failed ? CChunkRecord{} : CChunkRecord(this, m_payload, m_length); }

CChunkList CChunkReader::PayloadList(uint32_t at, uint32_t stride, const char* damage) {
    if (m_failed) return {};
    if (m_length < 4 || at > m_length - 4) return Damaged("no count"), CChunkList{};
    return MakeList(static_cast<uint64_t>(m_payload) + at, static_cast<uint64_t>(m_payload) + m_length, stride, damage);
}

CChunkRecord CChunkReader::At(uint64_t offset, uint64_t bytes, const char* damage) {
    if (m_failed) return {};
    if (!Has(offset, bytes)) return Missing(damage), CChunkRecord{};
    return CChunkRecord(this, static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes));
}

CChunkRecord CChunkReader::Record(uint32_t offset, uint64_t bytes, const char* damage) {
    return offset == 0 ? CChunkRecord{} : At(offset, bytes, damage);
}

const char* CChunkReader::Text(uint32_t offset, const char* damage) {
    if (m_failed || offset == 0) return nullptr;
    if (offset >= m_size || !std::memchr(m_image + offset, 0, m_size - offset)) return Missing(damage), nullptr;
    return reinterpret_cast<const char*>(m_image + offset);
}

CChunkList CChunkReader::List(uint32_t offset, uint32_t stride, const char* damage) {
    return offset == 0 ? CChunkList{} : MakeList(offset, m_size, stride, damage);
}

CChunkList CChunkReader::MakeList(uint64_t offset, uint64_t end, uint32_t stride, const char* damage) {
    if (m_failed) return {};
    if (stride == 0) stride = 1;
    if (end > m_size || offset > end || end - offset < 4 ||
        Load<uint32_t>(m_image + offset) > (end - offset - 4) / stride) {
        return Missing(damage), CChunkList{};
    }
    return CChunkList(this, static_cast<uint32_t>(offset + 4), Load<uint32_t>(m_image + offset), stride);
}

void CChunkReader::Missing(const char* damage) {
    if (damage != CHUNK_OPTIONAL) Damaged(damage);
}

bool CChunkReader::Damaged(const char* why) {
    if (m_failed) return false;
    std::snprintf(m_message, sizeof m_message, "Failed to load the game data: the %s chunk is damaged (%s)\n",
                  m_tagText, why ? why : "");
    m_failed = true;
    return false;
}

bool CChunkReader::FailLoad(const char* message) {
    if (m_failed) return false;
    std::snprintf(m_message, sizeof m_message, "%s", message ? message : "");
    m_failed = true;
    return false;
}
