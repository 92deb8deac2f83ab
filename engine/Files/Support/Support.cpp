#include "engine/Files/Support/Support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Host/System/HostProcess.h"
#include "engine/Host/System/HostSystem.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Support/Support";
constexpr const char* kDirectoryTag = "Files/Support/Win32/Support_FileM";

char* NewText(const char* text, size_t length, const char* tag, int line) {
    auto* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, tag, line, false));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Index of the last separator, or npos.
size_t LastSeparator(const char* text, size_t length) {
    for (size_t i = length; i > 0; --i) {
        if (IsSeparator(text[i - 1])) return i - 1;
    }
    return std::string::npos;
}

// ---- Time ----

constexpr int64_t kNotStarted = INT64_MIN;
constexpr int64_t kMaxPreciseSleep = 3000000;
constexpr int64_t kFineSlice = 1000;

std::atomic<int64_t (*)()> g_nowSource{nullptr};
std::atomic<void (*)(int64_t)> g_sleepSource{nullptr};
std::atomic<WallClockFn> g_wallClock{nullptr};
std::atomic<int64_t> g_clockStart{kNotStarted};
std::atomic<int> g_sleepMargin{10};
std::atomic<MessagePumpFn> g_messagePump{nullptr};

int64_t ReadClock() {
    auto now = g_nowSource.load();
    return now ? now() : HostSystem_MonotonicMicros();
}

void SleepFor(int64_t microseconds) {
    if (microseconds <= 0) return;
    auto sleep = g_sleepSource.load();
    if (sleep) {
        sleep(microseconds);
    } else {
        HostSystem_SleepMicros(microseconds);
    }
}

void PumpMessages() {
    if (auto pump = g_messagePump.load()) pump();
}

// ---- Messages ----

int DefaultShowMessage(const char* caption, const char* text) {
    std::string line = caption && *caption ? std::string(caption) + ": " : std::string();
    line += text ? text : "";
    line += '\n';
    HostSystem_WriteStderr(line.data(), line.size());
    return 1;
}

std::atomic<ShowMessageFn> g_messageHandler{nullptr};
std::mutex g_captionLock;
std::string g_caption;

// ---- Programs ----

