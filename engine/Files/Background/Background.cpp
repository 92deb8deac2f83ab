#include "engine/Files/Background/Background.h"

#include "engine/Files/Runner/ResourceTable.h"

namespace {

CResourceTable g_backgrounds{"Files/Background/Background", RESOURCE_NAME_FIRST,
                             [](void* background) { delete static_cast<CBackground*>(background); }};

}  // namespace

int32_t Background_Add(int32_t width, int32_t height) {
    return g_backgrounds.Append(new CBackground{width, height}, nullptr);
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

const CBackground* Background_Get(int32_t index) { return static_cast<CBackground*>(g_backgrounds.Get(index)); }

void Background_Clear() { g_backgrounds.Clear(); }
