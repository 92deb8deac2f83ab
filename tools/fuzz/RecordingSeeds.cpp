// Writes the recording fuzzer's seeds with the engine's own recorder: a short session, one at
// the edges of the int32 range, and one cut off inside its second frame, each behind a header
// that places a view.
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Files/IO/IOStep.h"
#include "engine/Files/IO/InputState.h"
#include "tools/fuzz/RecordingFuzz.h"

namespace {

struct Step {
    int32_t x, y;
    int32_t key;
};

std::vector<uint8_t> Record(const std::string& path, const std::vector<Step>& steps) {
    IO_SetRecording(path.c_str(), nullptr);
    IO_Init();
    for (const Step& s : steps) {
        IO_OnMouseMove(s.x, s.y);
        if (s.key) IO_OnKeyDown(s.key, false);
        IO_OnMouseDown(1, s.x, s.y);
        IO_OnChar(s.key ? s.key : 0x4E2D);
        IO_Update();
    }
    IO_Shutdown();
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
        std::fclose(f);
    }
    std::remove(path.c_str());
    return bytes;
}

bool Save(const std::string& path, const RecordingFuzzHeader& header, const std::vector<uint8_t>& recording) {
    std::vector<uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.insert(bytes.end(), recording.begin(), recording.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string scratch = folder + "/recording.tmp";
    const RecordingFuzzHeader plain = {{0, 0, 640, 480}, {0, 0, 640, 480}, 0.0f, 640, 480, 0, {}};
    const RecordingFuzzHeader turned = {{50, 40, 320, 240}, {100, 200, 640, 480}, 30.0f, 1000, 480, 1, {}};
    const std::vector<uint8_t> session = Record(scratch, {{12, 34, 'A'}, {300, 200, 0}, {639, 479, 'B'}});
    const std::vector<uint8_t> edges =
        Record(scratch, {{INT32_MIN, INT32_MAX, 0}, {INT32_MAX, INT32_MIN, 255}, {-1, 0, 0}});
    std::vector<uint8_t> cut = session;
    cut.resize(IO_RECORD_FRAME_BYTES + 100);
    const bool ok = !session.empty() && Save(folder + "/session", plain, session) &&
                    Save(folder + "/edges", turned, edges) && Save(folder + "/cut", turned, cut);
    return ok ? 0 : 1;
}
