// Sprites through the batcher: 100,000 quads a frame over 4 texture pages, on the recording
// device and on the OpenGL device (Mesa's software renderer under xvfb-run where there is no
// display). Counters: quads per second and batches (draw calls) per frame.
#include <benchmark/benchmark.h>

#include "engine/Files/Graphics/Device/Batch.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/FrameStep.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Graphics/Device/Texture.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"

namespace {

constexpr int kQuads = 100000;
constexpr int kPages = 4;

void Frame(GRTexture* const* pages, int run) {
    Start_Frame();
    for (int i = 0; i < kQuads; ++i) {
        GRTexture* page = pages[(i / run) % kPages];
        VertexTextured* v = static_cast<VertexTextured*>(GR_Batch_AllocVerts(PRIMITIVE_TRIANGLELIST, page, 24, 6));
        const float x = static_cast<float>(i % 1280), y = static_cast<float>((i / 1280) * 8 % 720);
        const float xs[6] = {x, x + 16, x, x + 16, x + 16, x}, ys[6] = {y, y, y + 16, y, y + 16, y + 16};
        const float us[6] = {0, 0.25f, 0, 0.25f, 0.25f, 0}, vs[6] = {0, 0, 0.25f, 0, 0.25f, 0.25f};
        for (int k = 0; k < 6; ++k) v[k] = VertexTextured{us[k], vs[k], 0xFFFFFFFF, xs[k], ys[k], 0};
    }
    End_Frame(true);
}

void Run(benchmark::State& state, IGPUDevice* device) {
    g_Headless = true;
    g_GPU = device;
    GR_D3D_Init(1280, 720, 0);
    GRTexture* pages[kPages];
    for (GRTexture*& p : pages) p = GR_Texture_Create(1024, 1024, 0, 0, 6);
    const int run = static_cast<int>(state.range(0));
    Frame(pages, run);  // warm-up: blocks and buffers grow to the frame's size
    const int64_t before = g_BatchStats.drawCalls;
    for (auto _ : state) Frame(pages, run);
    state.SetItemsProcessed(state.iterations() * kQuads);
    state.counters["batches_per_frame"] =
        static_cast<double>(g_BatchStats.drawCalls - before) / static_cast<double>(state.iterations());
    for (GRTexture* p : pages) GR_Texture_Free(p);
    GR_Shutdown();
}

// range(0): quads drawn in a row from one page before the next page.
void BM_BatchRecording(benchmark::State& state) {
    RecordingDevice* device = new RecordingDevice();
    device->SetKeepVertices(state.range(1) != 0);
    Run(state, device);
}
BENCHMARK(BM_BatchRecording)->Args({25000, 0})->Args({25000, 1})->Args({100, 0})->Unit(benchmark::kMillisecond);

void BM_BatchOpenGL(benchmark::State& state) {
    char error[256] = {};
    IGPUDevice* device = GPUDevice_CreateOpenGLOffscreen(1280, 720, error, sizeof error);
    if (!device) {
        state.SkipWithError(error);
        for (auto _ : state) {
        }
        return;
    }
    Run(state, device);
}
BENCHMARK(BM_BatchOpenGL)->Arg(25000)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
