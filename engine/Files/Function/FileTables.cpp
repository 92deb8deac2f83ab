// The text-file and binary-file tables and the legacy text file. Every file is a buffer-backed
// stream (LoadSaveFile.h): read whole at open, written to the save area at close.
#include <cstdio>
#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Buffer/LoadSaveFile.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/FilePaths.h"
#include "engine/Platform/MemoryManager.h"

namespace {

constexpr const char* kTag = "Files/Function/FileTables";
constexpr int32_t kFileSlots = 32;  // handles 1 to 31; 0 is never handed out

enum TextState : int32_t { TEXT_FREE = 0, TEXT_READING = 1, TEXT_WRITING = 2 };
enum BinaryMode : int32_t { BIN_READ = 0, BIN_WRITE = 1, BIN_READ_WRITE = 2 };

struct TextFile {
    char* name;
    LoadSaveFile* file;
    int32_t state;
};
struct BinaryFile {
    LoadSaveFile* file;
    char* name;
    int32_t mode;
    bool open;
};
struct LegacyFile {
    char* name;
    LoadSaveFile* file;
    int32_t state;  // 0 closed, 1 reading, 2 writing
};

TextFile g_textFiles[kFileSlots];
BinaryFile g_binaryFiles[kFileSlots];
LegacyFile g_legacy;

char* CopyText(const char* text) {
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kTag, __LINE__, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeName(char** name) {
    MemoryManager_Free(*name);
    *name = nullptr;
}

// A line's bytes: 1024 on the stack, then a block grown by half each time.
class LineText {
public:
    LineText() = default;
    ~LineText() {
        if (m_text != m_local) MemoryManager_Free(m_text);
    }
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    void Add(char c) {
        if (m_length + 1 >= m_capacity) Grow();
        m_text[m_length++] = c;
    }
    size_t Length() const { return m_length; }
    void SetResult(ScriptValue* result) {
        m_text[m_length] = '\0';
        ScriptValue_SetString(result, m_text);
    }

    // Up to a carriage return or line feed, which stays unread; 0xFF bytes are dropped. The
    // file is read in pieces rather than byte by byte.
    LineText& ReadToLineEnd(LoadSaveFile* file) {
        char piece[kPieceBytes];
        for (int64_t n; (n = LoadSave_FRead(piece, 1, sizeof piece, file)) > 0;) {
            for (int64_t i = 0; i < n; ++i) {
                if (piece[i] == '\r' || piece[i] == '\n') {
                    LoadSave_FSeek(file, i - n, 1);
                    return *this;
                }
                if (piece[i] != '\xFF') Add(piece[i]);
            }
        }
        return *this;
    }
    // Up to and including a line feed.
    LineText& ReadLine(LoadSaveFile* file) {
        char piece[kPieceBytes];
        for (int64_t n; (n = LoadSave_FRead(piece, 1, sizeof piece, file)) > 0;) {
            for (int64_t i = 0; i < n; ++i) {
                Add(piece[i]);
                if (piece[i] == '\n') {
                    LoadSave_FSeek(file, i + 1 - n, 1);
                    return *this;
                }
            }
        }
        return *this;
    }

private:
    static constexpr size_t kPieceBytes = 128;

    void Grow() {
        const size_t capacity = m_capacity + m_capacity / 2;
        char* text = static_cast<char*>(MemoryManager_Alloc(capacity, kTag, __LINE__, false));
        std::memcpy(text, m_text, m_length);
        if (m_text != m_local) MemoryManager_Free(m_text);
        m_text = text;
        m_capacity = capacity;
    }

    char m_local[1024];
    char* m_text = m_local;
    size_t m_capacity = sizeof m_local;
    size_t m_length = 0;
};

// ---- Text files ----

// The first free entry, or 0 after the error.
int32_t FreeTextSlot() {
    for (int32_t i = 1; i < kFileSlots; ++i) {
        if (g_textFiles[i].state == TEXT_FREE) {
            FreeName(&g_textFiles[i].name);  // a stale name
            return i;
        }
    }
    Error_Report("Cannot open another file (maximum exceeded).", false);
    return 0;
}

// A shipped text that is not in the save area yet is copied there, so appending extends it.
void CopyBundleTextToSave(const char* name) {
    if (LoadSave_SaveFileExists(name) || !LoadSave_BundleFileExists(name)) return;
    size_t size = 0;
    if (uint8_t* bytes = LoadSave_ReadBundleFile(name, &size)) {
        LoadSave_WriteSaveFile(name, bytes, size);
        MemoryManager_Free(bytes);
    }
}

enum class TextOpen { Read, Write, Append };

// Opens the name argument into the first free entry; the result is the handle, or -1 after
// the error or the log line.
void OpenText(ScriptValue* result, ScriptValue* args, TextOpen how) {
    Builtin_SetReal(result, -1);
    const char* name = Arg_GetString(args, 0);
    const int32_t slot = FreeTextSlot();
    if (slot == 0) return;
    char path[kFilePathBytes];
    if (how == TextOpen::Read) {
        File_ResolveForReading(path, name);
    } else if (File_ResolveForWriting(path, name)) {
        if (how == TextOpen::Append) CopyBundleTextToSave(name);
        File_CreateDirectoryForPath(path);
    }
    const char* mode = how == TextOpen::Read ? "rt" : how == TextOpen::Write ? "w" : "a+";
    LoadSaveFile* file = *path ? LoadSave_FOpen(path, mode) : nullptr;
    if (!file) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", *path ? path : name);
        return;
    }
    g_textFiles[slot] = TextFile{CopyText(path), file, how == TextOpen::Read ? TEXT_READING : TEXT_WRITING};
    Builtin_SetReal(result, slot);
}

// The entry of an open handle in the state, or null after the error.
TextFile* TextIn(ScriptValue* args, int32_t state) {
    const int32_t handle = Arg_GetInt32(args, 0);
    if (handle >= 1 && handle < kFileSlots && g_textFiles[handle].state == state) return &g_textFiles[handle];
    Error_Report(state == TEXT_READING ? "File is not opened for reading." : "File not opened for writing.", false);
    return nullptr;
}

// ---- Binary files ----

BinaryFile* BinaryIn(ScriptValue* args, const char* error) {
    const int32_t handle = Arg_GetInt32(args, 0);
    if (handle >= 1 && handle < kFileSlots && g_binaryFiles[handle].open) return &g_binaryFiles[handle];
    Error_Report(error, false);
    return nullptr;
}

void CloseBinary(BinaryFile* entry) {
    LoadSave_FClose(entry->file);
    entry->file = nullptr;
    FreeName(&entry->name);
    entry->open = false;
}

// ---- The legacy file ----

void CloseLegacy() {
    LoadSave_FClose(g_legacy.file);
    FreeName(&g_legacy.name);
    g_legacy = LegacyFile{nullptr, nullptr, 0};
}

void OpenLegacy(const char* name, const char* path, const char* mode, int32_t state) {
    CloseLegacy();
    g_legacy.file = *path ? LoadSave_FOpen(path, mode) : nullptr;
    if (g_legacy.file) g_legacy = LegacyFile{CopyText(name), g_legacy.file, state};
}

// The next byte as a text-mode stream gives it: CR LF arrives as LF. -1 at the end.
int32_t LegacyGetC() {
    if (LoadSave_FEof(g_legacy.file)) return -1;
    const int32_t c = LoadSave_FGetC(g_legacy.file);
    if (c == '\r' && !LoadSave_FEof(g_legacy.file)) {
        if (LoadSave_FGetC(g_legacy.file) == '\n') return '\n';
        LoadSave_FSeek(g_legacy.file, -1, 1);
    }
    return c;
}

bool LegacyReading() {
    if (g_legacy.state == 1) return true;
    Error_Report("File not opened for reading.", false);
    return false;
}

bool LegacyWriting() {
    if (g_legacy.state == 2) return true;
    Error_Report("File not opened for writing.", false);
    return false;
}

}  // namespace

