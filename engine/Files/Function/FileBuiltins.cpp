// The file family's registrar.
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Function/FileFormatBuiltins.h"
#include "engine/Files/Function/FileFunctions.h"
#include "engine/Files/Function/FilePaths.h"
#include "engine/Files/Networking/HttpBuiltins.h"

namespace {
const BuiltinRow kFileRows[] = {
#include "engine/Files/Function/FileBuiltins.def"
};
}  // namespace

void FileFunctions_CloseAll() {
    FileTables_CloseAll();
    FileSearch_End();
}

void InitFileFunctions() {
    FileFunctions_CloseAll();
    Builtin_RegisterRows(kFileRows);
    IniBuiltins_Register();
    HttpBuiltins_Register();
    FileFormatBuiltins_Register();
}
