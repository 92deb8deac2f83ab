// Writes the number text fuzzer's seed files: number texts of every form the reader knows.
#include <cstdio>
#include <string>

#include "engine/Host/System/HostFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const char* const seeds[] = {
        " 12 ", "-1.5e-7", "0x1A", "-Infinity", "1e21", "5e-324", "1.7976931348623157e308",
        "0.1", ".5", "\xE3\x80\x80" "7\xEF\xBB\xBF", "12px", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
    };
    int n = 0;
    for (const char* seed : seeds) {
        const std::string text = seed;
        const std::string path = dir + "/seed" + std::to_string(n++);
        if (HostFile_WriteAll(path.c_str(), text.data(), text.size()) != HostFileStatus::Ok) return 1;
    }
    return 0;
}
