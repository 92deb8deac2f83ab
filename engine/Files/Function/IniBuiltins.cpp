// The INI built-ins over the one current INI file.
#include <cstdio>
#include <cstdlib>

#include "engine/Files/Base/IniFile.h"
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/FileFormatBuiltins.h"
#include "engine/Platform/MemoryManager.h"

namespace {

IniFile* g_Ini = nullptr;

constexpr const char* kReadUndefined = "Trying to read from undefined INI file";
constexpr const char* kWriteUndefined = "Trying to write to undefined INI file";
constexpr const char* kChangeUndefined = "Trying to change undefined INI file";

// Writes the current file back when changed and closes it; the text Flush gives, or null.
char* CloseCurrent() {
    if (!g_Ini) return nullptr;
    char* text = g_Ini->Flush();
    delete g_Ini;
    g_Ini = nullptr;
    return text;
}

// The open INI file, or null after the report.
IniFile* Current(const char* report) {
    if (!g_Ini) Error_Report(report, false);
    return g_Ini;
}

void SetText(ScriptValue* result, const char* text) { ScriptValue_SetString(result, text ? text : ""); }

}  // namespace

WL_BUILTIN(F_IniOpenFromString) {
    MemoryManager_Free(CloseCurrent());
    const char* text = args[0].Kind() == VALUE_UNDEFINED ? "" : Arg_GetString(args, 0);
    g_Ini = new IniFile();
    g_Ini->OpenFromString(text);
}

WL_BUILTIN(F_IniOpen) {
    if (args[0].Kind() == VALUE_UNDEFINED) return;
    const char* name = Arg_GetString(args, 0);
    if (!*name) return;
    MemoryManager_Free(CloseCurrent());
    g_Ini = new IniFile(name);
}

WL_BUILTIN(F_IniClose) {
    char* text = CloseCurrent();
    SetText(result, text);
    MemoryManager_Free(text);
}

WL_BUILTIN(F_IniReadString) {
    IniFile* ini = Current(kReadUndefined);
    if (!ini) return;
    const char* value = ini->ReadString(Arg_GetString(args, 0), Arg_GetString(args, 1), nullptr);
    SetText(result, value ? value : Arg_GetString(args, 2));
}

double F_IniReadReal_Direct(const char* section, const char* key, double defaultValue) {
    IniFile* ini = Current(kReadUndefined);
    const char* value = ini ? ini->ReadString(section, key, nullptr) : nullptr;
    return value ? std::strtod(value, nullptr) : defaultValue;
}

WL_BUILTIN(F_IniReadReal) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    Builtin_SetReal(result, F_IniReadReal_Direct(section, key, Arg_GetReal(args, 2)));
}

WL_BUILTIN(F_IniWriteString) {
    if (IniFile* ini = Current(kWriteUndefined)) {
        ini->WriteString(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2));
    }
}

void F_IniWriteReal_Direct(const char* section, const char* key, double value) {
    IniFile* ini = Current(kWriteUndefined);
    if (!ini) return;
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    ini->WriteString(section, key, text);
}

WL_BUILTIN(F_IniWriteReal) {
    const char* section = Arg_GetString(args, 0);
    const char* key = Arg_GetString(args, 1);
    F_IniWriteReal_Direct(section, key, Arg_GetReal(args, 2));
}

WL_BUILTIN(F_IniKeyExists) {
    if (IniFile* ini = Current(kReadUndefined)) {
        Builtin_SetBool(result, ini->FindKey(Arg_GetString(args, 0), Arg_GetString(args, 1)) != nullptr);
    }
}

WL_BUILTIN(F_IniSectionExists) {
    if (IniFile* ini = Current(kReadUndefined)) Builtin_SetBool(result, ini->FindSection(Arg_GetString(args, 0)) != nullptr);
}

WL_BUILTIN(F_IniKeyDelete) {
    if (IniFile* ini = Current(kChangeUndefined)) ini->DeleteKey(Arg_GetString(args, 0), Arg_GetString(args, 1));
}

WL_BUILTIN(F_IniSectionDelete) {
    if (IniFile* ini = Current(kChangeUndefined)) ini->DeleteSection(Arg_GetString(args, 0));
}

namespace {
const BuiltinRow kIniRows[] = {
#include "engine/Files/Function/IniBuiltins.def"
};
}  // namespace

void IniBuiltins_Register() { Builtin_RegisterRows(kIniRows); }