void FileTables_CloseAll() {
    for (int32_t i = 0; i < kFileSlots; ++i) {
        LoadSave_FClose(g_textFiles[i].file);
        MemoryManager_Free(g_textFiles[i].name);
        g_textFiles[i] = TextFile{nullptr, nullptr, TEXT_FREE};
        CloseBinary(&g_binaryFiles[i]);
        g_binaryFiles[i].mode = BIN_READ;
    }
    CloseLegacy();
}

// ---- Text files ----

WL_BUILTIN(F_FileTextOpenRead) { OpenText(result, args, TextOpen::Read); }

WL_BUILTIN(F_FileTextOpenWrite) { OpenText(result, args, TextOpen::Write); }

WL_BUILTIN(F_FileTextOpenAppend) { OpenText(result, args, TextOpen::Append); }

WL_BUILTIN(F_FileTextOpenFromString) {
    Builtin_SetReal(result, -1);
    if (args[0].Kind() != VALUE_STRING) {
        g_DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = Arg_GetString(args, 0);
    const int32_t slot = FreeTextSlot();
    if (slot == 0) return;
    // A write stream gives a new empty buffer; it becomes a read handle that is never saved.
    LoadSaveFile* file = LoadSave_FOpen("FileFromString", "w");
    file->writeOnClose = false;
    LoadSave_FWrite(text, 1, static_cast<int64_t>(std::strlen(text)), file);
    LoadSave_FSeek(file, 0, 0);
    g_textFiles[slot] = TextFile{CopyText("FileFromString"), file, TEXT_READING};
    Builtin_SetReal(result, slot);
}

WL_BUILTIN(F_FileTextClose) {
    const int32_t handle = Arg_GetInt32(args, 0);
    if (handle < 1 || handle >= kFileSlots) {
        Error_Report("Trying to close text file that has not been opened.", false);
        return;
    }
    TextFile& entry = g_textFiles[handle];
    if (entry.state == TEXT_FREE) return;
    FreeName(&entry.name);
    LoadSave_FClose(entry.file);
    entry = TextFile{nullptr, nullptr, TEXT_FREE};
}

WL_BUILTIN(F_FileTextReadString) {
    if (TextFile* entry = TextIn(args, TEXT_READING)) LineText().ReadToLineEnd(entry->file).SetResult(result);
}

WL_BUILTIN(F_FileTextReadln) {
    if (TextFile* entry = TextIn(args, TEXT_READING)) LineText().ReadLine(entry->file).SetResult(result);
}

WL_BUILTIN(F_FileTextReadReal) {
    TextFile* entry = TextIn(args, TEXT_READING);
    if (!entry) return;
    double value = 0;
    LoadSave_FReadReal(entry->file, &value);
    Builtin_SetReal(result, value);
}

WL_BUILTIN(F_FileTextEof) {
    if (TextFile* entry = TextIn(args, TEXT_READING)) Builtin_SetBool(result, LoadSave_FEof(entry->file));
}

WL_BUILTIN(F_FileTextEoln) {
    if (TextFile* entry = TextIn(args, TEXT_READING)) Builtin_SetBool(result, LoadSave_FEoln(entry->file));
}

WL_BUILTIN(F_FileTextWriteString) {
    if (TextFile* entry = TextIn(args, TEXT_WRITING)) {
        if (const char* text = File_ArgText(args, 1)) LoadSave_FPuts(entry->file, text);
    }
}

WL_BUILTIN(F_FileTextWriteReal) {
    if (TextFile* entry = TextIn(args, TEXT_WRITING)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
        LoadSave_FPuts(entry->file, text);
    }
}

WL_BUILTIN(F_FileTextWriteln) {
    if (TextFile* entry = TextIn(args, TEXT_WRITING)) LoadSave_FPuts(entry->file, "\n");
}

// ---- Binary files ----

WL_BUILTIN(F_FileBinOpen) {
    Builtin_SetReal(result, -1);
    const char* name = Arg_GetString(args, 0);
    const int32_t mode = Arg_GetInt32(args, 1);
    int32_t slot = 1;
    while (slot < kFileSlots && g_binaryFiles[slot].open) ++slot;
    if (slot == kFileSlots) {
        Error_Report("Cannot open another file (maximum exceeded).", false);
        return;
    }
    BinaryFile& entry = g_binaryFiles[slot];
    CloseBinary(&entry);  // a stale handle
    char path[kFilePathBytes];
    if (!File_ResolveForReading(path, name)) File_ResolveForWriting(path, name);
    if (mode == BIN_WRITE || mode == BIN_READ_WRITE) {
        // Writes land in the save area whichever area the file was found in.
        char savePath[kFilePathBytes];
        if (File_ResolveForWriting(savePath, name)) File_CreateDirectoryForPath(savePath);
    }
    const char* modeText = mode == BIN_READ ? "rb" : mode == BIN_WRITE ? "wb" : mode == BIN_READ_WRITE ? "rw" : nullptr;
    entry.file = *path && modeText ? LoadSave_FOpen(path, modeText) : nullptr;
    if (!entry.file) {
        g_DebugConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    entry.name = CopyText(path);
    entry.mode = mode;
    entry.open = true;
    Builtin_SetReal(result, slot);
}

WL_BUILTIN(F_FileBinRewrite) {
    BinaryFile* entry = BinaryIn(args, "Trying to rewrite unopened file.");
    if (!entry) return;
    LoadSave_FClose(entry->file);
    entry->file = LoadSave_FOpen(entry->name, "wb");
    entry->mode = BIN_WRITE;
}

WL_BUILTIN(F_FileBinClose) {
    if (BinaryFile* entry = BinaryIn(args, "Trying to close unopened file.")) CloseBinary(entry);
}

WL_BUILTIN(F_FileBinPosition) {
    if (BinaryFile* entry = BinaryIn(args, "File is not opened.")) {
        Builtin_SetReal(result, static_cast<double>(LoadSave_FTell(entry->file)));
    }
}

WL_BUILTIN(F_FileBinSize) {
    if (BinaryFile* entry = BinaryIn(args, "File is not opened.")) {
        const int64_t position = LoadSave_FTell(entry->file);
        const int64_t size = LoadSave_FSeek(entry->file, 0, 2);
        LoadSave_FSeek(entry->file, position, 0);
        Builtin_SetReal(result, static_cast<double>(size));
    }
}

WL_BUILTIN(F_FileBinSeek) {
    if (BinaryFile* entry = BinaryIn(args, "File is not opened.")) LoadSave_FSeek(entry->file, Arg_GetInt64(args, 1), 0);
}

WL_BUILTIN(F_FileBinReadByte) {
    BinaryFile* entry = BinaryIn(args, "File is not opened.");
    if (!entry) return;
    if (entry->mode == BIN_WRITE || LoadSave_FEof(entry->file)) {
        Error_Report("Error reading byte.", false);
        Builtin_SetReal(result, 0);
        return;
    }
    Builtin_SetReal(result, LoadSave_FGetC(entry->file));
}

WL_BUILTIN(F_FileBinWriteByte) {
    BinaryFile* entry = BinaryIn(args, "File is not opened.");
    if (!entry || entry->mode == BIN_READ) return;
    const uint8_t byte = static_cast<uint8_t>(Arg_GetInt32(args, 1) & 0xFF);
    LoadSave_FWrite(&byte, 1, 1, entry->file);
}

// ---- The legacy file: the name resolved as the other files' are ----

WL_BUILTIN(F_FileOpenRead) {
    const char* name = Arg_GetString(args, 0);
    CloseLegacy();
    char path[kFilePathBytes];
    if (File_ResolveForReading(path, name)) OpenLegacy(name, path, "rt", 1);
}

WL_BUILTIN(F_FileOpenWrite) {
    const char* name = File_ArgText(args, 0);
    char path[kFilePathBytes];
    if (!name || !File_ResolveForWriting(path, name)) {
        Error_Report("Error opening file for writing.", false);
        return;
    }
    File_CreateDirectoryForPath(path);
    OpenLegacy(name, path, "wt", 2);
}

WL_BUILTIN(F_FileOpenAppend) {
    const char* name = File_ArgText(args, 0);
    char path[kFilePathBytes];
    if (!name || !File_ResolveForWriting(path, name)) {
        Error_Report("Error opening file for appending.", false);
        return;
    }
    File_CreateDirectoryForPath(path);
    OpenLegacy(name, path, "at", 2);
}

WL_BUILTIN(F_FileClose) { CloseLegacy(); }

WL_BUILTIN(F_FileReadString) {
    if (!LegacyReading()) return;
    LineText line;
    for (int32_t c; line.Length() < 1023 && (c = LegacyGetC()) >= 0;) {
        if (c == '\r' || c == '\n') break;
        line.Add(static_cast<char>(c));
    }
    line.SetResult(result);
}

WL_BUILTIN(F_FileReadln) {
    if (!LegacyReading()) return;
    LineText line;
    for (int32_t c; line.Length() < 1023 && (c = LegacyGetC()) >= 0;) {
        line.Add(static_cast<char>(c));
        if (c == '\n') break;
    }
    line.SetResult(result);
}

WL_BUILTIN(F_FileReadReal) {
    if (!LegacyReading()) return;
    double value = 0;
    LoadSave_FReadReal(g_legacy.file, &value);
    Builtin_SetReal(result, value);
}

WL_BUILTIN(F_FileEof) {
    if (g_legacy.state != 1) {
        Error_Report("File is not opened for reading.", false);
        return;
    }
    Builtin_SetBool(result, LoadSave_FEof(g_legacy.file));
}

WL_BUILTIN(F_FileWriteString) {
    if (!LegacyWriting()) return;
    if (const char* text = File_ArgText(args, 0)) LoadSave_FPuts(g_legacy.file, text);
}

WL_BUILTIN(F_FileWriteReal) {
    if (!LegacyWriting()) return;
    char text[512];
    std::snprintf(text, sizeof text, "%10.4f", Arg_GetReal(args, 0));
    LoadSave_FPuts(g_legacy.file, text);
}

WL_BUILTIN(F_FileWriteln) {
    if (LegacyWriting()) LoadSave_FPuts(g_legacy.file, "\n");
}
