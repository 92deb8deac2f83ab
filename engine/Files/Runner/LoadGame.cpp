// Finding and reading the game data file and the files beside it.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinVarTable.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Runner/ChunkTable.h"
#include "engine/Host/System/HostFile.h"

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/FatalExit.h"
#include "engine/Files/Option/Options.h"
#include "engine/Files/Run/State/RunState.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Runner/GameHeader.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostProcess.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Platform/MemoryManager.h"

char* g_GameFile = nullptr;
char* g_LaunchingGameFile = nullptr;

namespace {

char* g_gameDirectory = nullptr;
char* g_savePrePend = nullptr;

constexpr const char* kWadTag = "WAD file";
constexpr const char* kTextTag = "Files/Runner/LoadGame";
// The allocator records 32-bit sizes; no data file comes near this.
constexpr size_t kMaxFileBytes = 0x7FFF0000u;

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool IsContainer(const uint8_t* image, size_t size) {
    return size >= 4 && (std::memcmp(image, "FORM", 4) == 0 || std::memcmp(image, "MROF", 4) == 0);
}

char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kTextTag, __LINE__, false));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A file that is there but cannot be read says why on the debug console; a missing one is no
// news.
void ReportUnreadable(const char* path, HostFileStatus status) {
    if (status != HostFileStatus::Ok && status != HostFileStatus::NotFound) {
        g_DebugConsole->Output("Unable to read %s: %s\n", path, HostFile_StatusText(status));
    }
}

// Ends the process with exit code 1 (the game, when another game launched this run).
void ExitLoad() {
    g_ExitCode = 1;
    FatalExit_EndRun(1);
}

// Says why the game cannot start and ends the run.
__attribute__((format(printf, 1, 2))) void FailLoad(const char* format, ...) {
    char message[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Platform_ShowMessage(message);
    ExitLoad();
}

// The game file as an absolute path (a relative one is taken from the working folder); null
// when the working folder no longer exists, so a relative path names nothing.
char* AbsoluteGamePath(const char* path) {
    if (path[0] == '/' || path[0] == '\\') return CopyText(path, std::strlen(path));
    char* current = Platform_GetCurrentDirectory();
    if (!current) return nullptr;
    const size_t currentLength = std::strlen(current), pathLength = std::strlen(path);
    char* full = static_cast<char*>(MemoryManager_Alloc(currentLength + pathLength + 2, kTextTag, __LINE__, false));
    std::memcpy(full, current, currentLength);
    full[currentLength] = '/';
    std::memcpy(full + currentLength + 1, path, pathLength + 1);
    MemoryManager_Free(current);
    return full;
}

// The data file, its container header first: a file whose container length disagrees with
// its size fails before the rest is read (so a huge file costs nothing). A file too short to
// hold a header is read whole and left to the pre-pass to refuse. Null with a status, or with
// Ok once the failure has been reported.
uint8_t* ReadGameImage(const char* path, size_t* size, HostFileStatus* status) {
    HostFile file;
    *status = HostFile_Open(&file, path, HostFileMode::Read);
    if (*status != HostFileStatus::Ok) return nullptr;
    const int64_t length = HostFile_GetOpenInfo(file).size;
    uint8_t header[8];
    uint8_t* image = nullptr;
    if (static_cast<uint64_t>(length) > kMaxFileBytes) {
        *status = HostFileStatus::TooLarge;
    } else if (length >= 8 && (HostFile_Read(&file, header, 8) != 8 || U32(header + 4) + uint64_t{8} != static_cast<uint64_t>(length))) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Failed to load the game data: the container length %llu does not match the file size %llu\n",
                      static_cast<unsigned long long>(U32(header + 4)), static_cast<unsigned long long>(length));
        GameLink_FailLoad(text);
    } else {
        const size_t bytes = static_cast<size_t>(length);
        const size_t read = bytes >= 8 ? 8 : 0;
        image = static_cast<uint8_t*>(MemoryManager_Alloc(bytes ? bytes : 1, kWadTag, __LINE__, false));
        std::memcpy(image, header, read);
        uint8_t probe = 0;
        // The size was taken first: a file that changes while it is read is not half-read.
        if (HostFile_Read(&file, image + read, bytes - read) != bytes - read || HostFile_Read(&file, &probe, 1) != 0) {
            MemoryManager_Free(image);
            image = nullptr;
            *status = HostFileStatus::Failed;
        } else {
            *size = bytes;
        }
    }
    HostFile_Close(&file);
    return image;
}

