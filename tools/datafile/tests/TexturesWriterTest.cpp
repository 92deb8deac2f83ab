#include "tools/datafile/TexturesWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <stdexcept>

#include "tools/datafile/tests/ResourceGolden.h"

namespace datafile {
namespace {

using datafile_test::Golden;

// ---- golden chunks ----

TEST(TexturePageEntriesTest, GoldenBytes) {
    DataFileWriter w;
    std::vector<Label> labels = WriteTexturePageEntries(
        w, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}, {300, 0, 16, 16, -3, 0, 16, 16, 19, 16, 1}});
    ASSERT_EQ(labels.size(), 2u);
    Golden g;
    g.Tag("FORM").U32(76);
    g.Tag("TPAG").U32(56);
    g.U32(2).U32(28).U32(50);
    g.I16(1).I16(2).I16(3).I16(4).I16(5).I16(6).I16(7).I16(8).I16(9).I16(10).I16(0);
    g.I16(300).I16(0).I16(16).I16(16).I16(-3).I16(0).I16(16).I16(16).I16(19).I16(16).I16(1);
    EXPECT_EQ(g.Size(), 72u);
    g.Tag("STRG").U32(4).U32(0);
    EXPECT_EQ(w.Finish(), g.Bytes());
}

// The entry layout follows the header's version-2 flag; images follow the entries back to back.
TEST(TexturesTest, GoldenBytesByVersion2Flag) {
    const std::vector<TextureDef> textures = {{1, 7, {0xAA, 0xBB, 0xCC}}, {0, 0, {0xDD}}};
    Golden plain;
    plain.Tag("FORM").U32(52);
    plain.Tag("TXTR").U32(32);
    plain.U32(2).U32(28).U32(36);
    plain.U32(1).U32(44);
    plain.U32(0).U32(47);
    plain.Raw({0xAA, 0xBB, 0xCC, 0xDD});
    plain.Tag("STRG").U32(4).U32(0);
    Golden v2;
    v2.Tag("FORM").U32(60);
    v2.Tag("TXTR").U32(40);
    v2.U32(2).U32(28).U32(40);
    v2.U32(1).U32(7).U32(52);
    v2.U32(0).U32(0).U32(55);
    v2.Raw({0xAA, 0xBB, 0xCC, 0xDD});
    v2.Tag("STRG").U32(4).U32(0);

    const struct {
        bool version2;
        const Golden& expected;
    } cases[] = {{false, plain}, {true, v2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version2);
        DataFileWriter w;
        WriteTextures(w, textures, c.version2);
        EXPECT_EQ(w.Finish(), c.expected.Bytes());
    }
}

TEST(TextureGroupsTest, GoldenBytes) {
    DataFileWriter w;
    WriteTextureGroups(w, {{"g", {0, 2}, {5}, {}, {}, {}}});
    Golden g;
    g.Tag("FORM").U32(98);
    g.Tag("TGIN").U32(68);
    g.U32(1).U32(1).U32(28);
    g.U32(104).U32(52).U32(64).U32(72).U32(76).U32(80);
    g.U32(2).U32(0).U32(2);
    g.U32(1).U32(5);
    g.U32(0).U32(0).U32(0);
    EXPECT_EQ(g.Size(), 84u);
    g.Tag("STRG").U32(14).U32(1).U32(100).U32(1).Text("g");
    EXPECT_EQ(w.Finish(), g.Bytes());
}

TEST(EmbeddedImagesTest, GoldenBytesPointAtPageEntries) {
    DataFileWriter w;
    std::vector<Label> entries = WriteTexturePageEntries(w, {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 0}});
    WriteEmbeddedImages(w, {{"a", 0}}, entries);
    Golden g;
    g.Tag("FORM").U32(84);
    g.Tag("TPAG").U32(30).U32(1).U32(24);
    g.I16(0).I16(0).I16(8).I16(8).I16(0).I16(0).I16(8).I16(8).I16(8).I16(8).I16(0);
    EXPECT_EQ(g.Size(), 46u);
    g.Tag("EMBI").U32(16).U32(1).U32(1).U32(90).U32(24);
    g.Tag("STRG").U32(14).U32(1).U32(86).U32(1).Text("a");
    EXPECT_EQ(w.Finish(), g.Bytes());
}

