// JPEG decoding from memory.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Graphics/Image";


struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr) {}

// The whole buffer is the input. A refill supplies nothing more, so a decode that runs out of
// data suspends and fails instead of decoding invented data to the end of the image.
void SourceNothing(j_decompress_ptr) {}
boolean SourceRefill(j_decompress_ptr) { return FALSE; }
void SourceSkip(j_decompress_ptr info, long count) {
    jpeg_source_mgr* src = info->src;
    if (count <= 0) return;
    const size_t n = static_cast<unsigned long>(count) < src->bytes_in_buffer ? static_cast<size_t>(count)
                                                                              : src->bytes_in_buffer;
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

// The state a decode may leave behind on a long jump lives outside the jumping frame.
struct JpegState {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_source_mgr source;
    uint8_t* pixels;
    uint8_t* row;
};

}  // namespace

uint8_t* JPEG_Decode(const uint8_t* data, int32_t size, int32_t* outWidth, int32_t* outHeight, int32_t largestWidth,
                     int32_t largestHeight) {
    if (!data || size <= 0) return nullptr;
    JpegState* s = static_cast<JpegState*>(MemoryManager_Alloc(sizeof(JpegState), kTag, __LINE__, true));
    s->info.err = jpeg_std_error(&s->error.base);
    s->error.base.error_exit = JpegFail;
    s->error.base.output_message = JpegQuiet;
    if (setjmp(s->error.jump)) {
        jpeg_destroy_decompress(&s->info);
        MemoryManager_Free(s->pixels);
        MemoryManager_Free(s->row);
        MemoryManager_Free(s);
        return nullptr;
    }
    jpeg_create_decompress(&s->info);
    s->source.next_input_byte = data;
    s->source.bytes_in_buffer = static_cast<size_t>(size);
    s->source.init_source = SourceNothing;
    s->source.fill_input_buffer = SourceRefill;
    s->source.skip_input_data = SourceSkip;
    s->source.resync_to_restart = jpeg_resync_to_restart;
    s->source.term_source = SourceNothing;
    s->info.src = &s->source;
    int header;
    while ((header = jpeg_read_header(&s->info, TRUE)) == JPEG_HEADER_TABLES_ONLY) {
    }
    if (header != JPEG_HEADER_OK ||
        !Image_SizeAllowed(s->info.image_width, s->info.image_height, largestWidth, largestHeight)) {
        std::longjmp(s->error.jump, 1);
    }
    if (!jpeg_start_decompress(&s->info)) std::longjmp(s->error.jump, 1);
    const int32_t w = static_cast<int32_t>(s->info.output_width), h = static_cast<int32_t>(s->info.output_height);
    const int32_t comps = s->info.output_components;
    if (comps != 1 && comps != 3 && comps != 4) std::longjmp(s->error.jump, 1);
    s->pixels = static_cast<uint8_t*>(
        MemoryManager_Alloc(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, kTag, __LINE__, true));
    s->row = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(w) * comps, kTag, __LINE__, false));
    while (s->info.output_scanline < s->info.output_height) {
        const int32_t y = static_cast<int32_t>(s->info.output_scanline);
        JSAMPROW rows[1] = {s->row};
        if (jpeg_read_scanlines(&s->info, rows, 1) != 1) std::longjmp(s->error.jump, 1);
        uint8_t* out = s->pixels + static_cast<size_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* in = s->row + static_cast<size_t>(x) * comps;
            if (comps == 1) {
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = in[0];
                out[4 * x + 3] = 255;
            } else if (comps == 3) {
                out[4 * x] = in[0];
                out[4 * x + 1] = in[1];
                out[4 * x + 2] = in[2];
                out[4 * x + 3] = 255;
            } else {
                std::memcpy(out + 4 * x, in, 4);
            }
        }
    }
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    uint8_t* pixels = s->pixels;
    MemoryManager_Free(s->row);
    MemoryManager_Free(s);
    *outWidth = w;
    *outHeight = h;
    return pixels;
}
