// The boundary tests of the "other" phase over a room of instances, with plain and angled
// views; the handlers do nothing, so the figures are the tests' own cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GameNames.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/tests/CompiledCodeList.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/EventContext.h"
#include "engine/Files/Object/EventDispatch.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Sprite/Sprite.h"

namespace {

}  // namespace

namespace tsl::game {

// One handler that does nothing, entered for every boundary event.
TSL_EVENT(objBench, Other, 0) {}

}  // namespace tsl::game

namespace {

bool Sprites(int32_t index, SpriteCollisionInfo* out) {
    if (index != 0) return false;
    *out = SpriteCollisionInfo{1, SPRITE_COLLISION_RECTANGLE, false, 0, 0, 15, 15, 0, 0, 16, 16};
    return true;
}

void BM_HandleOther(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const float angle = static_cast<float>(state.range(1));
    Startup_InstallHooks();
    tsl::LinkGame();
    const std::vector<std::string> names = codetest::CodeNames();
    const char* const name = names[0].c_str();
    GameLink_BindCode(&name, 1);
    Sprite_SetCollisionLookup(Sprites);
    auto* object = new CObjectResource(0);
    object->SetName("objBench");
    Object_Insert(object);
    Object_LinkParents();
    for (int32_t number : {0, 1, 40, 41, 42, 43, 50, 51, 52, 53}) {
        object->AddEvent(EVENT_OTHER, number, new CEvent(new CCode(0, 0), 0));
    }
    Object_LinkAndWiden();
    Object_BuildEventLists();

    CRoom room;
    room.width = 1024;
    room.height = 768;
    room.viewsEnabled = true;
    for (int32_t k = 0; k < 4; ++k) {
        RoomView& view = room.views[k];
        view.visible = true;
        view.xview = static_cast<float>(k * 200);
        view.yview = 100;
        view.wview = 320;
        view.hview = 240;
        view.angle = angle;
    }
    CurrentRoom = &room;
    std::vector<CInstance*> instances;
    for (int32_t i = 0; i < count; ++i) {
        auto* instance = new CInstance(static_cast<float>((i * 37) % 1200) - 50.0f, static_cast<float>((i * 53) % 900) - 50.0f,
                                       100001 + i, 0, false);
        instance->sprite_index = (i & 1) ? 0 : -1;
        instance->ComputeBoundingBox();
        Object_AddInstance(object, instance);
        instances.push_back(instance);
    }

    for (auto _ : state) HandleOther();
    state.SetItemsProcessed(state.iterations() * count);

    for (CInstance* instance : instances) {
        Object_RemoveInstance(object, instance);
        delete instance;
    }
    CurrentRoom = nullptr;
    Object_FreeEventLists();
    Object_FreeAll();
    Sprite_SetCollisionLookup(nullptr);
    g_GameLink = nullptr;
}
BENCHMARK(BM_HandleOther)->Args({1000, 0})->Args({1000, 30});

}  // namespace
