// Arbitrary bytes as an image: the first byte picks the decoder (PNG, JPEG, GIF, BMP, or a
// texture page holding RAW or PNG data, made ready on the recording device), the rest is the
// image. Every damaged or oversized image must fail cleanly, never crash, read out of bounds
// or allocate what its header claims before the size checks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

void KeepRunning(int) {}
void Discard(const char*, size_t) {}
int AnswerOk(const char*, const char*) { return 1; }

enum Decoder : uint8_t { DECODE_PNG, DECODE_JPEG, DECODE_GIF, DECODE_BMP, DECODE_PAGE, DECODE_COUNT };

void DecodePage(const uint8_t* data, int32_t size) {
    // The record owns its copy, as run-time images do; the PNG path replaces it with RAW.
    uint8_t* image = static_cast<uint8_t*>(MemoryManager_Alloc(size > 0 ? size : 1, "fuzz", __LINE__, false));
    std::memcpy(image, data, static_cast<size_t>(size));
    GRTexture* t = GR_Texture_CreateFromImage(image, size, nullptr, true, true);
    if (!t) {
        MemoryManager_Free(image);
        return;
    }
    GR_Texture_Prefetch(t);
    GR_Texture_Prefetch(t);  // a second use must not decode or report again
    GR_Texture_Free(t);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FatalExit_SetExitFunction(KeepRunning);
    Console_SetStdoutSink(Discard);
    Platform_SetMessageHandler(AnswerOk);
    g_Headless = true;
    GR_D3D_Init(64, 64, 0);
    // A lower pixel limit keeps each run short; the limit itself is what is exercised.
    g_EngineSettings.imageMaxPixels = 1 << 22;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 24)) return 0;
    const uint8_t* image = data + 1;
    const int32_t length = static_cast<int32_t>(size - 1);
    int32_t w = 0, h = 0;
    switch (data[0] % DECODE_COUNT) {
        case DECODE_PNG:
            PNG_Decode(image, length, &w, &h, true);
            PNG_FreeDecoded();
            break;
        case DECODE_JPEG: MemoryManager_Free(JPEG_Decode(image, length, &w, &h)); break;
        case DECODE_GIF: MemoryManager_Free(GIF_Decode(image, length, &w, &h)); break;
        case DECODE_BMP: {
            TBitmap bitmap;
            bitmap.LoadFromStream(image, static_cast<size_t>(length));
            CBitmap32 pixels(&bitmap, true, true, true);
            break;
        }
        default: DecodePage(image, length); break;
    }
    return 0;
}
