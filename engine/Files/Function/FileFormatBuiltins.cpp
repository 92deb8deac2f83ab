// The JSON, zip and CSV built-ins of the file family.
#include <cstdio>
#include <string>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Compiled/BuiltinRows.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Function/BuiltinResults.h"
#include "engine/Files/Function/Csv.h"
#include "engine/Files/Function/FileFormatBuiltins.h"
#include "engine/Files/Function/Json.h"
#include "engine/Files/Function/Zip.h"
#include "engine/Platform/MemoryManager.h"

WL_BUILTIN(F_JsonEncode) {
    char* text = Json_EncodeMap(Arg_GetInt32(args, 0));
    ScriptValue_SetString(result, text ? text : "");
    MemoryManager_Free(text);
}

WL_BUILTIN(F_JsonDecode) {
    if (args[0].Kind() == VALUE_STRING) {
        Builtin_SetReal(result, Json_Decode(Arg_GetString(args, 0)));
        return;
    }
    // A number becomes the text of key "default".
    const double number = Arg_GetReal(args, 0);
    const int length = std::snprintf(nullptr, 0, "{ \"default\" : \"%.2f\" }", number);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "{ \"default\" : \"%.2f\" }", number);
    Builtin_SetReal(result, Json_Decode(text.c_str()));
}

WL_BUILTIN(F_ZipUnzip) {
    Builtin_SetReal(result, Zip_Unzip(Arg_GetString(args, 0), Arg_GetString(args, 1)));
}

WL_BUILTIN(F_LoadCsv) {
    if (args[0].Kind() != VALUE_STRING) {
        Error_Report("load_csv - parameter should be a filename", false);
        Builtin_SetReal(result, -1);
        return;
    }
    Builtin_SetReal(result, Csv_LoadGrid(Arg_GetString(args, 0)));
}

namespace {
const BuiltinRow kFileFormatRows[] = {
#include "engine/Files/Function/FileFormatBuiltins.def"
};
}  // namespace

void FileFormatBuiltins_Register() { Builtin_RegisterRows(kFileFormatRows); }
