// Image decoding (PNG, JPEG, GIF from memory into 8-bit RGBA rows) and the 32-bit bitmap that
// carries pixels between loaders and resources.
#pragma once

#include <cstddef>
#include <cstdint>

// Larger images are refused rather than allocated: no texture can hold them.
constexpr int32_t IMAGE_LARGEST_SIDE = 16384;

// Whether a width x height image may be decoded or made: both sides from 1 to the given
// largest (each at most IMAGE_LARGEST_SIDE), and no more pixels than the imageMaxPixels
// setting. Sizes it accepts keep width x height x 4 well inside int32.
bool Image_SizeAllowed(int64_t width, int64_t height, int32_t largestWidth = IMAGE_LARGEST_SIDE,
                       int32_t largestHeight = IMAGE_LARGEST_SIDE);

// An encoded image in memory and how far a decoder has read it.
struct ImageMemorySource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// The global texture scale (texture_global_scale); PNG decodes that may downscale halve the
// image while it is 2 or more.
extern int32_t g_TextureGlobalScale;

// The decoders refuse, before decoding, an image whose header claims more than
// Image_SizeAllowed accepts with the caller's largest width and height (the size the image's
// own record gives it, when it has one).

// Decodes a PNG into the module's decoded-PNG slot; null (and -1 sizes) on failure. The
// pixels stay valid until PNG_FreeDecoded. A request for the same data returns the kept
// image; other data replaces it.
uint8_t* PNG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight, bool allowDownscale,
                    int32_t largestWidth = IMAGE_LARGEST_SIDE, int32_t largestHeight = IMAGE_LARGEST_SIDE);
// The size from the header (or of the kept image); empties the slot either way.
bool PNG_GetSize(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight);
void PNG_FreeDecoded();
// A "RAW " texture image (16-byte header, RGBA pixels) decoded from a PNG; a new block the
// caller frees with MemoryManager_Free, null on failure.
uint8_t* PNG_DecodeToRaw(const uint8_t* data, int32_t size, bool allowDownscale, int32_t* outSize,
                         int32_t largestWidth = IMAGE_LARGEST_SIDE, int32_t largestHeight = IMAGE_LARGEST_SIDE);

// 2 x 2 box filter to newWidth x newHeight; destination may be the source.
void Image_HalveBox(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t sourceRowPixels,
                    int32_t sourceHeight, const uint8_t* source);

// New RGBA blocks (free with MemoryManager_Free), or null.
uint8_t* JPEG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight,
                     int32_t largestWidth = IMAGE_LARGEST_SIDE, int32_t largestHeight = IMAGE_LARGEST_SIDE);
// The first image only: what follows it is never read.
uint8_t* GIF_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight,
                    int32_t largestWidth = IMAGE_LARGEST_SIDE, int32_t largestHeight = IMAGE_LARGEST_SIDE);

// A bitmap held as a BMP file's image without its "BM" magic: the rest of the file header,
// the 40-byte info header, palette and pixels (rows top to bottom once loaded).
class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void LoadFromStream(const uint8_t* data, size_t size) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) = 0;
    virtual void Unlock() = 0;
    virtual void CopyFrom(const IBitmap* other) = 0;
    virtual void FreeData() = 0;
    virtual uint32_t StoredValue() const = 0;
    virtual void AttachData(uint8_t* block, int32_t size) = 0;
};

// Formats: 1 (1 bit), 2 (4 bits), 3 (8-bit palette), 4 (15 bits), 5 (16 bits), 6 (24 bits),
// 7 (32 bits and anything else).
class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap() override;
    void LoadFromStream(const uint8_t* data, size_t size) override;
    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* pitch) override;
    void Unlock() override {}
    void CopyFrom(const IBitmap* other) override;
    void FreeData() override;
    uint32_t StoredValue() const override { return m_stored; }
    // Adopts a block made with MemoryManager_Alloc (32-bit pixels at its data offset).
    void AttachData(uint8_t* block, int32_t size) override;
    int32_t GetPitch() const { return m_pitch; }
    int32_t ChangeCount() const { return m_changes; }
    const uint8_t* Block() const { return m_block; }
    int32_t BlockSize() const { return m_blockSize; }

private:
    void Changed();
    uint8_t* m_block = nullptr;
    uint32_t m_stored = 0;
    int32_t m_format = 7;
    int32_t m_blockSize = 0;
    uint8_t* m_pixels = nullptr;
    int32_t m_width = 0, m_height = 0;
    int32_t m_pitch = 0;
    int32_t m_changes = -1;
};

// One 32-bit image as a bitmap block, handed out as frame bitmaps.
class BitmapLoader {
public:
    BitmapLoader(const uint32_t* pixels, int32_t width, int32_t height);
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;
    virtual ~BitmapLoader();
    int32_t GetFrameCount() const { return m_frames; }
    // A new bitmap holding a copy of the block; null past the frames.
    TBitmap* CreateFrameBitmap(int32_t frame) const;

private:
    uint8_t* m_block = nullptr;
    int32_t m_blockSize = 0;
    int32_t m_frames = 0;
};

struct BitmapBounds {
    int32_t left, top, right, bottom;
};

// 32-bit pixels 0xAARRGGBB, rows top to bottom. A bitmap that could not be made is not loaded
// and its operations do nothing.
class CBitmap32 {
public:
    CBitmap32() = default;
    CBitmap32(int32_t width, int32_t height, uint32_t colour);  // colour 0xBBGGRR, opaque
    // From decoded RGBA bytes (the decoders' layout).
    CBitmap32(const uint8_t* rgba, int32_t width, int32_t height);
    // Gradient from colour a to colour b (0xBBGGRR): kind 0 horizontal, 1 vertical,
    // 2 rectangle, 3 ellipse, 4 double horizontal, 5 double vertical.
    CBitmap32(int32_t width, int32_t height, uint32_t colourA, uint32_t colourB, int32_t kind);
    CBitmap32(const CBitmap32& other);
    // From a bitmap of format 7 (with keepAlpha) or 6 and 7 (alpha forced opaque).
    CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha);
    CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    CBitmap32& operator=(const CBitmap32&) = delete;
    virtual ~CBitmap32();

    void Assign(const CBitmap32& other);
    BitmapBounds GetBounds() const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsLoaded() const { return m_loaded; }
    uint32_t* Pixels() { return m_pixels; }
    const uint32_t* Pixels() const { return m_pixels; }
    void RemoveBackground();
    void SmoothEdges();
    void FillTransparentEdges();
    void SetAlphaFrom(const CBitmap32& other);
    void Stretch(int32_t newWidth, int32_t newHeight);
    // A new 32-bit bitmap of these pixels; null when not loaded.
    TBitmap* CreateTBitmap() const;
    // RGBA bytes for texture upload: a new block (MemoryManager_Free), null when not loaded.
    uint8_t* CreateRGBA() const;

private:
    bool Allocate(int32_t width, int32_t height);
    void Release();

    bool m_loaded = false;
    int32_t m_width = 0, m_height = 0;
    int32_t m_size = 0;
    uint32_t* m_pixels = nullptr;
};
