// Loading a large data file: the pre-pass and the chunk dispatch over a ~100 MB image that
// is built once in memory. The image is read in place; the counters show how much heap the
// load keeps and how far the peak resident size grew while loading (a copy of the file,
// even a passing one, would show up there).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Platform/MemoryManager.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/OptionsWriter.h"
#include "tools/datafile/ScriptsWriter.h"
#include "tools/datafile/SoundsWriter.h"
#include "tools/datafile/TexturesWriter.h"

namespace {

constexpr int kPages = 40;
constexpr size_t kPageBytes = 1536 * 1024;   // stands in for an encoded texture page
constexpr int kClips = 20;
constexpr size_t kClipBytes = 2 * 1024 * 1024;
constexpr int kSmallRecords = 20000;          // code entries, scripts, texture-page entries
constexpr int kSounds = 2000;

std::vector<uint8_t> Filler(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

std::vector<uint8_t> BuildImage() {
    using namespace datafile;
    DataFileWriter w;
    HeaderDef header;
    header.version = 17;
    header.projectName = "LoadBench";
    header.flags = kHeaderObjectRuntime;
    WriteHeader(w, header);
    WriteOptions(w, OptionsDef{});

    std::vector<SoundDef> sounds(kSounds);
    for (int i = 0; i < kSounds; ++i) {
        sounds[i].name = "snd" + std::to_string(i);
        sounds[i].file = sounds[i].name + ".wav";
        sounds[i].audioIndex = i < kClips ? i : -1;
    }
    WriteSounds(w, sounds);

    std::vector<ScriptDef> scripts(kSmallRecords);
    std::vector<CodeEntryDef> code(kSmallRecords);
    for (int i = 0; i < kSmallRecords; ++i) {
        code[i].name = "tsl_Script_scr" + std::to_string(i);
        scripts[i].name = "scr" + std::to_string(i);
        scripts[i].codeIndex = static_cast<uint32_t>(i);
    }
    WriteScripts(w, scripts);
    WriteGlobalScripts(w, {0, 1, 2});

    std::vector<TexturePageEntryDef> entries(kSmallRecords);
    for (int i = 0; i < kSmallRecords; ++i) {
        entries[i].sourceWidth = entries[i].targetWidth = entries[i].boundingWidth = 32;
        entries[i].sourceHeight = entries[i].targetHeight = entries[i].boundingHeight = 32;
        entries[i].texturePage = static_cast<int16_t>(i % kPages);
    }
    WriteTexturePageEntries(w, entries);
    WriteCode(w, header.version, code);

    std::vector<TextureDef> pages(kPages);
    for (int i = 0; i < kPages; ++i) pages[i].image = Filler(kPageBytes, static_cast<uint32_t>(i));
    WriteTextures(w, pages, true);

    std::vector<std::vector<uint8_t>> clips;
    std::vector<AudioFileDef> audio(kClips);
    for (int i = 0; i < kClips; ++i) {
        clips.push_back(Filler(kClipBytes, static_cast<uint32_t>(1000 + i)));
        audio[i].data = clips.back();
    }
    WriteAudio(w, audio);
    return w.Finish();
}

void Quiet(const char*, size_t) {}

// The process's peak resident size (VmHWM) in MB; -1 when the system does not report it.
double PeakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// Lowers the peak to the current resident size, so building the image does not hide what
// the load itself takes.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

[[noreturn]] void ExitOnFailure(int code) {
    std::fprintf(stderr, "load failed (exit code %d)\n", code);
    std::_Exit(code);
}

void BM_LoadDataFile(benchmark::State& state) {
    static std::vector<uint8_t> image = BuildImage();
    Startup_InstallHooks();
    Console_SetStdoutSink(Quiet);
    FatalExit_SetExitFunction(ExitOnFailure);
    uint64_t kept = 0;
    ResetPeakResident();
    const double peakBefore = PeakResidentMB();
    for (auto _ : state) {
        const uint64_t before = MemoryManager_GetStats().heapBytes;
        bool ok = PreloadChunks(image.data(), image.size());
        ok = Chunk_Dispatch(image.data(), image.size()) && ok;
        if (!ok) {
            state.SkipWithError("the data file did not load");
            break;
        }
        kept = MemoryManager_GetStats().heapBytes - before;
        benchmark::DoNotOptimize(ok);
    }
    state.counters["image_MB"] = static_cast<double>(image.size()) / (1024.0 * 1024.0);
    state.counters["heap_kept_bytes"] = static_cast<double>(kept);
    state.counters["peak_rss_growth_MB"] = PeakResidentMB() - peakBefore;
}
BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
