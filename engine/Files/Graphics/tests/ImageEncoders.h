// Small images written by the libraries' own encoders (and a BMP by hand), for the decoder
// tests and the image fuzz target's seeds.
#pragma once

#include <cstdint>
#include <vector>

using ImageBytes = std::vector<uint8_t>;

// Any PNG colour type at 8 bits; palette images take a palette (RGB triples) and, when given,
// a transparency chunk. rows: h rows of equal length.
ImageBytes Image_EncodePng(int w, int h, int colourType, const ImageBytes& rows, const ImageBytes& paletteRgb = {},
                           const ImageBytes& trns = {});
// components 1 (gray) or 3 (RGB), quality 100; progressive when asked.
ImageBytes Image_EncodeJpeg(int w, int h, int components, const ImageBytes& pixels, bool progressive = false);
// A four-colour GIF (red, green, blue, white) of one image covering the screen, with a control
// extension naming the transparent index when it is 0 or more; interlaced rows when asked.
ImageBytes Image_EncodeGif(int w, int h, const ImageBytes& indexes, int transparent, bool interlaced = false);
// A BMP file: 14-byte file header, 40-byte info header, optional palette, rows bottom-up.
ImageBytes Image_EncodeBmp(int32_t w, int32_t h, uint16_t bits, const ImageBytes& palette,
                           const ImageBytes& rowsBottomUp);
// A texture page's RAW image: "RAW ", width, height, pixel kind (1: 16-bit), then the pixels.
ImageBytes Image_EncodeRaw(int32_t w, int32_t h, int32_t kind, const ImageBytes& pixels);
