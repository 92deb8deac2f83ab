// Writes the command-line fuzzer's seeds: argument lists, NUL-separated, that reach every option.
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    const std::vector<std::vector<std::string>> seeds = {
        {"wendlark", "-game", "my game.win", "-debug", "-headless"},
        {"wendlark", "-record", "in.rec", "-playback", "out \"quoted\".rec", "-exit", "next.win"},
        {"wendlark", "-output", "a.txt", "-debugoutput", "", "-dir", "d", "-zqdebugpath", "z"},
        {"wendlark", "-profiledump", "p.txt", "5", "-sleepmargin", "-3", "-multivb", "-novb", "-manualvsync"},
        {"wendlark", "tsplayer://some/path/", "tsplayer:x", "-trace", "-ext", "-noerrors", "-oldexec", "-noaudio"},
        {"wendlark", "-inawindow", "-steam", "-networkdebug", "-nodirectinput", "-audiodebug", "-vmtrace", "-game"},
        {"\"", "a\"b c", "\t", "-game", std::string(5000, 'n')},
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::string bytes;
        for (size_t a = 0; a < seeds[i].size(); ++a) bytes += (a ? std::string(1, '\0') : std::string()) + seeds[i][a];
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) return 1;
    }
    return 0;
}
