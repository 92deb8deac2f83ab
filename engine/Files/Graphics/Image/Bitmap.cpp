// Bitmaps held as BMP images in memory, and the loader that hands one image out as frames.
#include <cstring>

#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Image";


constexpr int32_t kBlockHeader = 52;  // file header without the magic, and the info header

uint32_t BlockU32(const uint8_t* b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
void PutU32(uint8_t* b, size_t at, uint32_t v) { std::memcpy(b + at, &v, 4); }
void PutU16(uint8_t* b, size_t at, uint16_t v) { std::memcpy(b + at, &v, 2); }

int32_t FormatOfBits(int32_t bits) {
    switch (bits) {
        case 1: return 1;
        case 4: return 2;
        case 8: return 3;
        case 15: return 4;
        case 16: return 5;
        case 24: return 6;
        default: return 7;
    }
}

int64_t PitchOf(int32_t format, int32_t width) {
    const int64_t w = width;
    switch (format) {
        case 1: return w / 8;
        case 2: return w / 2;
        case 3: return w;
        case 4: case 5: return 2 * w;
        case 6: return 3 * w;
        default: return 4 * w;
    }
}

// A zeroed block with the headers of a width x height 32-bit image.
uint8_t* NewBlock(int32_t width, int32_t height, size_t pixelBytes, int32_t* size) {
    *size = static_cast<int32_t>(kBlockHeader + pixelBytes);
    uint8_t* b = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(*size), kTag, __LINE__, true));
    PutU32(b, 0, static_cast<uint32_t>(*size + 2));
    PutU32(b, 8, kBlockHeader);
    PutU32(b, 12, 40);
    PutU32(b, 16, static_cast<uint32_t>(width));
    PutU32(b, 20, static_cast<uint32_t>(height));
    PutU16(b, 24, 1);
    PutU16(b, 26, 32);
    return b;
}

}  // namespace

TBitmap::~TBitmap() { MemoryManager_Free(m_block); }

void TBitmap::Changed() { ++m_changes; }

void TBitmap::FreeData() {
    MemoryManager_Free(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
    Changed();
}

void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    m_pitch = static_cast<int32_t>(PitchOf(m_format, m_width));
    Changed();
}

void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    Changed();
}

void TBitmap::SetFormat(int32_t format) {
    m_format = format;
    m_pitch = static_cast<int32_t>(PitchOf(m_format, m_width));
    Changed();
}