// game file with everything from its last separator replaced by name ("/options.ini").
char* Beside(const char* gameFile, const char* name) {
    const char* slash = std::strrchr(gameFile, '/');
    const char* backslash = std::strrchr(gameFile, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
    const size_t keep = slash ? static_cast<size_t>(slash - gameFile) : 0;
    const size_t nameLength = std::strlen(name);
    char* path = static_cast<char*>(MemoryManager_Alloc(keep + nameLength + 1, kTextTag, __LINE__, false));
    std::memcpy(path, gameFile, keep);
    std::memcpy(path + keep, name, nameLength + 1);
    return path;
}

constexpr size_t kMaxOptionsBytes = size_t{16} << 20;

// options.ini comes from the bundle only: the save area is the game's to write, and what the
// game writes must not change how the engine runs.
void LoadOptionsFile() {
    char path[kLoadSavePathBytes];
    LoadSave_GetBundlePath(path, sizeof path, "options.ini");
    g_StartupConsole->Output("Checking if INIFile exists at %s\n", path);
    if (LoadSave_FileExists(path)) {
        g_StartupConsole->Output("INIFile %s Exists, loading....\n", path);
        // A launched run keeps the launcher's options.
        if (!(g_LaunchedFromGame && g_LoadedFile.optionsFile)) {
            delete g_LoadedFile.optionsFile;
            g_LoadedFile.optionsFile = new IniFile();
            size_t size = 0;
            HostFileStatus status = HostFileStatus::Ok;
            uint8_t* text = LoadSave_ReadWholeFile(path, &size, &status, kMaxOptionsBytes);
            ReportUnreadable(path, status);
            if (text) g_LoadedFile.optionsFile->OpenFromString(reinterpret_cast<const char*>(text), size);
            MemoryManager_Free(text);
        }
        EngineOptions_ReadIni(g_LoadedFile.optionsFile);
    }
}

// The debug-information file: the same container; a damaged one is dropped, the game still runs.
void LoadDebugInformation(const char* gameFile) {
    char* stem = Path_GetFileStem(gameFile);
    const size_t stemLength = std::strlen(stem);
    char* name = static_cast<char*>(MemoryManager_Alloc(stemLength + sizeof ".zqdebug", kTextTag, __LINE__, false));
    std::memcpy(name, stem, stemLength);
    std::memcpy(name + stemLength, ".zqdebug", sizeof ".zqdebug");
    MemoryManager_Free(stem);
    LoadedGameFile& f = g_LoadedFile;
    size_t size = 0;
    HostFileStatus status = HostFileStatus::Ok;
    uint8_t* image = LoadSave_ReadBundleFile(name, &size, &status);
    ReportUnreadable(name, status);
    MemoryManager_Free(name);
    if (!image) return;
    const uint8_t* info = nullptr;
    const uint8_t* scripts = nullptr;
    const uint8_t* instances = nullptr;
    bool sound = size >= 8 && IsContainer(image, size) && static_cast<uint64_t>(U32(image + 4)) + 8 == size;
    for (size_t at = 8; sound && at < size;) {
        if (size - at < 8 || U32(image + at + 4) > size - at - 8) {
            sound = false;
            break;
        }
        const uint32_t length = U32(image + at + 4);
        char tag[5] = {0};
        std::memcpy(tag, image + at, 4);
        for (char& c : tag) {
            if (c != 0 && (c < 0x20 || c >= 0x7F)) c = '?';
        }
        g_StartupConsole->Output("Process Chunk: %s   %d\n", tag, static_cast<int32_t>(length));
        const uint8_t* payload = image + at + 8;
        if (length >= 4 && std::memcmp(tag, "DBGI", 4) == 0) info = payload + 4;
        if (length >= 4 && std::memcmp(tag, "SCPT", 4) == 0) scripts = payload + 4;
        if (length >= 4 && std::memcmp(tag, "INST", 4) == 0) instances = payload;
        at += 8 + static_cast<size_t>(length);
    }
    if (!sound) {
        g_DebugConsole->Output("The debug information file is damaged and is not used\n");
        MemoryManager_Free(image);
        return;
    }
    MemoryManager_Free(f.debugImage);
    f.debugImage = image;
    f.debugImageSize = size;
    f.debugInfo = info;
    f.debugScripts = scripts;
    f.debugInstances = instances;
}

}  // namespace

