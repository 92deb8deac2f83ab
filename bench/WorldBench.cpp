// The world runtime's base figures: one step (no frame wait) of a room with 1,000, 10,000 and
// 100,000 moving instances of 20 objects that each have a Step handler, the rate at which
// instances are created and destroyed, and what game code pays to reach other instances: a
// with-block over an object's instances or all of them, and a variable of an object's
// instances read (the first) and written (every one); starting and ending a room of 10,000 to
// 100,000 placed instances of objects at five depths, in the layer runtime.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/tests/CompiledCodeList.h"
#include "engine/Files/Room/InstanceCreate.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/Harness.h"
#include "engine/Files/Run/RoomChange.h"
#include "engine/Files/Run/StepDriver.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace {

constexpr int32_t kObjects = 20;

}  // namespace

namespace tsl::game {

// A handler with a little work: wraps the instance back into the room. Every object has it.
TSL_EVENT(o0, Step, 0) {
    CInstance* i = self.Instance();
    if (i->x > 1000.0f) i->SetPosition(0.0f, i->y);
}

TSL_VAR(x);

}  // namespace tsl::game

namespace {

// Room 0 is empty. With crowd > 0 the game runs the layer runtime and room 1 places crowd
// instances on one instance layer.
std::vector<uint8_t> Game(int32_t crowd = 0) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.version = 14;
    header.major = crowd > 0 ? 2 : 1;
    header.projectName = "WorldBench";
    header.roomOrder = {0};
    if (crowd > 0) {
        header.roomOrder.push_back(1);
        header.lastInstanceId = 100000 + crowd;
    }
    datafile::WriteHeader(w, header);
    std::vector<datafile::ObjectDef> objects(kObjects);
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i].name = std::to_string(i);
        objects[i].name.insert(0, 1, 'o');
        objects[i].depth = i / 4;
    }
    std::vector<datafile::CodeEntryDef> code;
    std::string error;
    datafile::AddCompiledCode(codetest::CodeList(), code, objects, datafile::UnknownObjects::Fail, error);
    for (int32_t i = 1; i < kObjects; ++i) objects[i].events = objects[0].events;
    datafile::WriteObjects(w, objects, header.version);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = "rmBench";
    rooms[0].width = 1000;
    rooms[0].height = 1000;
    if (crowd > 0) {
        rooms[0].generation = 2;
        datafile::RoomDef crowded = rooms[0];
        crowded.name = "rmCrowd";
        datafile::RoomLayerDef layer;
        layer.name = "Instances";
        layer.id = 1;
        for (int32_t i = 0; i < crowd; ++i) {
            datafile::RoomInstanceDef inst;
            inst.x = i % 1000;
            inst.y = i / 1000;
            inst.object = i % kObjects;
            inst.id = 100001 + i;
            crowded.instances.push_back(inst);
            layer.instanceIds.push_back(inst.id);
        }
        crowded.layers = {layer};
        rooms.push_back(crowded);
    }
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    return w.Finish();
}

class World {
public:
    explicit World(int32_t crowd = 0) : image_(Game(crowd)) {
        Harness_SetGame(tsl::RegisterGame());
        Harness_Start(image_.data(), image_.size());
    }
    ~World() {
        Harness_Stop();
        Harness_SetGame(nullptr);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

private:
    std::vector<uint8_t> image_;
};

void BM_Step(benchmark::State& state) {
    World world;
    const auto n = static_cast<int32_t>(state.range(0));
    // Made in depth order, so each one joins the end of the depth-sorted list.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t object = (i * kObjects / n) % kObjects;
        CInstance* inst = Instance_Create(object, static_cast<float>(i % 1000), static_cast<float>(i / 1000));
        inst->SetSpeed(1.0f + static_cast<float>(i % 3));
        inst->SetDirection(static_cast<float>(i % 360));
    }
    g_DrawingEnabled = false;
    for (auto _ : state) DoAStep();
    g_DrawingEnabled = true;
    state.counters["instances"] = n;
}
BENCHMARK(BM_Step)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Creating instances, destroying them and sweeping them out, a batch at a time. The objects
// share one depth, so the depth-sorted insertion appends.
void BM_CreateDestroy(benchmark::State& state) {
    World world;
    const auto batch = static_cast<int32_t>(state.range(0));
    std::vector<CInstance*> made(static_cast<size_t>(batch));
    for (auto _ : state) {
        for (int32_t i = 0; i < batch; ++i) made[i] = Instance_Create(i % 4, 1.0f, 1.0f);
        for (CInstance* inst : made) Instance_Destroy(inst);
        CurrentRoom->RemoveDestroyedInstances();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CreateDestroy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Going from the empty room to the crowded one (start) and back (end), timed apart.
void BM_RoomStartEnd(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    World world(n);
    double start = 0.0, end = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        SwitchRoom(1);
        auto t1 = std::chrono::steady_clock::now();
        SwitchRoom(0);
        auto t2 = std::chrono::steady_clock::now();
        start += std::chrono::duration<double, std::milli>(t1 - t0).count();
        end += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["start_ms"] = start / iterations;
    state.counters["end_ms"] = end / iterations;
}
BENCHMARK(BM_RoomStartEnd)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// n instances of object 0, then n of object 1, and game code running with the first as self.
template <class F>
void WithInstances(benchmark::State& state, F&& body) {
    World world;
    const auto n = static_cast<int32_t>(state.range(0));
    CInstance* first = nullptr;
    for (int32_t object = 0; object < 2; ++object) {
        for (int32_t i = 0; i < n; ++i) {
            CInstance* inst = Instance_Create(object, static_cast<float>(i), 0.0f);
            if (!first) first = inst;
        }
    }
    tsl::Frame frame("bench", first, first);
    for (auto _ : state) body();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_WithObject(benchmark::State& state) {
    using namespace tsl::game;
    WithInstances(state, [] {
        int32_t visits = 0;
        TSL_WITH(tsl::Value(0)) ++visits;
        benchmark::DoNotOptimize(visits);
    });
}
BENCHMARK(BM_WithObject)->Arg(1)->Arg(100)->Arg(1000);

void BM_WithAll(benchmark::State& state) {
    using namespace tsl::game;
    WithInstances(state, [] {
        int32_t visits = 0;
        TSL_WITH(tsl::Value(tsl::all)) ++visits;
        benchmark::DoNotOptimize(visits);
    });
}
BENCHMARK(BM_WithAll)->Arg(1)->Arg(100)->Arg(1000);

void BM_ReadTarget(benchmark::State& state) {
    using namespace tsl::game;
    WithInstances(state, [] {
        tsl::Value v = tsl::Inst(tsl::Value(1))[x];
        benchmark::DoNotOptimize(v.Raw()->real);
    });
}
BENCHMARK(BM_ReadTarget)->Arg(100);

void BM_WriteTarget(benchmark::State& state) {
    using namespace tsl::game;
    const tsl::Value v = 5.0;
    WithInstances(state, [&] { tsl::Inst(tsl::Value(1))[x] = v; });
}
BENCHMARK(BM_WriteTarget)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
