#include "tools/datafile/TexturesWriter.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace datafile {

namespace {

// The engine refuses textures above this on either side.
constexpr int32_t kLargestPage = 16384;

int32_t NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n) p *= 2;
    return p;
}

struct Shelf {
    int32_t y;
    int32_t height;
    int32_t nextX;
};

struct PageLayout {
    std::vector<Shelf> shelves;
    int32_t usedWidth = 0;
    int32_t usedHeight = 0;
};

// Places a w x h image on the page if it fits; shelves are opened top to bottom.
bool TryPlace(PageLayout& page, int32_t w, int32_t h, int32_t maxSize, int32_t& x, int32_t& y) {
    for (Shelf& s : page.shelves) {
        if (h <= s.height && s.nextX + w <= maxSize) {
            x = s.nextX;
            y = s.y;
            s.nextX += w + 1;
            return true;
        }
    }
    int32_t top = page.shelves.empty() ? 0 : page.shelves.back().y + page.shelves.back().height + 1;
    if (top + h > maxSize) return false;
    page.shelves.push_back({top, h, w + 1});
    x = 0;
    y = top;
    return true;
}

}  // namespace

RgbaImage::RgbaImage(int32_t w, int32_t h) : width(w), height(h) {
    if (w < 0 || h < 0) throw std::invalid_argument("negative image size");
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
}

uint8_t* RgbaImage::At(int32_t x, int32_t y) {
    return &pixels.at((static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4);
}

const uint8_t* RgbaImage::At(int32_t x, int32_t y) const {
    return &pixels.at((static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4);
}

PackedPages PackTexturePages(const std::vector<RgbaImage>& images, int32_t maxPageSize) {
    if (maxPageSize < 1 || maxPageSize > kLargestPage || (maxPageSize & (maxPageSize - 1)) != 0)
        throw std::invalid_argument("page size must be a power of two from 1 to 16384");
    for (const RgbaImage& im : images) {
        if (im.width < 0 || im.height < 0 ||
            im.pixels.size() != static_cast<size_t>(im.width) * static_cast<size_t>(im.height) * 4)
            throw std::invalid_argument("image pixels do not match its size");
        if (im.width > maxPageSize || im.height > maxPageSize)
            throw std::invalid_argument("image larger than a texture page");
    }

    // Tallest first keeps shelves full; ties keep input order so output is reproducible.
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (images[a].height != images[b].height) return images[a].height > images[b].height;
        return images[a].width > images[b].width;
    });

    PackedPages out;
    out.entries.resize(images.size());
    std::vector<PageLayout> layouts;
    for (size_t i : order) {
        const RgbaImage& im = images[i];
        int32_t page = 0, x = 0, y = 0;
        if (im.width > 0 && im.height > 0) {
            size_t p = 0;
            while (p < layouts.size() && !TryPlace(layouts[p], im.width, im.height, maxPageSize, x, y)) ++p;
            if (p == layouts.size()) {
                layouts.emplace_back();
                TryPlace(layouts.back(), im.width, im.height, maxPageSize, x, y);
            }
            layouts[p].usedWidth = std::max(layouts[p].usedWidth, x + im.width);
            layouts[p].usedHeight = std::max(layouts[p].usedHeight, y + im.height);
            page = static_cast<int32_t>(p);
        }
        TexturePageEntryDef& e = out.entries[i];
        e.sourceX = static_cast<int16_t>(x);
        e.sourceY = static_cast<int16_t>(y);
        e.sourceWidth = e.targetWidth = e.boundingWidth = static_cast<int16_t>(im.width);
        e.sourceHeight = e.targetHeight = e.boundingHeight = static_cast<int16_t>(im.height);
        e.texturePage = static_cast<int16_t>(page);
    }
    // Images of no size still name page 0, so it must exist.
    if (layouts.empty() && !images.empty()) layouts.emplace_back();

    for (const PageLayout& l : layouts)
        out.pages.emplace_back(NextPowerOfTwo(std::max(l.usedWidth, 1)), NextPowerOfTwo(std::max(l.usedHeight, 1)));
    for (size_t i = 0; i < images.size(); ++i) {
        const RgbaImage& im = images[i];
        if (im.width == 0) continue;
        const TexturePageEntryDef& e = out.entries[i];
        RgbaImage& page = out.pages[static_cast<size_t>(e.texturePage)];
        for (int32_t row = 0; row < im.height; ++row)
            std::memcpy(page.At(e.sourceX, e.sourceY + row), im.At(0, row), static_cast<size_t>(im.width) * 4);
    }
    return out;
}

