// File-name splitting, running programs, the command line and the environment.
#include <cstring>
#include <string>

#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/FilePaths.h"
#include "engine/Files/Support/Support.h"
#include "engine/Platform/MemoryManager.h"

namespace {

FileCommandLine g_commandLine = {nullptr, nullptr};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text before the last separator ("" when there is none).
std::string DirectoryPart(const char* text) {
    const std::string s = text;
    const size_t separator = s.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : s.substr(0, separator);
}

// The directory part of the name, else of the path it resolves to for reading; null for a
// missing name (after the fatal report naming the built-in).
bool DirectoryOf(ScriptValue* args, const char* builtin, std::string* directory) {
    const char* name = File_ArgText(args, 0);
    if (!name) {
        Error_Raise("null string passed to %s", builtin);
        return false;
    }
    *directory = DirectoryPart(name);
    char path[kFilePathBytes];
    if (directory->empty() && File_ResolveForReading(path, name)) *directory = DirectoryPart(path);
    return true;
}

// Sets the result to a new text the support layer made, and frees it.
void SetAndFree(ScriptValue* result, char* text) {
    ScriptValue_SetString(result, text ? text : "");
    MemoryManager_Free(text);
}

}  // namespace

void FileFunctions_SetCommandLine(const FileCommandLine& commandLine) { g_commandLine = commandLine; }

WL_BUILTIN(F_FilenameName) { SetAndFree(result, Path_GetFileName(File_ArgText(args, 0))); }

WL_BUILTIN(F_FilenamePath) {
    std::string directory;
    if (!DirectoryOf(args, "filename_path", &directory)) return;
    if (!directory.empty()) directory += '\\';
    ScriptValue_SetString(result, directory.c_str());
}

WL_BUILTIN(F_FilenameDir) {
    std::string directory;
    if (!DirectoryOf(args, "filename_dir", &directory)) return;
    if (directory.size() >= 2 && IsSeparator(directory.back())) directory.pop_back();
    ScriptValue_SetString(result, directory.c_str());
}

WL_BUILTIN(F_FilenameDrive) {
    const char* name = File_ArgText(args, 0);
    const bool drive = name && name[0] && name[1] == ':';
    ScriptValue_SetString(result, drive ? std::string(name, 2).c_str() : "");
}

WL_BUILTIN(F_FilenameExt) { SetAndFree(result, Path_GetExtension(File_ArgText(args, 0))); }

WL_BUILTIN(F_FilenameChangeExt) {
    const char* name = File_ArgText(args, 0);
    if (!name) {
        ScriptValue_SetString(result, "");
        return;
    }
    const char* extension = Arg_GetString(args, 1);
    const char* dot = std::strrchr(name, '.');
    std::string changed = dot ? std::string(name, static_cast<size_t>(dot - name)) : std::string(name);
    if (!dot && *extension && *extension != '.') changed += '.';
    changed += extension;
    ScriptValue_SetString(result, changed.c_str());
}

// The program runs from an argument vector split from the arguments text: no shell ever reads
// what a script passed.
WL_BUILTIN(F_ExecuteProgram) {
    const char* program = Arg_GetString(args, 0);
    const char* arguments = File_ArgText(args, 1);
    const bool wait = Arg_GetBool(args, 2);
    const bool started = Platform_RunProgram(program, arguments ? arguments : "", nullptr, wait);
    if (!started) g_DebugConsole->Output("Cannot execute %s\n", program);
    Builtin_SetReal(result, started ? 0 : -1);
}

WL_BUILTIN(F_ExecuteShell) {
    Builtin_SetReal(result, 0);
    const char* program = File_ArgText(args, 0);
    if (!program || !*program) return;
    const char* arguments = File_ArgText(args, 1);
    if (!Platform_ShellExecute(program, arguments ? arguments : "", nullptr)) {
        g_DebugConsole->Output("Cannot execute %s\n", program);
        Builtin_SetReal(result, -1);
    }
}

WL_BUILTIN(F_ParameterCount) { Builtin_SetReal(result, g_commandLine.count ? *g_commandLine.count : 0); }

WL_BUILTIN(F_ParameterString) {
    const int32_t index = Arg_GetInt32(args, 0);
    const int32_t count = g_commandLine.count ? *g_commandLine.count : 0;
    const char* parameter = index >= 0 && index < count ? g_commandLine.arguments[index] : nullptr;
    ScriptValue_SetString(result, parameter ? parameter : "");
}

WL_BUILTIN(F_EnvironmentGetVariable) { SetAndFree(result, Platform_GetEnvironmentVariable(Arg_GetString(args, 0))); }
