// Reading a text file line by line as scripts do (file_text_read_string, then
// file_text_readln past the line end): bytes of the file per second, for short and long lines.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Function/FileFunctions.h"

namespace {

constexpr size_t kFileBytes = 4 << 20;

std::string g_save;

// A save area of the benchmark's own under $TMPDIR holding lines.txt: lines of the given
// length (line end excluded), CR LF ended, about kFileBytes in all. Returns the file's size,
// 0 when it cannot be written.
size_t MakeFile(size_t lineLength) {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/wl_bench_XXXXXX";
    if (!mkdtemp(pattern.data())) return 0;
    g_save = pattern + "/";
    static const LoadSaveAreas kAreas = {nullptr, [] { return g_save.c_str(); }};
    LoadSave_SetAreas(&kAreas);
    std::string line(lineLength, 'x');
    line += "\r\n";
    std::string text;
    while (text.size() < kFileBytes) text += line;
    FILE* f = std::fopen((g_save + "lines.txt").c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written ? text.size() : 0;
}

void RemoveFile() {
    std::remove((g_save + "lines.txt").c_str());
    std::remove(g_save.c_str());
    LoadSave_SetAreas(nullptr);
}

void BM_FileTextReadString(benchmark::State& state) {
    const size_t fileBytes = MakeFile(static_cast<size_t>(state.range(0)));
    if (fileBytes == 0) {
        state.SkipWithError("cannot write the file");
        return;
    }
    ScriptValue name, handle, result;
    ScriptValue_SetReal(&result, 0);
    ScriptValue_MakeString(&name, "lines.txt");
    for (auto _ : state) {
        F_FileTextOpenRead(&handle, nullptr, nullptr, 1, &name);
        for (;;) {
            F_FileTextEof(&result, nullptr, nullptr, 1, &handle);
            if (result.real != 0) break;
            F_FileTextReadString(&result, nullptr, nullptr, 1, &handle);
            F_FileTextReadln(&result, nullptr, nullptr, 1, &handle);
        }
        F_FileTextClose(&result, nullptr, nullptr, 1, &handle);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fileBytes));
    ScriptValue_Free(&result);
    ScriptValue_Free(&name);
    FileFunctions_CloseAll();
    RemoveFile();
}
BENCHMARK(BM_FileTextReadString)->Arg(16)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
