// File and directory tests and operations, file search and attributes.

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/DebugOutput.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/FilePaths.h"
#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostProcess.h"
#include "engine/Platform/MemoryManager.h"

namespace {

struct FindList {
    FileNameList names;
    int32_t cursor = 0;
    bool active = false;
};
FindList g_find;

bool IsDirectory(const char* path) { return *path && Platform_DirectoryExists(path); }

}  // namespace

void FileSearch_End() {
    g_find.names.Clear();
    g_find.cursor = 0;
    g_find.active = false;
}

WL_BUILTIN(F_FileExists) {
    const char* name = Arg_GetString(args, 0);
    Builtin_SetBool(result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name));
}

WL_BUILTIN(F_FileDelete) {
    const char* name = Arg_GetString(args, 0);
    Builtin_SetBool(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name));
}

// A name that is no save-area file renames nothing and gives 0 (never an undefined result a
// script's test would trip over).
WL_BUILTIN(F_FileRename) {
    const char* from = Arg_GetString(args, 0);
    const char* to = Arg_GetString(args, 1);
    char fromPath[kFilePathBytes], toPath[kFilePathBytes];
    Builtin_SetBool(result, LoadSave_SaveFileExists(from) && File_ResolveForWriting(fromPath, from) &&
                                File_ResolveForWriting(toPath, to) && HostSystem_MoveFile(fromPath, toPath));
}

WL_BUILTIN(F_FileCopy) {
    Builtin_SetReal(result, -1);
    const char* source = Arg_GetString(args, 0);
    const char* destination = Arg_GetString(args, 1);
    char sourcePath[kFilePathBytes], destinationPath[kFilePathBytes];
    File_ResolveForReading(sourcePath, source);
    if (File_ResolveForWriting(destinationPath, destination)) File_CreateDirectoryForPath(destinationPath);
    size_t size = 0;
    uint8_t* bytes = LoadSave_ReadWholeFile(sourcePath, &size);
    if (!bytes) bytes = LoadSave_ReadBundleFile(source, &size);
    if (!bytes) {
        g_DebugConsole->Output("Unable to open source file %s\n", source);
        return;
    }
    // The whole source is in memory before the destination is written, so a file copied onto
    // itself keeps its bytes.
    const bool written = *destinationPath && LoadSave_WriteSaveFile(destinationPath, bytes, size);
    MemoryManager_Free(bytes);
    if (!written) {
        g_DebugConsole->Output("Unable to open destination file %s\n", destination);
        return;
    }
    Builtin_SetReal(result, 0);
}

WL_BUILTIN(F_DirectoryExists) {
    const char* name = Arg_GetString(args, 0);
    char path[kFilePathBytes];
    bool found = LoadSave_GetSavePath(path, sizeof path, name) == 0 && IsDirectory(path);
    found = found || (LoadSave_GetBundlePath(path, sizeof path, name) == 0 && IsDirectory(path));
    Builtin_SetBool(result, found);
}

WL_BUILTIN(F_DirectoryCreate) {
    char path[kFilePathBytes];
    const bool resolved = File_ResolveForWriting(path, Arg_GetString(args, 0));
    if (resolved && !IsDirectory(path)) Platform_CreateDirectoryTree(path);
    Builtin_SetBool(result, resolved && IsDirectory(path));
}

WL_BUILTIN(F_DirectoryDestroy) {
    char path[kFilePathBytes];
    if (File_ResolveForWriting(path, Arg_GetString(args, 0)) && IsDirectory(path)) Platform_DeleteDirectoryTree(path);
}

WL_BUILTIN(F_FileFindFirst) {
    const char* mask = Arg_GetString(args, 0);
    const int32_t attributes = Arg_GetInt32(args, 1);
    FileSearch_End();
    char savePattern[kFilePathBytes], bundlePattern[kFilePathBytes];
    LoadSave_GetSavePath(savePattern, sizeof savePattern, mask);
    LoadSave_GetBundlePath(bundlePattern, sizeof bundlePattern, mask);
    File_FindMatching([](void* list, const char* name) { static_cast<FileNameList*>(list)->AddUnique(name); },
                      &g_find.names, savePattern, bundlePattern, attributes);
    g_find.active = g_find.names.Count() > 0;
    ScriptValue_SetString(result, g_find.active ? g_find.names.At(0) : "");
}

WL_BUILTIN(F_FileFindNext) {
    const char* name = nullptr;
    if (g_find.active && g_find.cursor < g_find.names.Count()) name = g_find.names.At(++g_find.cursor);
    ScriptValue_SetString(result, name ? name : "");
}

WL_BUILTIN(F_FileFindClose) { FileSearch_End(); }

// A folder is found as well as a file, so its folder bit can be read.
WL_BUILTIN(F_FileAttributes) {
    char path[kFilePathBytes];
    const bool found = File_ResolveForReading(path, Arg_GetString(args, 0), true);
    Builtin_SetReal(result, found ? File_GetAttributes(path) : 0);
}