// Splits a command-line argument text the way programs on the original platform split
// theirs: blanks separate, double quotes group (and "" inside quotes is a quote), and
// backslashes are literal except before a quote.
std::vector<std::string> SplitArguments(const char* text) {
    std::vector<std::string> args;
    if (!text) return args;
    size_t i = 0;
    for (;;) {
        while (text[i] == ' ' || text[i] == '\t') ++i;
        if (!text[i]) break;
        std::string arg;
        bool quoted = false;
        while (text[i] && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '\\') {
                size_t n = 0;
                while (text[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (text[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (text[i] == '"') {
                if (quoted && text[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(text[i++]);
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

int64_t SpawnWithArguments(const char* program, const std::vector<std::string>& args,
                           const char* workingDirectory) {
    std::vector<const char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(program);
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return HostSystem_Spawn(program, argv.data(), workingDirectory);
}

// "scheme:" at the start (two or more characters, so "C:" stays a path).
bool HasUrlScheme(const char* text) {
    if (!((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) return false;
    size_t i = 1;
    while (text[i] && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                       text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    return text[i] == ':' && i >= 2;
}

// ---- Files and directories ----

struct TaggedAllocator {
    const char* tag;
};

void* AllocateTagged(size_t bytes, void* context) {
    return MemoryManager_Alloc(bytes, static_cast<TaggedAllocator*>(context)->tag, __LINE__, false);
}

void ReleaseTagged(void* block, void*) { MemoryManager_Free(block); }

struct DirectoryEntry {
    std::string name;
    HostFileKind kind;
};

bool CollectEntry(void* context, const char* name, HostFileKind kind) {
    static_cast<std::vector<DirectoryEntry>*>(context)->push_back({name, kind});
    return true;
}

bool DeleteTree(const std::string& directory) {
    // The listing is read in full first so that removing entries cannot disturb it.
    std::vector<DirectoryEntry> entries;
    if (!HostSystem_ListDirectory(directory.c_str(), CollectEntry, &entries)) return false;
    for (const auto& entry : entries) {
        const std::string path = directory + "/" + entry.name;
        if (entry.kind == HostFileKind::Directory) {
            if (!DeleteTree(path)) return false;
        } else {
            // Symbolic links arrive as Other and are removed themselves, never followed.
            if (entry.kind == HostFileKind::File) HostSystem_MakeWritable(path.c_str());
            if (!HostSystem_DeleteFile(path.c_str())) return false;
        }
    }
    return HostSystem_RemoveDirectory(directory.c_str());
}

// ---- Text ----

std::atomic<bool> g_version2{false};

// Length of the UTF-8 sequence at s; a malformed one counts as a single byte, and a
// sequence never runs over the terminator.
size_t Utf8SequenceLength(const unsigned char* s) {
    size_t n = 1;
    if (s[0] >= 0xC2 && s[0] <= 0xDF) {
        n = 2;
    } else if (s[0] >= 0xE0 && s[0] <= 0xEF) {
        n = 3;
    } else if (s[0] >= 0xF0 && s[0] <= 0xF4) {
        n = 4;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 1;
    }
    return n;
}

// ---- CRC-32 and Base64 ----

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63, or -1 for a character outside the alphabet.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// ---- Time -----------------------------------------------------------------------------------

void Timer_Init() { g_clockStart.store(ReadClock()); }

int64_t Timing_GetMicroseconds() {
    const int64_t now = ReadClock();
    int64_t start = g_clockStart.load();
    if (start == kNotStarted) {
        // First use before Timer_Init: the clock starts here.
        if (g_clockStart.compare_exchange_strong(start, now)) start = now;
    }
    return now - start;
}

int64_t Timing_SleepPrecise(int64_t microseconds) {
    if (microseconds <= 0) return 0;
    const int64_t t = std::min(microseconds, kMaxPreciseSleep);
    const int64_t start = Timing_GetMicroseconds();
    const int64_t end = start + t;

    // Coarse part: whole milliseconds, leaving the margin to the fine part. A negative margin
    // cannot stretch it past the requested time.
    const int64_t margin = g_sleepMargin.load();
    int64_t ms = (t - margin * 1000) / 1000;
    ms = std::min(ms, t / 1000);
    if (ms > 0) SleepFor(ms * 1000);

    // Fine part: keep messages flowing and watch the clock, resting in short slices rather
    // than spinning. A clock that went backwards ends the wait at once.
    int64_t now;
    for (;;) {
        PumpMessages();
        now = Timing_GetMicroseconds();
        if (now < start || now >= end) break;
        SleepFor(std::min(end - now, kFineSlice));
    }
    return now;
}

void Timing_Sleep(int64_t microseconds) { Timing_SleepPrecise(microseconds); }

void Thread_SleepMs(int milliseconds) {
    if (milliseconds > 0) SleepFor(static_cast<int64_t>(milliseconds) * 1000);
}

void Timing_SetSleepMargin(int milliseconds) { g_sleepMargin.store(milliseconds); }
int Timing_GetSleepMargin() { return g_sleepMargin.load(); }

void Platform_SetMessagePump(MessagePumpFn pump) { g_messagePump.store(pump); }
void Platform_PumpMessages() { PumpMessages(); }

void Timing_SetSource(const TimingSource* source) {
    g_nowSource.store(source ? source->nowMicros : nullptr);
    g_sleepSource.store(source ? source->sleepMicros : nullptr);
    // Readings of a new clock are not comparable with the old start.
    g_clockStart.store(kNotStarted);
}

int64_t Timing_GetStartReading() {
    Timing_GetMicroseconds();  // a clock not started yet starts here
    return g_clockStart.load();
}

void Timing_SetWallClock(WallClockFn now) { g_wallClock.store(now); }

int64_t Timing_GetWallClockMicros() {
    auto now = g_wallClock.load();
    return now ? now() : HostSystem_WallClockMicros();
}

// ---- Environment and files ------------------------------------------------------------------

char* Platform_GetEnvironmentVariable(const char* name) {
    if (!name) return nullptr;
    const char* value = HostSystem_GetEnvironment(name);
    if (!value) return nullptr;
    return NewText(value, std::strlen(value), kTag, __LINE__);
}

const char* Platform_GetTempDirectory() {
    static const std::string directory = [] {
        // A value too long for the 256-character buffer is not cut short into a wrong path:
        // it is passed over like an unset one.
        const char* value = HostSystem_GetEnvironment("TMPDIR");
        if (value && *value && std::strlen(value) <= 256) return std::string(value);
        return std::string("/tmp");
    }();
    return directory.c_str();
}

bool Platform_IsBigEndian() { return std::endian::native == std::endian::big; }

char* Platform_GetCurrentDirectory() {
    std::vector<char> buffer(4096);
    while (!HostSystem_GetCurrentDirectory(buffer.data(), buffer.size())) {
        if (buffer.size() >= (size_t{1} << 20)) return nullptr;
        buffer.resize(buffer.size() * 2);
    }
    return NewText(buffer.data(), std::strlen(buffer.data()), kTag, __LINE__);
}

bool Platform_FileExists(const char* path) { return HostFile_GetInfo(path).kind == HostFileKind::File; }

bool Platform_DirectoryExists(const char* path) { return HostFile_GetInfo(path).kind == HostFileKind::Directory; }

uint8_t* Platform_ReadFile(const char* path, size_t maxBytes, const char* tag, size_t* size, HostFileStatus* status) {
    TaggedAllocator context{tag ? tag : kTag};
    const HostFileAllocator allocator{AllocateTagged, ReleaseTagged, &context};
    void* data = nullptr;
    size_t length = 0;
    const HostFileStatus result = HostFile_ReadAll(path, maxBytes, allocator, &data, &length);
    if (status) *status = result;
    if (size) *size = length;
    return static_cast<uint8_t*>(data);
}

bool Platform_CreateDirectory(const char* path) { return HostSystem_MakeDirectory(path); }

bool Platform_CreateDirectoryTree(const char* path) {
    if (!path || !*path) return false;
    const std::string full = path;
    // Walk up to the first existing ancestor, remembering each missing level by its length
    // (every level is a prefix of the path), then create them top-down. A loop rather than
    // recursion, so a path of many levels cannot exhaust the stack.
    std::vector<size_t> missing;
    size_t length = full.size();
    for (;;) {
        while (length > 0 && IsSeparator(full[length - 1])) --length;
        if (length == 0) break;  // the root
        const std::string level = full.substr(0, length);
        if (Platform_DirectoryExists(level.c_str())) break;
        missing.push_back(length);
        const size_t sep = LastSeparator(full.data(), length);
        if (sep == std::string::npos) break;  // a relative first level
        length = sep;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!Platform_CreateDirectory(full.substr(0, *it).c_str())) return false;
    }
    return true;
}

bool Platform_DeleteDirectoryTree(const char* path) {
    if (!path || !*path) return false;
    return DeleteTree(path);
}

char* Path_RemoveTrailingBackslash(char* text) {
    if (!text) return text;
    const size_t length = std::strlen(text);
    if (length > 0 && IsSeparator(text[length - 1])) text[length - 1] = '\0';
    return text;
}

char* Path_GetExtension(const char* text) {
    if (!text) return NewText("", 0, kTag, __LINE__);
    const size_t length = std::strlen(text);
    const size_t sep = LastSeparator(text, length);
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    // Only a dot within the file name starts an extension ("dir.d/file" has none).
    for (size_t i = length; i > nameStart; --i) {
        if (text[i - 1] == '.') return NewText(text + i - 1, length - (i - 1), kTag, __LINE__);
    }
    return NewText("", 0, kTag, __LINE__);
}

char* Path_GetFileName(const char* text) {
    if (!text) return NewText("", 0, kTag, __LINE__);
    const size_t length = std::strlen(text);
    const size_t sep = LastSeparator(text, length);
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    return NewText(text + start, length - start, kTag, __LINE__);
}

char* Path_GetFileStem(const char* text) {
    if (!text) return NewText("", 0, kTag, __LINE__);
    const size_t length = std::strlen(text);
    const size_t sep = LastSeparator(text, length);
    const size_t start = sep == std::string::npos ? 0 : sep + 1;
    size_t end = length;
    for (size_t i = length; i > start; --i) {
        if (text[i - 1] == '.') {
            end = i - 1;
            break;
        }
    }
    return NewText(text + start, end - start, kTag, __LINE__);
}

char* Path_GetDirectory(const char* text) {
    if (!text) return NewText("", 0, kDirectoryTag, __LINE__);
    const size_t sep = LastSeparator(text, std::strlen(text));
    if (sep == std::string::npos) return NewText("", 0, kDirectoryTag, __LINE__);
    return NewText(text, sep, kDirectoryTag, __LINE__);
}

// ---- Programs, messages, dialogs ------------------------------------------------------------

void Platform_SetMessageHandler(ShowMessageFn handler) { g_messageHandler.store(handler); }

void Platform_SetMessageCaption(const char* caption) {
    std::lock_guard<std::mutex> lock(g_captionLock);
    g_caption = caption ? caption : "";
}

int Platform_ShowMessage(const char* text) {
    std::string caption;
    {
        std::lock_guard<std::mutex> lock(g_captionLock);
        caption = g_caption;
    }
    ShowMessageFn handler = g_messageHandler.load();
    if (!handler) handler = DefaultShowMessage;
    return handler(caption.c_str(), text ? text : "");
}

// No native file dialog exists on this platform yet.
bool Platform_OpenFileDialog(void*, const char*, char*, size_t) { return false; }
char* Platform_ChooseGameFile() { return nullptr; }

bool Platform_RunProgram(const char* program, const char* arguments, const char* workingDirectory, bool wait) {
    if (!program || !*program) return false;
    const int64_t process = SpawnWithArguments(program, SplitArguments(arguments), workingDirectory);
    if (process < 0) return false;
    if (!wait) {
        HostSystem_Detach(process);
        return true;
    }
    while (!HostSystem_HasExited(process)) {
        PumpMessages();
        Thread_SleepMs(50);
    }
    return true;
}

bool Platform_ShellExecute(const char* file, const char* parameters, const char* directory) {
    if (!file || !*file) return false;
    int64_t process;
    if (parameters && *parameters) {
        process = SpawnWithArguments(file, SplitArguments(parameters), directory);
    } else {
        std::string target = file;
        if (!HasUrlScheme(file)) {
            std::replace(target.begin(), target.end(), '\\', '/');
            // The opener would read a leading '-' as one of its options.
            if (target[0] == '-') target.insert(0, "./");
        }
        const char* argv[] = {"xdg-open", target.c_str(), nullptr};
        process = HostSystem_Spawn("xdg-open", argv, directory);
    }
    if (process < 0) return false;
    HostSystem_Detach(process);
    return true;
}

// ---- Numbers and text -----------------------------------------------------------------------

uint32_t NextPowerOfTwo(uint32_t value) {
    // Above 2^31 no 32-bit power of two is large enough: 0, as for 0.
    if (value == 0 || value > 0x80000000u) return 0;
    return std::bit_ceil(value);
}

void Text_SetVersion2(bool version2) { g_version2.store(version2); }
bool Text_IsVersion2() { return g_version2.load(); }

int Text_CompareNoCase(const char* a, const char* b) { return Text_CompareNoCaseN(a, b, SIZE_MAX); }

int Text_CompareNoCaseN(const char* a, const char* b, size_t n) {
    const auto lower = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    for (size_t i = 0; i < n; ++i) {
        const int difference = lower(a[i]) - lower(b[i]);
        if (difference != 0 || a[i] == '\0') return difference;
    }
    return 0;
}

int Text_ConvertHashNewlines(char* text) {
    if (!text) return 0;
    auto* read = reinterpret_cast<unsigned char*>(text);
    int count = 0;
    if (g_version2.load()) {
        while (*read) {
            read += Utf8SequenceLength(read);
            ++count;
        }
        return count;
    }
    unsigned char* write = read;
    bool afterBackslash = false;  // the last code point read was a '\' and is the last written
    while (*read) {
        const size_t n = Utf8SequenceLength(read);
        if (n == 1 && *read == '#') {
            if (afterBackslash) {
                write[-1] = '#';
            } else {
                *write++ = '\n';
                ++count;
            }
            afterBackslash = false;
            ++read;
            continue;
        }
        afterBackslash = (n == 1 && *read == '\\');
        std::memmove(write, read, n);
        write += n;
        read += n;
        ++count;
    }
    *write = '\0';
    return count;
}

// ---- CRC-32 and Base64 ----------------------------------------------------------------------

uint32_t CRC32_Calc(const void* bytes, size_t length) {
    uint32_t value = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!p) return value;
    for (size_t i = 0; i < length; ++i) value = (value >> 8) ^ kCrcTable[(value ^ p[i]) & 0xFF];
    return value;
}

uint32_t CRC32_CalcString(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    return CRC32_Calc(text, std::strlen(text));
}

void Base64_Encode(const void* bytes, size_t length, char* output) {
    if (!output) return;
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (!in) length = 0;
    char* out = output;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        *out++ = kBase64Alphabet[(v >> 18) & 63];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = kBase64Alphabet[(v >> 6) & 63];
        *out++ = kBase64Alphabet[v & 63];
    }
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
        *out++ = kBase64Alphabet[(v >> 18) & 63];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

size_t Base64_Decode(const char* text, uint8_t* output, size_t capacity) {
    if (!output) capacity = 0;
    if (!text) {
        if (capacity > 0) output[0] = 0;
        return 0;
    }
    size_t written = 0;
    auto put = [&](uint32_t byte) {
        if (written < capacity) output[written++] = static_cast<uint8_t>(byte);
    };
    uint32_t group = 0;
    int k = 0;
    for (const char* p = text; *p; ++p) {
        const int v = Base64Value(static_cast<unsigned char>(*p));
        if (v < 0) break;  // '=' or any character outside the alphabet ends the text
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++k == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            k = 0;
            if (written >= capacity) break;
        }
    }
    if (k == 2) {
        put(group >> 4);
    } else if (k == 3) {
        put(group >> 10);
        put(group >> 2);
    }
    if (written < capacity) output[written] = 0;
    return written;
}

int Base64_DecodedLength(const char* text) {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    // Start of the last group of four; a text of one group or less gives 0.
    if (n <= 4) return 0;
    const size_t r = (n + 3) / 4 * 4 - 4;
    // The characters after the group's first one are the bytes it decodes to.
    size_t tail = 0;
    for (size_t i = r + 1; i < n && Base64Value(static_cast<unsigned char>(text[i])) >= 0; ++i) ++tail;
    const size_t total = r / 4 * 3 + tail;
    return total > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(total);
}
