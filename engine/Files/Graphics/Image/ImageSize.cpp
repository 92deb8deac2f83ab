// The one size check every image from outside passes before anything is allocated for it.
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Option/Options.h"

bool Image_SizeAllowed(int64_t width, int64_t height, int32_t largestWidth, int32_t largestHeight) {
    const int64_t w = largestWidth < IMAGE_LARGEST_SIDE ? largestWidth : IMAGE_LARGEST_SIDE;
    const int64_t h = largestHeight < IMAGE_LARGEST_SIDE ? largestHeight : IMAGE_LARGEST_SIDE;
    // Both sides are at most 2^14 here, so the product cannot overflow.
    return width >= 1 && height >= 1 && width <= w && height <= h &&
           width * height <= g_EngineSettings.imageMaxPixels;
}
