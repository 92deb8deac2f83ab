// Writes the stream-record fuzzer's seeds: records of a few texts, one with trailing bytes, one
// cut short and one with a length past its end.
#include <zlib.h>

#include <cstdio>
#include <string>

#include "engine/Host/System/HostFile.h"

namespace {

std::string Record(const std::string& text) {
    uLongf size = compressBound(text.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    packed.resize(size);
    std::string record(4, '\0');
    for (int i = 0; i < 4; ++i) record[i] = static_cast<char>(size >> (8 * i));
    return record + packed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string abc = Record("abc");
    const struct {
        const char* file;
        std::string bytes;
    } seeds[] = {
        {"abc.rec", abc},
        {"trailing.rec", Record(std::string(300, 'x')) + "tail"},
        {"cut.rec", abc.substr(0, abc.size() - 3)},
        {"long.rec", std::string("\xFF\x00\x00\x00", 4) + abc.substr(4)},
    };
    for (const auto& seed : seeds) {
        if (HostFile_WriteAll((dir + "/" + seed.file).c_str(), seed.bytes.data(), seed.bytes.size()) != HostFileStatus::Ok) {
            return 1;
        }
    }
    return 0;
}
