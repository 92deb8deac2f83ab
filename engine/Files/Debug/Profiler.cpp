#include "engine/Files/Debug/Profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Runner/DataFile.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostFile.h"
#include "engine/Platform/MemoryManager.h"

bool g_ProfilerOn = false;
char* g_ProfileDumpFile = nullptr;
int32_t g_ProfileDumpPeriod = 0;

namespace {

constexpr const char* kEngineSectionNames[SECTION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision",
    "HandleStep", "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",
    "HandleAlarm", "HandleMouse", "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom",
    "DrawTheRoom", "GraphicsFlush", "SpriteDraw", "SpriteDrawSimple", "SoundTick",
    "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep", "RoundTrip",
    "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

constexpr const char* kPlatformNames[] = {
    "Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux", "WindowsPhone", "Tizen",
    "Windows8Native", "WiiU", "3DS", "PSVita", "BB10", "PS4", "XboxOne", "PS3", "Xbox360",
    "Windows UWP",
};

// The engine always reports itself as the desktop Windows platform to the game.
constexpr int32_t kRunningOsType = 0;

constexpr int32_t kStackStart = 10;
constexpr int32_t kStackGrowth = 10;
constexpr int32_t kNodeStart = 128;
constexpr int32_t kLineBytes = 1022;

struct StackEntry {
    int32_t category;
    int32_t nameIndex;
    int32_t node;
    int64_t start;
};

struct Node {
    uint32_t key;
    uint64_t calls;
    uint64_t total;  // µs
    int32_t firstChild;
    int32_t nextSibling;
};

struct ProfilerState {
    int64_t overhead = 0;
    StackEntry* stack = nullptr;
    int32_t stackCount = 0;
    int32_t stackCapacity = 0;
    Node* nodes = nullptr;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    int32_t current = 0;
    bool enabled = false;
    bool active = false;
    bool dumpOn = false;
    bool suspended = false;
    bool suspendedOn = false;
    uint64_t frameCount = 0;
    uint64_t frameTotal = 0;
    uint64_t stepTotal = 0;
    int64_t lastFrameStart = 0;
    int64_t stepStart = 0;
    char* dumpFile = nullptr;
    int32_t dumpPeriod = 0;
    bool dumpTimerStarted = false;
    int64_t dumpTimerStart = 0;
    char** codeNames = nullptr;  // copies: code records may be rebuilt after the table is
    int32_t codeNameCount = 0;
    bool codeNamesBuilt = false;
};

ProfilerState g_profiler;

char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void AddRoot() {
    g_profiler.nodes[0] = Node{0, 0, 0, -1, -1};
    g_profiler.nodeCount = 1;
    g_profiler.current = 0;
}

int32_t AppendNode(uint32_t key) {
    ProfilerState& p = g_profiler;
    if (p.nodeCount == p.nodeCapacity) {
        int32_t capacity = p.nodeCapacity * 2;
        Node* nodes = static_cast<Node*>(MEM_ALLOC_CLEAR(sizeof(Node) * static_cast<size_t>(capacity)));
        std::memcpy(nodes, p.nodes, sizeof(Node) * static_cast<size_t>(p.nodeCount));
        MemoryManager_Free(p.nodes);
        p.nodes = nodes;
        p.nodeCapacity = capacity;
    }
    int32_t index = p.nodeCount++;
    p.nodes[index] = Node{key, 0, 0, -1, -1};
    return index;
}

// The child of parent with key, appended at the end of its children when it is new.
int32_t FindOrAddChild(int32_t parent, uint32_t key) {
    int32_t child = g_profiler.nodes[parent].firstChild;
    int32_t last = -1;
    while (child >= 0) {
        if (g_profiler.nodes[child].key == key) return child;
        last = child;
        child = g_profiler.nodes[child].nextSibling;
    }
    int32_t added = AppendNode(key);  // may move the table: index again afterwards
    if (last < 0) {
        g_profiler.nodes[parent].firstChild = added;
    } else {
        g_profiler.nodes[last].nextSibling = added;
    }
    return added;
}

void Push(const StackEntry& entry) {
    ProfilerState& p = g_profiler;
    if (p.stackCount == p.stackCapacity) {
        int32_t capacity = p.stackCapacity + kStackGrowth;
        auto* stack = static_cast<StackEntry*>(MEM_ALLOC_CLEAR(sizeof(StackEntry) * static_cast<size_t>(capacity)));
        std::memcpy(stack, p.stack, sizeof(StackEntry) * static_cast<size_t>(p.stackCount));
        MemoryManager_Free(p.stack);
        p.stack = stack;
        p.stackCapacity = capacity;
    }
    p.stack[p.stackCount++] = entry;
}

void FreeCodeNames() {
    for (int32_t i = 0; i < g_profiler.codeNameCount; ++i) MemoryManager_Free(g_profiler.codeNames[i]);
    MemoryManager_Free(g_profiler.codeNames);
    g_profiler.codeNames = nullptr;
    g_profiler.codeNameCount = 0;
    g_profiler.codeNamesBuilt = false;
}

void BuildCodeNames() {
    int32_t count = 0;
    for (CCode* code = g_CodeList.head; code; code = code->next) {
        if (code->index >= count) count = code->index + 1;
    }
    g_profiler.codeNamesBuilt = true;
    if (count == 0) return;
    g_profiler.codeNames = static_cast<char**>(MEM_ALLOC_CLEAR(sizeof(char*) * static_cast<size_t>(count)));
    g_profiler.codeNameCount = count;
    for (CCode* code = g_CodeList.head; code; code = code->next) {
        if (code->index >= 0 && code->name && !g_profiler.codeNames[code->index]) {
            g_profiler.codeNames[code->index] = CopyText(code->name);
        }
    }
}

// The report's name of a section key; engine names are written into buffer.
const char* SectionName(uint32_t key, char* buffer, size_t size) {
    int32_t category = static_cast<int32_t>(key >> 28);
    int32_t index = static_cast<int32_t>(key & 0xFFFFFFFu);
    switch (category) {
        case PROFILER_ENGINE: {
            const char* name = Profiler_EngineSectionName(index);
            if (!name) return "<?>";
            std::snprintf(buffer, size, "[%s]", name);
            return buffer;
        }
        case PROFILER_CODE:
            if (index < g_profiler.codeNameCount && g_profiler.codeNames[index]) {
                return g_profiler.codeNames[index];
            }
            return "<?>";
        case PROFILER_BUILTIN:
            if (index < Builtin_Count()) {
                BuiltinFunctionEntry* entry = nullptr;
                BuiltinFunction function = nullptr;
                int32_t argumentCount = 0;
                Builtin_GetEntry(index, &entry, &function, &argumentCount);
                if (entry) return entry->name;
            }
            return "<?>";
        default:
            return "<?>";
    }
}

__attribute__((format(printf, 2, 3))) void WriteLine(HostFile* file, const char* format, ...) {
    char line[kLineBytes + 2];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, kLineBytes + 1, format, args);
    va_end(args);
    if (length < 0) return;
    const size_t kept = std::min(static_cast<size_t>(length), static_cast<size_t>(kLineBytes));
    line[kept] = '\n';
    HostFile_Write(file, line, kept + 1);
}

struct Merged {
    uint32_t key;
    uint64_t calls;
    uint64_t total;
};

}  // namespace

