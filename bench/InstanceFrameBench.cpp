// Many instances of one object in one 800 x 600 room: each moves by its own speed, bounces at
// the room's edges in its Step code and is drawn by default with a 4-frame 16 x 16 sprite
// animating at image_speed 0.25, on the headless recording device with no frame wait. One
// frame at 1,000, 10,000 and 100,000 instances, in ns per instance per frame, split into the
// step (every phase before drawing; step_event is the Step phase alone), the draw submission
// and the rest of the frame; new_per_frame counts the C++ allocations a frame makes and
// heap_block_growth the memory manager's live blocks a frame adds (both 0 in a steady state).
// Also starting and ending the room at 10,000 and 100,000.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/CompiledCodeList.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/StepDriver.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"

namespace tsl::game {

TSL_VAR(x, y, hsp, vsp, image_speed);

// Speeds from the placement, so that every run moves the same way.
TSL_EVENT(oBounce, Create, 0) {
    image_speed = 0.25;
    hsp = x % 7 - 3.5;
    vsp = y % 5 - 2.5;
}

TSL_EVENT(oBounce, Step, 0) {
    x += hsp;
    y += vsp;
    if (x < 0 || x > 784) hsp = -hsp;
    if (y < 0 || y > 584) vsp = -vsp;
}

}  // namespace tsl::game

namespace {

std::atomic<int64_t> g_newCount{0};  // operator new calls of this program

}  // namespace

// Counted replacements of the global allocation functions; malloc and free underneath, which
// the compiler cannot see are paired.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_newCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kFirstId = 100001;

// Room 0 is empty when `emptyFirst` (room 1 then holds the instances), else room 0 holds them.
// Layered (major 2): the instances sit on one instance layer.
std::vector<uint8_t> Game(int32_t count, bool emptyFirst) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = 2;
    header.projectName = "InstanceFrame";
    header.roomOrder = emptyFirst ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
    header.lastInstanceId = kFirstId + count - 1;
    datafile::WriteHeader(w, header);

    std::vector<datafile::RgbaImage> frames;
    for (int32_t f = 0; f < 4; ++f) {
        datafile::RgbaImage image(16, 16);
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(60 * f);
        frames.push_back(image);
    }
    const datafile::PackedPages packed = datafile::PackTexturePages(frames, 128);
    const std::vector<datafile::Label> labels = datafile::WriteTexturePageEntries(w, packed.entries);
    datafile::SpriteDef sprite;
    sprite.name = "sprBounce";
    sprite.width = sprite.height = 16;
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.frames = {0, 1, 2, 3};
    datafile::WriteSprites(w, {sprite}, labels, true);

    std::vector<datafile::ObjectDef> objects(1);
    objects[0].name = "oBounce";
    objects[0].sprite = 0;
    std::vector<datafile::CodeEntryDef> code;
    std::string error;
    datafile::AddCompiledCode(codetest::CodeList(), code, objects, datafile::UnknownObjects::Fail, error);
    datafile::WriteObjects(w, objects, header.version);

    std::vector<datafile::RoomDef> rooms(emptyFirst ? 2 : 1);
    for (size_t r = 0; r < rooms.size(); ++r) {
        rooms[r].name = "rmBench" + std::to_string(r);
        rooms[r].width = 800;
        rooms[r].height = 600;
        rooms[r].speed = 60;
        rooms[r].generation = 2;
        rooms[r].layers.resize(1);
        rooms[r].layers[0].name = "Instances";
        rooms[r].layers[0].id = 1;
    }
    datafile::RoomDef& room = rooms.back();
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % n);
    };
    for (int32_t i = 0; i < count; ++i) {
        datafile::RoomInstanceDef placed;
        placed.id = kFirstId + i;
        placed.x = next(785);
        placed.y = next(585);
        room.instances.push_back(placed);
        room.layers[0].instanceIds.push_back(placed.id);
    }
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    datafile::TextureDef texture;
    texture.image = datafile::EncodePng(packed.pages[0]);
    datafile::WriteTextures(w, {texture}, true);
    return w.Finish();
}