void DataFile_SetImage(const uint8_t* image, size_t size) {
    if (image && image == g_LoadedFile.image) return;
    MemoryManager_Free(g_LoadedFile.image);
    g_LoadedFile.image = nullptr;
    g_LoadedFile.imageSize = 0;
    if (!image) return;
    g_LoadedFile.image = static_cast<uint8_t*>(MemoryManager_Alloc(size ? size : 1, kWadTag, __LINE__, false));
    std::memcpy(g_LoadedFile.image, image, size);
    g_LoadedFile.imageSize = size;
}

const char* Platform_GetExecutablePath() { return HostSystem_ExecutablePath(); }

const char* Platform_GetGameDirectory() {
    if (!g_gameDirectory && g_GameFile) g_gameDirectory = Beside(g_GameFile, "/");
    return g_gameDirectory ? g_gameDirectory : "";
}

const char* Platform_GetSavePrePend() {
    if (g_savePrePend) return g_savePrePend;
    const char* project = g_GameHeader.projectName;
    if (!project || !*project) return "";
    // Roaming and local application data are one folder here.
    const char* dataHome = HostSystem_GetEnvironment("XDG_DATA_HOME");
    const char* home = HostSystem_GetEnvironment("HOME");
    const char* base = nullptr;
    const char* below = "";
    if (dataHome && *dataHome) {
        base = dataHome;
    } else if (home && *home) {
        base = home;
        below = "/.local/share";
    } else {
        return "";
    }
    const size_t size = std::strlen(base) + std::strlen(below) + std::strlen(project) + 3;
    g_savePrePend = static_cast<char*>(MemoryManager_Alloc(size, kTextTag, __LINE__, false));
    std::snprintf(g_savePrePend, size, "%s%s/%s/", base, below, project);
    g_DebugConsole->Output("SavePrePend = %s\n", g_savePrePend);
    return g_savePrePend;
}

void Platform_ForgetGameDirectory() {
    MemoryManager_Free(g_gameDirectory);
    g_gameDirectory = nullptr;
}

void Platform_ForgetSavePrePend() {
    MemoryManager_Free(g_savePrePend);
    g_savePrePend = nullptr;
}