void TBitmap::LoadFromStream(const uint8_t* data, size_t size) {
    FreeData();
    if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') return;
    if (size - 2 < static_cast<size_t>(kBlockHeader) || size - 2 > 0x7FFFFFFF) return;
    const size_t blockSize = size - 2;
    const uint8_t* b = data + 2;
    const uint32_t dataOffset = BlockU32(b, 8);
    const int32_t width = static_cast<int32_t>(BlockU32(b, 16)), height = static_cast<int32_t>(BlockU32(b, 20));
    uint16_t bits;
    std::memcpy(&bits, b + 26, 2);
    const int32_t format = FormatOfBits(bits);
    const int64_t pitch = PitchOf(format, width);
    // Only what the block really holds is read: the pixels must lie inside it.
    if (!Image_SizeAllowed(width, height) || dataOffset < 2 ||
        dataOffset - 2 > blockSize ||
        static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height) > blockSize - (dataOffset - 2)) {
        return;
    }
    m_block = static_cast<uint8_t*>(MemoryManager_Alloc(blockSize, kTag, __LINE__, false));
    std::memcpy(m_block, b, blockSize);
    m_blockSize = static_cast<int32_t>(blockSize);
    m_pixels = m_block + (dataOffset - 2);
    m_width = width;
    m_height = height;
    m_format = format;
    m_pitch = static_cast<int32_t>(pitch);
    // Bottom-up rows become top-down.
    uint8_t* swap = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(pitch) + 1, kTag, __LINE__, false));
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = m_pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* z = m_pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(pitch);
        std::memcpy(swap, a, static_cast<size_t>(pitch));
        std::memcpy(a, z, static_cast<size_t>(pitch));
        std::memcpy(z, swap, static_cast<size_t>(pitch));
    }
    MemoryManager_Free(swap);
    if (format == 3) {
        // Palette entries (blue, green, red, reserved) follow the info header.
        int32_t newSize = 0;
        const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        uint8_t* block = NewBlock(width, height, pixelBytes, &newSize);
        std::memcpy(block, m_block, kBlockHeader);
        PutU16(block, 26, 32);
        PutU32(block, 8, kBlockHeader);
        uint8_t* out = block + kBlockHeader;
        for (size_t i = 0; i < static_cast<size_t>(width) * static_cast<size_t>(height); ++i) {
            const size_t entry = kBlockHeader + 4 * static_cast<size_t>(m_pixels[i]);
            if (entry + 4 <= blockSize) std::memcpy(out + 4 * i, m_block + entry, 3);
            out[4 * i + 3] = 255;
        }
        MemoryManager_Free(m_block);
        m_block = block;
        m_blockSize = newSize;
        m_pixels = block + kBlockHeader;
        m_format = 7;
        m_pitch = 4 * width;
    }
    Changed();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) {
    if (!m_block) {
        const int64_t bytes = static_cast<int64_t>(m_pitch) * (m_height > 0 ? m_height : 0);
        if (bytes < 0 || bytes > 0x7FFFFFFF - kBlockHeader) return nullptr;
        m_block = NewBlock(m_width, m_height, static_cast<size_t>(bytes), &m_blockSize);
        m_pixels = m_block + kBlockHeader;
    }
    if (rowPointer) {
        *rowPointer = row >= 0 && row < m_height ? m_pixels + static_cast<size_t>(row) * static_cast<size_t>(m_pitch)
                                                 : m_pixels;
    }
    if (pitch) *pitch = m_pitch;
    return m_pixels;
}

void TBitmap::CopyFrom(const IBitmap* other) {
    const TBitmap* o = dynamic_cast<const TBitmap*>(other);
    FreeData();
    if (!o) return;
    m_width = o->m_width;
    m_height = o->m_height;
    m_format = o->m_format;
    m_pitch = o->m_pitch;
    if (o->m_block) {
        m_block =
            static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(o->m_blockSize), kTag, __LINE__, false));
        std::memcpy(m_block, o->m_block, static_cast<size_t>(o->m_blockSize));
        m_blockSize = o->m_blockSize;
        m_pixels = m_block + (o->m_pixels - o->m_block);
    }
    Changed();
}

void TBitmap::AttachData(uint8_t* block, int32_t size) {
    FreeData();
    if (!block) return;
    m_block = block;
    m_blockSize = size;
    m_format = 7;
    if (size < kBlockHeader) {
        m_width = m_height = m_pitch = 0;
        return;
    }
    const uint32_t offset = BlockU32(block, 8);
    const int32_t w = static_cast<int32_t>(BlockU32(block, 16)), h = static_cast<int32_t>(BlockU32(block, 20));
    if (w <= 0 || h <= 0 || offset > static_cast<uint32_t>(size) ||
        static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > static_cast<uint64_t>(size) - offset) {
        m_width = m_height = m_pitch = 0;
        return;
    }
    m_pixels = block + offset;
    m_width = w;
    m_height = h;
    m_pitch = 4 * w;
}

BitmapLoader::BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || width > IMAGE_LARGEST_SIDE || height > IMAGE_LARGEST_SIDE) return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_block = NewBlock(width, height, bytes, &m_blockSize);
    std::memcpy(m_block + kBlockHeader, pixels, bytes);
    m_frames = 1;
}

BitmapLoader::~BitmapLoader() { MemoryManager_Free(m_block); }

TBitmap* BitmapLoader::CreateFrameBitmap(int32_t frame) const {
    if (frame < 0 || frame >= m_frames) return nullptr;
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_blockSize), kTag, __LINE__, false));
    std::memcpy(copy, m_block, static_cast<size_t>(m_blockSize));
    TBitmap* b = new TBitmap();
    b->AttachData(copy, m_blockSize);
    return b;
}
