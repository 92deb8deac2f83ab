// An input recording as -playback reads it, after a small header that places one view and
// sizes the window: every frame is decoded and the mouse is mapped into the room through the
// window and the view, and back. Nothing may overflow or read out of bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"
#include "engine/Files/IO/Window.h"
#include "tools/fuzz/RecordingFuzz.h"

namespace {

std::string g_folder;
std::string g_path;

void Discard(const char*, size_t) {}

void RemoveFolder() {
    std::remove(g_path.c_str());
    rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Console_SetStdoutSink(Discard);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wl_recording_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    g_folder = pattern;
    g_path = g_folder + "/input.rec";
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingFuzzHeader header{};
    const size_t headerBytes = size < sizeof header ? size : sizeof header;
    std::memcpy(&header, data, headerBytes);
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + headerBytes, 1, size - headerBytes, f);
    std::fclose(f);

    WindowState_Reset();
    g_WindowState.clientWidth = header.clientWidth;
    g_WindowState.clientHeight = header.clientHeight;
    g_WindowState.keepAspect = header.keepAspect & 1;
    ViewMapping_Reset();
    ViewMapping_Set(0, header.port[0], header.port[1], header.port[2], header.port[3], header.view[0], header.view[1],
                    header.view[2], header.view[3], header.angle, -1, -1);

    IO_SetRecording(nullptr, g_path.c_str());
    IO_Init();
    // One step past the last whole frame: the cut-off rest is never half-read.
    const size_t frames = (size - headerBytes) / IO_RECORD_FRAME_BYTES + 1;
    for (size_t i = 0; i < frames; ++i) {
        IO_Update();
        int32_t x = 0, y = 0;
        for (int32_t device = 0; device < IO_MOUSE_DEVICES; ++device) IO_MouseRoomPosition(device, &x, &y);
        Window_ToRoom(g_IOState.windowMouseX, g_IOState.screenCursorY, &x, &y);
        Window_ViewMouseX(0);
        Window_ViewMouseY(0);
        Window_ViewAtPoint(g_IOState.screenCursorX, g_IOState.windowMouseY);
        Room_ToWindowThroughView(0, static_cast<float>(g_IOState.windowMouseX), static_cast<float>(g_IOState.windowMouseY),
                                 &x, &y);
        IO_GetKeyboardString();
        IO_KeyDown(IO_GetLastKey());
        IO_KeyPressed(IO_GetCurrentKey());
        IO_MouseButtonDown(IO_GetCurrentMouseButton());
    }
    IO_Shutdown();
    ViewMapping_Reset();
    return 0;
}
