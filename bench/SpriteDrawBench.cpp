// Sprite draws through the texture table: 100,000 draws a frame of a 4-frame sprite whose
// frames lie on one page, per draw variant, on the recording device; a third of the draws
// fall outside the view, so culling is part of the cost. Also the PNG decode of a page.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Image/Image.h"
#include "engine/Files/Graphics/Image/TextureTable.h"
#include "engine/Files/Graphics/View/View.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Sprite/Sprite.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/TexturesWriter.h"

namespace {

constexpr int kDraws = 100000;

void BM_SpriteDraw(benchmark::State& state) {
    g_Headless = true;
    g_GPU = new RecordingDevice();
    GR_D3D_Init(1280, 720, 0);
    GR_View_SetArea(0, 0, 1280, 720, 0);
    std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
    const int32_t page = GR_Texture_AddFromPixels(64, 64, pixels.data(), static_cast<int32_t>(pixels.size()));
    TexturePageEntry entries[4];
    CSprite sprite;
    sprite.width = sprite.height = 16;
    sprite.xOrigin = sprite.yOrigin = 8;
    sprite.frameCount = 4;
    sprite.boundingRadius = 12;
    sprite.frames = static_cast<const TexturePageEntry**>(
        MemoryManager_Alloc(sizeof(TexturePageEntry*) * 4, "SpriteDrawBench", __LINE__, true));
    for (int16_t k = 0; k < 4; ++k) {
        entries[k] = TexturePageEntry{static_cast<int16_t>(16 * k), 0, 16, 16, 0, 0, 16, 16, 16, 16,
                                      static_cast<int16_t>(page)};
        sprite.frames[k] = &entries[k];
    }
    const int variant = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Start_Frame();
        for (int i = 0; i < kDraws; ++i) {
            // Every third draw lies beyond the right edge.
            const float x = static_cast<float>(i % 3 == 2 ? 2000 : i % 1280);
            const float y = static_cast<float>((i / 1280) * 8 % 720);
            switch (variant) {
                case 0: sprite.DrawSimple(i, x, y); break;
                case 1: sprite.Draw(static_cast<float>(i) * 0.25f, x, y, 1.5f, 1.5f, 0, 0xFFFFFF, 1); break;
                default: sprite.Draw(static_cast<float>(i) * 0.25f, x, y, 1, 1, 30, 0xFFFFFF, 0.5f); break;
            }
        }
        End_Frame(true);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    sprite.Clear();
    GR_Shutdown();
}
// 0 simple, 1 scaled, 2 rotated.
BENCHMARK(BM_SpriteDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PngDecodePage(benchmark::State& state) {
    datafile::RgbaImage page(512, 512);
    for (size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
    const std::vector<uint8_t> png = datafile::EncodePng(page);
    for (auto _ : state) {
        int32_t w = 0, h = 0;
        benchmark::DoNotOptimize(PNG_Decode(png.data(), static_cast<int32_t>(png.size()), &w, &h, false));
        PNG_FreeDecoded();
    }
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 4);
}
BENCHMARK(BM_PngDecodePage)->Unit(benchmark::kMillisecond);

}  // namespace