TEST(EmbeddedImagesTest, EntryIndexOutsideTheListIsRefused) {
    DataFileWriter w;
    EXPECT_THROW(WriteEmbeddedImages(w, {{"a", 1}}, {w.NewLabel()}), std::invalid_argument);
}

// ---- the packer ----

// Every pixel different, so a misplaced copy shows.
RgbaImage Pattern(int32_t w, int32_t h, uint8_t seed) {
    RgbaImage im(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = im.At(x, y);
            p[0] = static_cast<uint8_t>(x * 7 + seed);
            p[1] = static_cast<uint8_t>(y * 13 + seed);
            p[2] = seed;
            p[3] = static_cast<uint8_t>(255 - seed);
        }
    return im;
}

bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(PackTexturePagesTest, ImagesLieApartInsideTheirPagesWithTheirPixels) {
    const int32_t sizes[][2] = {{30, 10}, {5, 40}, {64, 3}, {17, 17}, {1, 1}, {40, 25},
                                {12, 60}, {33, 8}, {8, 33}, {20, 20}, {63, 63}, {2, 9}};
    std::vector<RgbaImage> images;
    for (size_t i = 0; i < std::size(sizes); ++i)
        images.push_back(Pattern(sizes[i][0], sizes[i][1], static_cast<uint8_t>(i * 19 + 1)));
    PackedPages packed = PackTexturePages(images, 64);

    ASSERT_EQ(packed.entries.size(), images.size());
    EXPECT_GT(packed.pages.size(), 1u);
    for (const RgbaImage& page : packed.pages) {
        EXPECT_TRUE(IsPowerOfTwo(page.width) && page.width <= 64) << page.width;
        EXPECT_TRUE(IsPowerOfTwo(page.height) && page.height <= 64) << page.height;
    }
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const TexturePageEntryDef& e = packed.entries[i];
        ASSERT_GE(e.texturePage, 0);
        ASSERT_LT(static_cast<size_t>(e.texturePage), packed.pages.size());
        const RgbaImage& page = packed.pages[static_cast<size_t>(e.texturePage)];
        EXPECT_EQ(e.sourceWidth, images[i].width);
        EXPECT_EQ(e.sourceHeight, images[i].height);
        EXPECT_EQ(e.targetX, 0);
        EXPECT_EQ(e.targetY, 0);
        EXPECT_EQ(e.targetWidth, images[i].width);
        EXPECT_EQ(e.targetHeight, images[i].height);
        EXPECT_EQ(e.boundingWidth, images[i].width);
        EXPECT_EQ(e.boundingHeight, images[i].height);
        ASSERT_GE(e.sourceX, 0);
        ASSERT_GE(e.sourceY, 0);
        ASSERT_LE(e.sourceX + e.sourceWidth, page.width);
        ASSERT_LE(e.sourceY + e.sourceHeight, page.height);
        for (int32_t y = 0; y < images[i].height; ++y)
            ASSERT_EQ(0, std::memcmp(page.At(e.sourceX, e.sourceY + y), images[i].At(0, y),
                                     static_cast<size_t>(images[i].width) * 4))
                << "row " << y;
        // At least one clear pixel between any two images on the same page.
        for (size_t j = 0; j < i; ++j) {
            const TexturePageEntryDef& o = packed.entries[j];
            if (o.texturePage != e.texturePage) continue;
            bool apart = e.sourceX + e.sourceWidth < o.sourceX || o.sourceX + o.sourceWidth < e.sourceX ||
                         e.sourceY + e.sourceHeight < o.sourceY || o.sourceY + o.sourceHeight < e.sourceY;
            EXPECT_TRUE(apart) << "touches image " << j;
        }
    }
}

