// The file sandbox: the save area (written and read) and the bundle (read only), and the one
// resolver every engine file access goes through. A name is taken relative to an area; an
// absolute name is accepted only inside one of the two areas (then taken relative to it) or
// when the user chose that very file. "..", links and absolute names never lead outside, and
// a refused name resolves to the empty text, which every helper treats as a missing file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Host/System/HostFile.h"

// The two areas' folders, asked for at every resolve (the save folder is known only once the
// data file's header names the game). Each returns an absolute folder ending in '/', or "" for
// none; a null function is none.
struct LoadSaveAreas {
    const char* (*bundle)();  // the data file's folder
    const char* (*save)();    // $XDG_DATA_HOME/<game>/, else ~/.local/share/<game>/
};
void LoadSave_SetAreas(const LoadSaveAreas* areas);

// Both write the resolved path into result (capacity bytes) and return 0, or -1 with an empty
// result for a null name or a path that does not fit. A refused name gives an empty result
// and 0; the save resolver logs "Error! not allowing file operation with filename '%s'.\n".
int LoadSave_GetBundlePath(char* result, size_t capacity, const char* name);
int LoadSave_GetSavePath(char* result, size_t capacity, const char* name);
constexpr size_t kLoadSavePathBytes = 2048;

// Whole files. Reads give a new block (memory manager) of size + 1 bytes, the last one 0, or
// null with the reason in *status when given; a file over maxBytes is refused before anything
// is allocated.
constexpr size_t kLoadSaveMaxFileBytes = 0x7FFF0000u;
bool LoadSave_FileExists(const char* resolvedPath);
uint8_t* LoadSave_ReadWholeFile(const char* resolvedPath, size_t* size, HostFileStatus* status = nullptr,
                                size_t maxBytes = kLoadSaveMaxFileBytes);
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);
uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size, HostFileStatus* status = nullptr,
                                 size_t maxBytes = kLoadSaveMaxFileBytes);
uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size, HostFileStatus* status = nullptr,
                               size_t maxBytes = kLoadSaveMaxFileBytes);
// The save area's file when it is there, else the bundle's.
uint8_t* LoadSave_ReadFile(const char* name, size_t* size, HostFileStatus* status = nullptr,
                           size_t maxBytes = kLoadSaveMaxFileBytes);
// Replaces the file in the save area (folders created; a synced temporary file renamed over
// it); false when it cannot be written.
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t size);
bool LoadSave_DeleteSaveFile(const char* name);
// Creates the folders of a resolved path: everything before its last separator.
void File_CreateDirectoryForPath(const char* path);
// Opens a path the caller resolved itself (regular files only).
HostFileStatus LoadSave_OpenFile(HostFile* file, const char* resolvedPath, HostFileMode mode);
// Run by the loader before the data file is read; nothing to prepare here.
void LoadSave_Prepare();

// Files the user named (a file dialog's choice, a command-line file): exact entries, matched
// without regard to case, that the resolvers pass as they are. Adding a folder would open all
// of it to scripts: it is refused with a log line and gives null.
struct LoadSavePermit {
    LoadSavePermit* next;
    char* text;  // absolute, '/' separated
    int32_t folder;
};
extern LoadSavePermit* g_LoadSaveReadPermits;
extern LoadSavePermit* g_LoadSaveWritePermits;
// Returns the stored copy (a relative text is taken from the working folder), or null.
const char* LoadSave_PermitAdd(LoadSavePermit** list, const char* text, int32_t folder);
bool LoadSave_PermitListMatches(const LoadSavePermit* list, const char* fullPath);
bool LoadSave_PermitListHasFolder(const LoadSavePermit* list, const char* path);
void LoadSave_PermitClear(LoadSavePermit** list);

// The directory search behind file_find_first: the entries matching the save-area pattern,
// then those matching the bundle pattern (both resolved by the caller), each accepted name
// (without its folder) handed to add. A folder is accepted only when the mask has 0x10; any
// other entry when the mask has no bit besides 0x10, or shares one with the entry's bits
// (0x01 read-only, 0x02 hidden, 0x10 folder, 0x20 archive). A name in both places is handed
// over twice; the list decides.
using FileFoundFn = void (*)(void* list, const char* name);
void File_FindMatching(FileFoundFn add, void* list, const char* savePattern, const char* bundlePattern,
                       int32_t mask);
// The attribute bits of the first entry matching the resolved name, masked with 0x37; 0 when
// nothing matches.
int32_t File_GetAttributes(const char* resolvedName);
