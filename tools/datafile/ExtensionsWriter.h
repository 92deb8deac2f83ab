// The extension chunk (EXTN): packages of native library files and their functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct ExtensionFunctionDef {
    bool absent = false;  // reference 0: the engine keeps a record with its defaults
    std::string name;
    int32_t id = 0;               // called as 500000 + id
    int32_t callingKind = 11;     // 12: cdecl, anything else: stdcall
    int32_t resultType = 2;       // 1 string, else real
    std::string externalName;
    std::vector<int32_t> argumentTypes;  // 1 string, 2 real
};

struct ExtensionFileDef {
    bool absent = false;
    std::string fileName;
    std::string finalFunction;  // empty: none
    std::string initFunction;   // empty: none
    int32_t kind = 1;
    std::vector<ExtensionFunctionDef> functions;
};

struct ExtensionPackageDef {
    bool absent = false;
    std::string name;
    std::string secondText;
    std::string thirdText;
    std::vector<ExtensionFileDef> files;
};

// Absent packages, files and functions are written as reference 0.
void WriteExtensions(DataFileWriter& w, const std::vector<ExtensionPackageDef>& packages);

}  // namespace datafile