void RunnerLoadGame() {
    g_StartupConsole->Output("RunnerLoadGame: %s\n", g_GameFile ? g_GameFile : "");
    GameLinkRecord* link = g_GameLink;
    if (link) g_LoadedFile.codeCount = link->scriptCount;

    const bool embedded = link && link->embeddedImage;
    char* resolved = nullptr;
    if (embedded) {
        // The image is linked into the program; files beside it are looked for beside the game file.
        resolved = g_GameFile && *g_GameFile ? AbsoluteGamePath(g_GameFile) : nullptr;
        if (!resolved) resolved = CopyText(g_GameFile ? g_GameFile : "", g_GameFile ? std::strlen(g_GameFile) : 0);
    } else if (g_GameFile && *g_GameFile) {
        resolved = AbsoluteGamePath(g_GameFile);
        if (!resolved) {
            FailLoad("Unable to find game!!: %s is a relative path and the working folder no longer exists; give "
                     "its full path", g_GameFile);
            return;
        }
    } else {
        char* chosen = g_Headless ? nullptr : Platform_ChooseGameFile();
        if (!chosen) {
            FailLoad("%s", g_GameFile ? "Unable to find game!!: -game was given no file name"
                                      : "Unable to find game!!: there is no data.win beside the program and no "
                                        "-game FILE was given");
            return;
        }
        resolved = CopyText(chosen, std::strlen(chosen));
        MemoryManager_Free(chosen);
    }
    g_StartupConsole->Output("RunnerLoadGame() - %s\n", resolved);
    MemoryManager_Free(g_GameFile);
    g_GameFile = resolved;
    Platform_ForgetGameDirectory();
    // Files beside the game are found whatever the case of their names.
    char* folder = Path_GetDirectory(g_GameFile);
    HostFile_SetGameFolder(folder);
    MemoryManager_Free(folder);
    // Every file beside the game and in its save area is reached through the file sandbox.
    static const LoadSaveAreas kAreas = {Platform_GetGameDirectory, Platform_GetSavePrePend};
    LoadSave_SetAreas(&kAreas);
    LoadSave_Prepare();
    BuiltinVar_InitWorkingDirectory(g_GameFile);
    g_StartupConsole->Output("ZQG Game launching. Game file: %s\n", g_GameFile);

    LoadOptionsFile();
    LoadDebugInformation(g_GameFile);

    g_StartupConsole->Output("Reading File %s\n", g_GameFile);
    if (embedded) {
        DataFile_SetImage(link->embeddedImage, link->embeddedImageSize);
    } else {
        DataFile_SetImage(nullptr, 0);
        size_t size = 0;
        HostFileStatus status = HostFileStatus::Ok;
        uint8_t* data = ReadGameImage(g_GameFile, &size, &status);
        if (data) {
            g_LoadedFile.image = data;
            g_LoadedFile.imageSize = size;
            g_StartupConsole->Output("Loaded File %s(%d)\n", g_GameFile, static_cast<int32_t>(size));
        } else {
            g_OutputConsole->Output("FAILED to load File %s\n", g_GameFile);
            if (status == HostFileStatus::NotFound) {
                FailLoad("Unable to find game!!: %s", g_GameFile);
            } else if (status != HostFileStatus::Ok) {
                FailLoad("Unable to read the game file %s: %s", g_GameFile, HostFile_StatusText(status));
            }
            return;
        }
    }
    if (g_LoadedFile.image && IsContainer(g_LoadedFile.image, g_LoadedFile.imageSize)) {
        g_StartupConsole->Output("IFF wad found\n");
    }
    if (!g_LaunchingGameFile) g_LaunchingGameFile = CopyText(g_GameFile, std::strlen(g_GameFile));
}

bool LoadGameData() {
    g_StartupConsole->Output("LoadGameData()\n");
    return Chunk_Dispatch(g_LoadedFile.image, g_LoadedFile.imageSize);
}

void FreeGameData() {
    ChunkTable_ReleaseReaders();
    LoadedGameFile& f = g_LoadedFile;
    MemoryManager_Free(f.image);
    MemoryManager_Free(f.debugImage);
    MemoryManager_Free(f.kept);
    delete f.optionsFile;
    f = LoadedGameFile{};
    // The files the user named this run (dialogs, the command line) are no longer permitted.
    LoadSave_PermitClear(&g_LoadSaveReadPermits);
    LoadSave_PermitClear(&g_LoadSaveWritePermits);
    HostFile_SetGameFolder(nullptr);
    g_GameHeader = GameHeader{};
    g_LayerRuntime = false;
}
