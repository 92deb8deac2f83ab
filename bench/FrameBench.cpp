// A full frame (step and draw) of the engine demo scaled to 10,000 and 100,000 moving,
// animated sprites: on the recording device, and on the OpenGL device (Mesa's software
// renderer when there is no GPU; skipped without a context). Milliseconds per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/DemoImage.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Graphics/Device/Display.h"
#include "engine/Files/Graphics/Device/GraphicsDevice.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Host/GPU/GPUDevice.h"
#include "engine/Host/GPU/Recording/RecordingDevice.h"

namespace {

constexpr int32_t kWidth = 1280, kHeight = 720;

// Adds instances of the demo's objects until the room holds count, each moving under its own
// speed and direction.
void ScaleTo(int32_t count) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    const int32_t objects = g_ObjectCount > 0 ? g_ObjectCount : 1;
    for (int32_t i = 300; i < count; ++i) {
        CInstance* inst = Instance_Create(i % objects, static_cast<float>(next(kWidth)),
                                          static_cast<float>(next(kHeight)));
        if (!inst) continue;
        inst->SetSpeed(0.5f + static_cast<float>(next(100)) / 50.0f);
        inst->SetDirection(static_cast<float>(next(360)));
    }
}

void Frame(benchmark::State& state, IGPUDevice* device) {
    static const std::vector<uint8_t> image = Bench_DemoImage();
    if (image.empty()) {
        state.SkipWithError("the demo manifest could not be built");
        return;
    }
    if (!device) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (auto* recording = dynamic_cast<RecordingDevice*>(device)) recording->SetKeepVertices(false);
    g_GPU = device;  // start-up keeps a device it finds
    if (!Harness_Start(image.data(), image.size())) {
        state.SkipWithError("the demo did not start");
        Harness_Stop();
        return;
    }
    ScaleTo(static_cast<int32_t>(state.range(0)));
    Harness_RunFrames(2);  // instances made above join the room and the texture pages upload
    for (auto _ : state) Harness_RunFrames(1);
    state.counters["sprites"] = static_cast<double>(state.range(0));
    Harness_Stop();
}

void BM_FrameRecording(benchmark::State& state) { Frame(state, new RecordingDevice()); }

void BM_FrameOpenGL(benchmark::State& state) {
    char error[256] = {};
    Frame(state, GPUDevice_CreateOpenGLOffscreen(kWidth, kHeight, error, sizeof error));
}

BENCHMARK(BM_FrameRecording)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOpenGL)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