TEST(PackTexturePagesTest, PaddingDecidesWhatFitsOnAPage) {
    // A 64 x 64 image fills a 64 page exactly; two 32 x 32 images cannot share one,
    // because the pixel between them would reach column or row 64.
    PackedPages full = PackTexturePages({Pattern(64, 64, 1)}, 64);
    ASSERT_EQ(full.pages.size(), 1u);
    EXPECT_EQ(full.pages[0].width, 64);
    EXPECT_EQ(full.pages[0].height, 64);

    PackedPages pair = PackTexturePages({Pattern(32, 32, 1), Pattern(32, 32, 2)}, 64);
    ASSERT_EQ(pair.pages.size(), 2u);
    EXPECT_EQ(pair.pages[0].width, 32);
    EXPECT_EQ(pair.entries[1].texturePage, 1);

    // Side by side with the gap: 10 + 1 + 10 = 21 wide, on a 32 x 16 page.
    PackedPages row = PackTexturePages({Pattern(10, 10, 1), Pattern(10, 10, 2)}, 64);
    ASSERT_EQ(row.pages.size(), 1u);
    EXPECT_EQ(row.entries[1].sourceX, 11);
    EXPECT_EQ(row.pages[0].width, 32);
    EXPECT_EQ(row.pages[0].height, 16);
    EXPECT_EQ(row.pages[0].At(10, 0)[3], 0);  // the gap stays transparent
}

TEST(PackTexturePagesTest, EdgeInputs) {
    EXPECT_TRUE(PackTexturePages({}, 64).pages.empty());

    PackedPages empty = PackTexturePages({RgbaImage(0, 5)}, 64);
    ASSERT_EQ(empty.pages.size(), 1u);
    EXPECT_EQ(empty.entries[0].texturePage, 0);
    EXPECT_EQ(empty.entries[0].sourceWidth, 0);

    EXPECT_THROW(PackTexturePages({Pattern(65, 1, 1)}, 64), std::invalid_argument);
    EXPECT_THROW(PackTexturePages({Pattern(1, 1, 1)}, 48), std::invalid_argument);
    EXPECT_THROW(PackTexturePages({Pattern(1, 1, 1)}, 32768), std::invalid_argument);
    RgbaImage broken(2, 2);
    broken.pixels.pop_back();
    EXPECT_THROW(PackTexturePages({broken}, 64), std::invalid_argument);
}

// ---- PNG pages ----

RgbaImage DecodeWithLibpng(const std::vector<uint8_t>& file) {
    png_image desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&desc, file.data(), file.size())) return {};
    desc.format = PNG_FORMAT_RGBA;
    RgbaImage out(static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height));
    if (!png_image_finish_read(&desc, nullptr, out.pixels.data(), 0, nullptr)) return {};
    return out;
}

TEST(EncodePngTest, PagesDecodeToTheSamePixels) {
    RgbaImage odd = Pattern(3, 5, 77);
    odd.At(1, 1)[3] = 0;  // colour under zero alpha must survive too
    PackedPages packed = PackTexturePages({Pattern(20, 7, 3), Pattern(9, 30, 200), odd}, 32);
    std::vector<RgbaImage> images = packed.pages;
    images.push_back(odd);
    for (const RgbaImage& im : images) {
        SCOPED_TRACE(im.width);
        std::vector<uint8_t> file = EncodePng(im);
        ASSERT_GE(file.size(), 8u);
        EXPECT_EQ(0, std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8));
        RgbaImage back = DecodeWithLibpng(file);
        EXPECT_EQ(back.width, im.width);
        EXPECT_EQ(back.height, im.height);
        EXPECT_EQ(back.pixels, im.pixels);
    }
    EXPECT_THROW(EncodePng(RgbaImage(0, 0)), std::invalid_argument);
}

}  // namespace
}  // namespace datafile