void Profiler_SetDumpRequest(const char* file, int32_t periodSeconds) {
    MemoryManager_Free(g_ProfileDumpFile);
    g_ProfileDumpFile = file ? CopyText(file) : nullptr;
    g_ProfileDumpPeriod = periodSeconds;
}

const char* Profiler_EngineSectionName(int32_t index) {
    if (index < 0 || index >= SECTION_COUNT) return nullptr;
    return kEngineSectionNames[index];
}

const char* Profiler_PlatformName(int32_t osType) {
    constexpr int32_t count = static_cast<int32_t>(sizeof kPlatformNames / sizeof kPlatformNames[0]);
    if (osType < 0 || osType >= count) return "?";
    return kPlatformNames[osType];
}

namespace Profiler {

void Setup(const char* dumpFile, int32_t periodSeconds) {
    Free();
    ProfilerState& p = g_profiler;
    p.enabled = true;
    p.active = false;
    p.dumpOn = dumpFile != nullptr;
    p.stack = static_cast<StackEntry*>(MEM_ALLOC_CLEAR(sizeof(StackEntry) * kStackStart));
    p.stackCapacity = kStackStart;
    p.nodes = static_cast<Node*>(MEM_ALLOC_CLEAR(sizeof(Node) * kNodeStart));
    p.nodeCapacity = kNodeStart;
    AddRoot();
    if (dumpFile) {
        p.active = true;
        // The save area does not exist yet: a bare name stays relative to the working folder.
        p.dumpFile = CopyText(dumpFile);
        p.dumpPeriod = periodSeconds;
    }
}

void Begin(int32_t category, int32_t nameIndex) {
    ProfilerState& p = g_profiler;
    if (!p.nodes) return;
    int64_t t0 = Timing_GetMicroseconds();
    uint32_t key = (static_cast<uint32_t>(category) << 28) | (static_cast<uint32_t>(nameIndex) & 0xFFFFFFFu);
    p.current = FindOrAddChild(p.current, key);
    Push(StackEntry{category, nameIndex, p.current, 0});
    int64_t t1 = Timing_GetMicroseconds();
    p.overhead += t1 - t0;
    p.stack[p.stackCount - 1].start = t1 - p.overhead;
}

void End() {
    ProfilerState& p = g_profiler;
    // An End without its Begin (or after a frame reset the stack) has nothing to close.
    if (p.stackCount <= 0) return;
    const StackEntry& entry = p.stack[--p.stackCount];
    int64_t elapsed = Timing_GetMicroseconds() - (p.overhead + entry.start);
    Node& node = p.nodes[entry.node];
    node.calls += 1;
    node.total += static_cast<uint64_t>(elapsed);
    p.current = p.stackCount > 0 ? p.stack[p.stackCount - 1].node : 0;
}

int64_t FrameStart() {
    ProfilerState& p = g_profiler;
    if (p.active && !p.suspended) {
        g_ProfilerOn = true;
        int64_t handed = p.overhead;
        p.overhead = 0;
        p.stackCount = 0;
        p.current = 0;
        p.lastFrameStart = Timing_GetMicroseconds();
        return handed;
    }
    g_ProfilerOn = false;
    p.lastFrameStart = 0;
    return 0;
}

void FrameEnd() {
    ProfilerState& p = g_profiler;
    if (!g_ProfilerOn) return;
    int64_t now = Timing_GetMicroseconds();
    p.frameCount += 1;
    p.frameTotal += static_cast<uint64_t>(now - p.lastFrameStart - p.overhead);
    if (p.dumpOn && p.dumpPeriod > 0) {
        if (!p.dumpTimerStarted) {
            p.dumpTimerStarted = true;
            p.dumpTimerStart = now;
        } else if (now - p.dumpTimerStart > static_cast<int64_t>(p.dumpPeriod) * 1000000) {
            Dump();
            p.dumpTimerStart = now;
        }
    }
}

void StepBegin() {
    ProfilerState& p = g_profiler;
    if (!g_ProfilerOn) return;
    p.stepStart = Timing_GetMicroseconds() - p.overhead;
    Begin(PROFILER_ENGINE, SECTION_DO_A_STEP);
}

void StepEnd() {
    ProfilerState& p = g_profiler;
    if (!g_ProfilerOn) return;
    End();
    int64_t stepTime = Timing_GetMicroseconds() - p.overhead - p.stepStart;
    p.stepTotal += static_cast<uint64_t>(stepTime);
}

void Dump() {
    ProfilerState& p = g_profiler;
    const char* name = p.dumpFile ? p.dumpFile : "";
    HostFile file;
    if (!p.dumpFile || HostFile_Open(&file, p.dumpFile, HostFileMode::Write) != HostFileStatus::Ok) {
        g_DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    g_DebugConsole->Output("Dumping profile data to %s\n", name);
    if (!p.codeNamesBuilt) BuildCodeNames();

    // Sections with one key under different parents make one line.
    int32_t count = p.nodeCount > 1 ? p.nodeCount - 1 : 0;
    auto* merged = static_cast<Merged*>(MEM_ALLOC_CLEAR(sizeof(Merged) * static_cast<size_t>(count > 0 ? count : 1)));
    for (int32_t i = 0; i < count; ++i) {
        const Node& node = p.nodes[i + 1];
        merged[i] = Merged{node.key, node.calls, node.total};
    }
    std::stable_sort(merged, merged + count, [](const Merged& a, const Merged& b) { return a.key < b.key; });
    int32_t unique = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (unique > 0 && merged[unique - 1].key == merged[i].key) {
            merged[unique - 1].calls += merged[i].calls;
            merged[unique - 1].total += merged[i].total;
        } else {
            merged[unique++] = merged[i];
        }
    }
    std::stable_sort(merged, merged + unique, [](const Merged& a, const Merged& b) { return a.total > b.total; });

    double frames = static_cast<double>(p.frameCount);
    WriteLine(&file, "%s (%s)\n", g_GameFile ? g_GameFile : "", Profiler_PlatformName(kRunningOsType));
    WriteLine(&file, "%-30s %d", "Frame Count:", static_cast<int>(p.frameCount));
    WriteLine(&file, "%-30s %d", "Frame total ms:", static_cast<int>(p.frameTotal / 1000));
    WriteLine(&file, "%-30s %.2f", "Average frame time(ms):", static_cast<double>(p.frameTotal) / 1000.0 / frames);
    WriteLine(&file, "%-30s %.2f", "Average step time(ms):", static_cast<double>(p.stepTotal) / 1000.0 / frames);
    WriteLine(&file, "%s", "");
    WriteLine(&file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    char buffer[kLineBytes + 1];
    for (int32_t i = 0; i < unique; ++i) {
        const Merged& entry = merged[i];
        double total = static_cast<double>(entry.total);
        double calls = static_cast<double>(entry.calls);
        WriteLine(&file, "%-50s %-12.3f %-12.3f %.3f", SectionName(entry.key, buffer, sizeof buffer),
                  total / frames * 0.001, total / calls * 0.001, calls / frames);
    }
    MemoryManager_Free(merged);
    HostFile_Close(&file);
}

void DumpAtExit() {
    if (g_profiler.enabled && g_profiler.dumpOn && g_profiler.dumpFile) Dump();
}

void Free() {
    ProfilerState& p = g_profiler;
    MemoryManager_Free(p.stack);
    MemoryManager_Free(p.nodes);
    MemoryManager_Free(p.dumpFile);
    FreeCodeNames();
    p = ProfilerState{};
    g_ProfilerOn = false;
}

void Suspend() {
    ProfilerState& p = g_profiler;
    if (p.suspended) return;
    p.suspended = true;
    p.suspendedOn = g_ProfilerOn;
    g_ProfilerOn = false;
}

void Resume() {
    ProfilerState& p = g_profiler;
    if (!p.suspended) return;
    p.suspended = false;
    g_ProfilerOn = p.suspendedOn && p.active;
}

void TurnOff() {
    g_profiler.active = false;
    g_profiler.suspendedOn = false;
    g_ProfilerOn = false;
}

bool IsEnabled() { return g_profiler.enabled; }
bool IsActive() { return g_profiler.active; }
uint64_t FrameCount() { return g_profiler.frameCount; }
uint64_t FrameTotal() { return g_profiler.frameTotal; }
uint64_t StepTotal() { return g_profiler.stepTotal; }

}  // namespace Profiler

void Profiler_EndIfActive() {
    if (g_ProfilerOn) Profiler::End();
}
