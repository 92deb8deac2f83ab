// The 32-bit bitmap that carries pixels between loaders and resources.
#include <cmath>
#include <cstring>

#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"
#include "engine/Platform/NumberConvert.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Image";

}  // namespace

bool CBitmap32::Allocate(int32_t width, int32_t height) {
    Release();
    if (width < 1 || height < 1 || width > IMAGE_LARGEST_SIDE || height > IMAGE_LARGEST_SIDE) return false;
    m_width = width;
    m_height = height;
    m_size = width * height * 4;
    m_pixels = static_cast<uint32_t*>(MemoryManager_Alloc(static_cast<size_t>(m_size), kTag, __LINE__, true));
    m_loaded = true;
    return true;
}

void CBitmap32::Release() {
    MemoryManager_Free(m_pixels);
    m_pixels = nullptr;
    m_loaded = false;
    m_width = m_height = m_size = 0;
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height)) return;
    const uint32_t argb =
        0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (int32_t i = 0; i < m_width * m_height; ++i) m_pixels[i] = argb;
}

CBitmap32::CBitmap32(const uint8_t* rgba, int32_t width, int32_t height) {
    if (!rgba || !Allocate(width, height)) return;
    for (int32_t i = 0; i < width * height; ++i) {
        const uint8_t* p = rgba + static_cast<size_t>(i) * 4;
        m_pixels[i] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                      (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
}

namespace {

// Per channel a x (1 - f) + b x f, rounded half to even; colours 0xBBGGRR, result 0xFFRRGGBB.
uint32_t MergeColour(uint32_t a, uint32_t b, double f) {
    uint32_t out = 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const double ca = static_cast<double>((a >> shift) & 0xFF), cb = static_cast<double>((b >> shift) & 0xFF);
        const uint32_t v = static_cast<uint32_t>(Number_RoundToInt32(ca * (1.0 - f) + cb * f)) & 0xFF;
        // Red (the low byte of the input) goes to bits 16-23, blue to bits 0-7.
        out |= v << (16 - shift);
    }
    return out;
}

}  // namespace

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, int32_t kind) {
    const int32_t w = width < 1 ? 1 : width, h = height < 1 ? 1 : height;
    if (!Allocate(w, h)) return;
    const double half = static_cast<double>(w < h ? w : h) / 2.0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            double f = 0;
            switch (kind) {
                case 0: f = static_cast<double>(x) / w; break;
                case 1: f = static_cast<double>(y) / h; break;
                case 2: {
                    int32_t m = x < w - 1 - x ? x : w - 1 - x;
                    m = m < y ? m : y;
                    m = m < h - 1 - y ? m : h - 1 - y;
                    f = static_cast<double>(m) / half;
                    break;
                }
                case 4: f = static_cast<double>(x < w - 1 - x ? x : w - 1 - x) / (w / 2.0); break;
                case 5: f = static_cast<double>(y < h - 1 - y ? y : h - 1 - y) / (h / 2.0); break;
                default: f = 0; break;
            }
            m_pixels[static_cast<size_t>(y) * w + x] = MergeColour(colourA, colourB, f);
        }
    }
    if (kind != 3) return;
    // Rings from the outside in, each painting over the last.
    const double cx = w / 2.0, cy = h / 2.0;
    for (int32_t k = 0; k < half; ++k) {
        const uint32_t c = MergeColour(colourA, colourB, k / half);
        const double ax = w / 2.0 - k, ay = h / 2.0 - k;
        if (ax <= 0 || ay <= 0) break;
        for (int32_t y = k; y <= h - 1 - k; ++y) {
            for (int32_t x = k; x <= w - 1 - k; ++x) {
                const double dx = (x - cx) / ax, dy = (y - cy) / ay;
                if (dx * dx + dy * dy <= 1.0) m_pixels[static_cast<size_t>(y) * w + x] = c;
            }
        }
    }
}

CBitmap32::CBitmap32(const CBitmap32& other) { Assign(other); }

CBitmap32::CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    const TBitmap* b = dynamic_cast<const TBitmap*>(bitmap);
    if (!b || !b->Block()) return;
    const int32_t format = b->GetFormat();
    if (format != 7 && (keepAlpha || format != 6)) return;
    const int32_t w = b->GetWidth(), h = b->GetHeight();
    const uint8_t* first = const_cast<TBitmap*>(b)->Lock(0, nullptr, nullptr);
    if (!first || !Allocate(w, h)) return;
    const int32_t pitch = b->GetPitch();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = first + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * w + x];
            if (format == 7) {
                std::memcpy(&p, row + 4 * x, 4);
                if (!keepAlpha) p |= 0xFF000000u;
            } else {
                const uint8_t* q = row + 3 * x;  // blue, green, red
                p = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
            }
        }
    }
    if (removeBackground) {
        RemoveBackground();
        if (smoothEdges) SmoothEdges();
    }
}