std::vector<uint8_t> EncodePng(const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::invalid_argument("a PNG needs a non-empty image with matching pixels");
    png_image desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = PNG_IMAGE_VERSION;
    desc.width = static_cast<png_uint_32>(image.width);
    desc.height = static_cast<png_uint_32>(image.height);
    desc.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&desc, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + desc.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&desc, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + desc.message);
    out.resize(size);
    png_image_free(&desc);
    return out;
}

std::vector<Label> WriteTexturePageEntries(DataFileWriter& w, const std::vector<TexturePageEntryDef>& entries) {
    w.BeginChunk("TPAG");
    std::vector<Label> labels = w.OffsetList(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TexturePageEntryDef& e = entries[i];
        w.Bind(labels[i]);
        for (int16_t v : {e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight, e.targetX, e.targetY, e.targetWidth,
                          e.targetHeight, e.boundingWidth, e.boundingHeight, e.texturePage})
            w.I16(v);
    }
    w.EndChunk();
    return labels;
}

void WriteTextures(DataFileWriter& w, const std::vector<TextureDef>& textures, bool version2Flag) {
    w.BeginChunk("TXTR");
    std::vector<Label> entries = w.OffsetList(textures.size());
    std::vector<Label> images;
    for (size_t i = 0; i < textures.size(); ++i) {
        w.Bind(entries[i]);
        w.U32(textures[i].flags);
        if (version2Flag) w.U32(textures[i].extraWord);
        images.push_back(w.NewLabel());
        w.LabelRef(images.back());
    }
    for (size_t i = 0; i < textures.size(); ++i) {
        w.Bind(images[i]);
        w.Bytes(textures[i].image.data(), textures[i].image.size());
    }
    w.EndChunk();
}

void WriteTextureGroups(DataFileWriter& w, const std::vector<TextureGroupDef>& groups) {
    w.BeginChunk("TGIN");
    w.U32(1);
    std::vector<Label> records = w.OffsetList(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const TextureGroupDef& g = groups[i];
        const std::vector<uint32_t>* lists[] = {&g.texturePages, &g.sprites, &g.skeletalSprites, &g.fonts,
                                                &g.tileSets};
        w.Bind(records[i]);
        w.StringRef(g.name);
        std::vector<Label> listLabels;
        for (size_t k = 0; k < 5; ++k) {
            listLabels.push_back(w.NewLabel());
            w.LabelRef(listLabels.back());
        }
        for (size_t k = 0; k < 5; ++k) {
            w.Bind(listLabels[k]);
            w.U32(static_cast<uint32_t>(lists[k]->size()));
            for (uint32_t id : *lists[k]) w.U32(id);
        }
    }
    w.EndChunk();
}

void WriteEmbeddedImages(DataFileWriter& w, const std::vector<EmbeddedImageDef>& images,
                         const std::vector<Label>& pageEntries) {
    w.BeginChunk("EMBI");
    w.U32(1);
    w.U32(static_cast<uint32_t>(images.size()));
    for (const EmbeddedImageDef& im : images) {
        w.StringRef(im.name);
        PageEntryRef(w, pageEntries, im.entry);
    }
    w.EndChunk();
}

void PageEntryRef(DataFileWriter& w, const std::vector<Label>& pageEntries, int32_t index) {
    if (index == -1) {
        w.NullRef();
        return;
    }
    if (index < 0 || static_cast<size_t>(index) >= pageEntries.size())
        throw std::invalid_argument("texture-page entry index outside the entry list");
    w.LabelRef(pageEntries[static_cast<size_t>(index)]);
}

}  // namespace datafile
