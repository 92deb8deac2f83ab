// Writes the image fuzzer's seeds: the decoder byte, then a small image of that format made by
// the libraries' encoders (RAW pages by hand).
#include <png.h>

#include <cstdio>
#include <string>

#include "engine/Files/Graphics/tests/ImageEncoders.h"

namespace {

bool Write(const std::string& folder, const char* name, uint8_t decoder, const ImageBytes& image) {
    const std::string path = folder + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(&decoder, 1, 1, f) == 1 && std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    ImageBytes rgba(6 * 5 * 4), rgb(6 * 5 * 3), indexes(6 * 5);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
    for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = static_cast<uint8_t>(i % 4);
    const ImageBytes palette = {255, 0, 0, 0, 0, 255, 0, 255, 0};
    const ImageBytes png = Image_EncodePng(6, 5, PNG_COLOR_TYPE_RGBA, rgba);
    const bool ok =
        Write(dir, "png_rgba", 0, png) &&
        Write(dir, "png_palette", 0, Image_EncodePng(6, 5, PNG_COLOR_TYPE_PALETTE, indexes, palette, {0, 128})) &&
        Write(dir, "png_gray", 0, Image_EncodePng(6, 5, PNG_COLOR_TYPE_GRAY, indexes)) &&
        Write(dir, "jpeg_rgb", 1, Image_EncodeJpeg(6, 5, 3, rgb)) &&
        Write(dir, "jpeg_progressive", 1, Image_EncodeJpeg(6, 5, 3, rgb, true)) &&
        Write(dir, "jpeg_gray", 1, Image_EncodeJpeg(6, 5, 1, indexes)) &&
        Write(dir, "gif", 2, Image_EncodeGif(6, 5, indexes, 1)) &&
        Write(dir, "gif_interlaced", 2, Image_EncodeGif(6, 5, indexes, -1, true)) &&
        Write(dir, "bmp_24", 3, Image_EncodeBmp(6, 5, 24, {}, rgb)) &&
        Write(dir, "bmp_8", 3, Image_EncodeBmp(6, 5, 8, {0, 0, 255, 0, 255, 0, 0, 0}, indexes)) &&
        Write(dir, "page_raw", 4, Image_EncodeRaw(6, 5, 0, rgba)) &&
        Write(dir, "page_raw16", 4, Image_EncodeRaw(6, 5, 1, ImageBytes(6 * 5 * 2, 0x33))) &&
        Write(dir, "page_png", 4, png);
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