TBitmap* CBitmap32::CreateTBitmap() const {
    if (!m_loaded) return nullptr;
    TBitmap* b = new TBitmap();
    b->SetFormat(7);
    b->SetWidth(m_width);
    b->SetHeight(m_height);
    uint8_t* pixels = b->Lock(0, nullptr, nullptr);
    if (pixels) std::memcpy(pixels, m_pixels, static_cast<size_t>(m_size));
    return b;
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!source.m_loaded || x < 0 || y < 0 || width < 1 || height < 1 ||
        static_cast<int64_t>(x) + width > source.m_width || static_cast<int64_t>(y) + height > source.m_height) {
        return;
    }
    if (!Allocate(width, height)) return;
    for (int32_t row = 0; row < height; ++row) {
        std::memcpy(m_pixels + static_cast<size_t>(row) * width,
                    source.m_pixels + static_cast<size_t>(y + row) * source.m_width + x,
                    static_cast<size_t>(width) * 4);
    }
}

CBitmap32::~CBitmap32() { Release(); }

void CBitmap32::Assign(const CBitmap32& other) {
    if (&other == this) return;
    if (!other.m_loaded) {
        Release();
        return;
    }
    if (Allocate(other.m_width, other.m_height)) std::memcpy(m_pixels, other.m_pixels, static_cast<size_t>(m_size));
}

BitmapBounds CBitmap32::GetBounds() const {
    BitmapBounds b{m_width - 1, m_height - 1, 0, 0};
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (m_pixels[static_cast<size_t>(y) * m_width + x] < 0x1000000u) continue;
            if (x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (y < b.top) b.top = y;
            if (y > b.bottom) b.bottom = y;
        }
    }
    return b;
}

void CBitmap32::RemoveBackground() {
    if (!m_loaded) return;
    const uint32_t key = m_pixels[static_cast<size_t>(m_height - 1) * m_width] & 0xFFFFFF;
    for (int32_t i = 0; i < m_width * m_height; ++i) {
        if ((m_pixels[i] & 0xFFFFFF) == key) m_pixels[i] &= 0xFFFFFF;
    }
    FillTransparentEdges();
}

void CBitmap32::FillTransparentEdges() {
    if (!m_loaded) return;
    const int32_t w = m_width, h = m_height;
    // Filled pixels stay transparent, so they never feed later ones.
    auto opaque = [&](int32_t x, int32_t y) -> const uint32_t* {
        if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
        const uint32_t* p = &m_pixels[static_cast<size_t>(y) * w + x];
        return *p >= 0x1000000u ? p : nullptr;
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * w + x];
            if (p >= 0x1000000u) continue;
            const uint32_t* n = opaque(x - 1, y);
            if (!n) n = opaque(x + 1, y);
            if (!n) n = opaque(x, y - 1);
            if (!n) n = opaque(x, y + 1);
            if (n) p = *n & 0xFFFFFF;
        }
    }
}

void CBitmap32::SmoothEdges() {
    if (!m_loaded) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (m_pixels[static_cast<size_t>(y) * w + x] >= 0x1000000u) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint32_t& q = m_pixels[static_cast<size_t>(ny) * w + nx];
                    if ((q >> 24) > 0x1F) q -= 0x20000000u;
                }
            }
        }
    }
}

void CBitmap32::SetAlphaFrom(const CBitmap32& other) {
    if (!m_loaded || !other.m_loaded) return;
    const int32_t w = m_width < other.m_width ? m_width : other.m_width;
    const int32_t h = m_height < other.m_height ? m_height : other.m_height;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t o = other.m_pixels[static_cast<size_t>(y) * other.m_width + x];
            const uint32_t bright = (((o >> 16) & 0xFF) + ((o >> 8) & 0xFF) + (o & 0xFF)) / 3;
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            if (bright < (p >> 24)) p = (p & 0xFFFFFF) | (bright << 24);
        }
    }
}

void CBitmap32::Stretch(int32_t newWidth, int32_t newHeight) {
    if (!m_loaded || (newWidth == m_width && newHeight == m_height)) return;
    if (newWidth < 1 || newHeight < 1 || newWidth > IMAGE_LARGEST_SIDE || newHeight > IMAGE_LARGEST_SIDE) return;
    CBitmap32 old(*this);
    if (!Allocate(newWidth, newHeight)) return;
    for (int32_t i = 0; i < newHeight; ++i) {
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(i) * old.m_height / newHeight);
        for (int32_t j = 0; j < newWidth; ++j) {
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(j) * old.m_width / newWidth);
            m_pixels[static_cast<size_t>(i) * newWidth + j] = old.m_pixels[static_cast<size_t>(sy) * old.m_width + sx];
        }
    }
}

uint8_t* CBitmap32::CreateRGBA() const {
    if (!m_loaded) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_size), kTag, __LINE__, false));
    for (int32_t i = 0; i < m_width * m_height; ++i) {
        const uint32_t p = m_pixels[i];
        out[4 * i] = static_cast<uint8_t>(p >> 16);
        out[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(p);
        out[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    return out;
}