// The game running in the harness for the length of one benchmark.
class Run {
public:
    Run(int32_t count, bool emptyFirst) : image_(Game(count, emptyFirst)) {
        Harness_SetGame(tsl::RegisterGame());
        started_ = Harness_Start(image_.data(), image_.size());
    }
    ~Run() {
        Harness_Stop();
        Harness_SetGame(nullptr);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    bool Started() const { return started_; }

private:
    std::vector<uint8_t> image_;
    bool started_ = false;
};

// Where the time of a frame went, taken at the phase boundaries the step driver announces.
struct PhaseClock {
    Clock::time_point stepStart, stepEventStart, stepEventEnd, drawStart, drawEnd;
    Clock::duration step{}, stepEvent{}, draw{};
};
PhaseClock g_phases;

void OnPhase(StepPhase phase) {
    const Clock::time_point now = Clock::now();
    switch (phase) {
        case StepPhase::GarbageCollector: g_phases.stepStart = now; break;
        case StepPhase::Step: g_phases.stepEventStart = now; break;
        case StepPhase::Movement: g_phases.stepEvent += now - g_phases.stepEventStart; break;
        case StepPhase::Draw:
            g_phases.drawStart = now;
            g_phases.step += now - g_phases.stepStart;
            break;
        case StepPhase::Scroll: g_phases.draw += now - g_phases.drawStart; break;
        default: break;
    }
}

double NsPerInstance(Clock::duration d, benchmark::State& state, int32_t count) {
    const double ns = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) / count : 0.0;
}

void BM_InstanceFrame(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    Run run(count, false);
    if (!run.Started()) {
        state.SkipWithError(Harness_ConsoleText());
        return;
    }
    // The texture page uploads and every list settles; a game that failed is no measure.
    if (Harness_RunFrames(2) != 2 || Harness_ErrorText()[0] != '\0') {
        state.SkipWithError(Harness_ErrorText());
        return;
    }
    g_phases = PhaseClock{};
    StepDriver_SetObserver(OnPhase);
    Clock::duration total{};
    const int64_t newsBefore = g_newCount;
    const int64_t blocksBefore = MemoryManager_GetStats().heapBlocks;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Harness_RunFrames(1);
        total += Clock::now() - start;
    }
    const double frames = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["new_per_frame"] = static_cast<double>(g_newCount - newsBefore) / frames;
    state.counters["heap_block_growth"] = static_cast<double>(MemoryManager_GetStats().heapBlocks - blocksBefore) / frames;
    StepDriver_SetObserver(nullptr);
    const double step = NsPerInstance(g_phases.step, state, count);
    const double draw = NsPerInstance(g_phases.draw, state, count);
    state.counters["ns_per_instance"] = NsPerInstance(total, state, count);
    state.counters["step_ns"] = step;
    state.counters["step_event_ns"] = NsPerInstance(g_phases.stepEvent, state, count);
    state.counters["draw_ns"] = draw;
    state.counters["rest_ns"] = NsPerInstance(total, state, count) - step - draw;
}
BENCHMARK(BM_InstanceFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Starts (or ends) the room of `count` instances, from and back to an empty room.
void RoomChange(benchmark::State& state, bool timeStart) {
    const auto count = static_cast<int32_t>(state.range(0));
    Run run(count, true);
    if (!run.Started()) {
        state.SkipWithError(Harness_ConsoleText());
        return;
    }
    for (auto _ : state) {
        EndRoom(false);
        const Clock::time_point start = Clock::now();
        StartRoom(1, false);
        const Clock::time_point started = Clock::now();
        EndRoom(false);
        const Clock::time_point ended = Clock::now();
        StartRoom(0, false);
        state.SetIterationTime(std::chrono::duration<double>(timeStart ? started - start : ended - started).count());
    }
    state.counters["instances"] = count;
}

void BM_RoomStart(benchmark::State& state) { RoomChange(state, true); }
void BM_RoomEnd(benchmark::State& state) { RoomChange(state, false); }
BENCHMARK(BM_RoomStart)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomEnd)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
