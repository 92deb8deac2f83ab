#include "engine/Files/Function/FilePaths.h"

#include <cstring>

#include "engine/Files/Base/LoadSave.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/Support.h"

namespace {

bool Found(const char* path, bool withFolders) {
    return *path && (LoadSave_FileExists(path) || (withFolders && Platform_DirectoryExists(path)));
}

}  // namespace

bool File_ResolveForReading(char* path, const char* name, bool withFolders) {
    if (LoadSave_GetSavePath(path, kFilePathBytes, name) == 0 && Found(path, withFolders)) return true;
    if (LoadSave_GetBundlePath(path, kFilePathBytes, name) == 0 && Found(path, withFolders)) return true;
    path[0] = '\0';
    return false;
}

bool File_ResolveForWriting(char* path, const char* name) {
    return LoadSave_GetSavePath(path, kFilePathBytes, name) == 0 && *path;
}

const char* File_ArgText(ScriptValue* args, int32_t n) {
    const uint32_t kind = args[n].Kind();
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET ? nullptr : Arg_GetString(args, n);
}
