// Writes the mapping fuzzer's seed files: the engine's built-in database and mapping texts
// written by the engine from records that use every kind of control and platform.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Files/IO/Gamepad.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

bool Save(const std::string& path, const std::string& text) {
    return HostFile_WriteAll(path.c_str(), text.data(), text.size()) == HostFileStatus::Ok;
}

// A mapping text as the engine writes it.
std::string Written(const char* guid, const char* name, int32_t platform, int32_t variant) {
    CGamepadMapping m;
    std::memset(&m, 0, sizeof m);
    m.guid = const_cast<char*>(guid);
    m.name = const_cast<char*>(name);
    m.platform = platform;
    for (int32_t i = 0; i < GAMEPAD_CONTROL_COUNT; ++i) {
        GamepadMappingControl& c = m.controls[i];
        c = {GAMEPAD_SOURCE_NONE, -1, -1, 0};
        if (i >= 16 && i < 20) c = {GAMEPAD_SOURCE_AXIS, (i - 16 + variant) % 6, -1, 0};
        else if (i >= 12 && i < 16) c = {GAMEPAD_SOURCE_HAT, variant % 2, 1 << (i - 12), 0};
        else if ((i + variant) % 5 != 0) c = {GAMEPAD_SOURCE_BUTTON, (i * 7 + variant) % 17, -1, 0};
    }
    char* text = GamepadMapping_ToString(&m);
    std::string line = text ? text : "";
    MemoryManager_Free(text);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string windows = Written("030000005e0400008e02000000000000", "Seed pad", GAMEPAD_PLATFORM_WINDOWS, 0);
    const std::string database = "# Seed database\r\n" + windows + "\r\n\r\n" +
                                 Written("0300000000f000000300000000000000", "Mac pad", GAMEPAD_PLATFORM_MACOS, 1) +
                                 "\n" + Written("05000000c82d00000161000000010000", "Linux pad", GAMEPAD_PLATFORM_LINUX, 2) +
                                 "\n" + Written("6d0416c2000000000000504944564944", "Android pad", GAMEPAD_PLATFORM_ANDROID, 3);
    // A run-time mapping with sign and inversion markers, an unknown key and a field that ends it.
    const std::string markers = "g,Markers,leftx:+a1,lefty:-a2,rightx:a3~,misc1:b15,platform:linux,end,a:b1";
    bool ok = Save(dir + "/builtin.txt", kGamepadBuiltinMappings) && Save(dir + "/database.txt", database) &&
              Save(dir + "/one.txt", windows) && Save(dir + "/markers.txt", markers);
    return ok ? 0 : 1;
}
