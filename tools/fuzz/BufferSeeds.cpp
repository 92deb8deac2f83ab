// Writes the buffer fuzzer's seeds with the engine's own buffers: an item of every type, the
// same items as a zlib stream, and a Base64 text. Each seed starts with the kind, alignment and
// read-order bytes the fuzzer takes first.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Buffer/IBuffer.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

namespace {

std::string g_dir;
bool g_ok = true;

void Save(const char* file, const uint8_t header[3], const uint8_t* bytes, int32_t size) {
    std::vector<uint8_t> seed(header, header + 3);
    seed.insert(seed.end(), bytes, bytes + size);
    const std::string path = g_dir + "/" + file;
    g_ok &= HostFile_WriteAll(path.c_str(), seed.data(), seed.size()) == HostFileStatus::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    g_dir = argv[1];
    Buffer_Standard items(0, BUFFER_GROW, 1);
    for (int32_t type = BUFFER_U8; type <= BUFFER_TEXT; ++type) {
        ScriptValue v;
        if (type == BUFFER_STRING || type == BUFFER_TEXT) {
            ScriptValue_SetString(&v, "seed");
        } else {
            ScriptValue_SetReal(&v, 100.5 + type);
        }
        items.Write(type, &v);
        ScriptValue_Free(&v);
    }
    const uint8_t plain[3] = {BUFFER_FIXED, 0, 0};
    Save("items", plain, items.data, items.usedSize);
    const uint8_t wrapped[3] = {BUFFER_WRAP, 2, 5};
    Save("items_wrap", wrapped, items.data, items.usedSize);

    int32_t n = 0;
    uint8_t* packed = items.Compress(0, -1, &n);
    const uint8_t grow[3] = {BUFFER_GROW, 0, 0};
    if (packed) Save("zlib", grow, packed, n);
    g_ok &= packed != nullptr;
    MemoryManager_Free(packed);

    ScriptValue text;
    ScriptValue_SetReal(&text, 0);
    items.Base64Encode(&text, 0, -1);
    const std::string base64 = ScriptValue_GetText(&text);
    ScriptValue_Free(&text);
    Save("base64", plain, reinterpret_cast<const uint8_t*>(base64.data()), static_cast<int32_t>(base64.size()));
    return g_ok ? 0 : 1;
}
