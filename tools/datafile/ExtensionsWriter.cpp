#include "tools/datafile/ExtensionsWriter.h"

#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/WorldRecords.h"

namespace datafile {

namespace {

void WriteFunction(DataFileWriter& w, const ExtensionFunctionDef& f) {
    w.StringRef(f.name);
    w.I32(f.id);
    w.I32(f.callingKind);
    w.I32(f.resultType);
    TextRef(w, f.externalName);
    w.U32(static_cast<uint32_t>(f.argumentTypes.size()));
    for (int32_t t : f.argumentTypes) w.I32(t);
}

void WriteFile(DataFileWriter& w, const ExtensionFileDef& file) {
    TextRef(w, file.fileName);
    TextRef(w, file.finalFunction);
    TextRef(w, file.initFunction);
    w.I32(file.kind);
    std::vector<Label> records = SlotList(w, file.functions);
    for (size_t i = 0; i < file.functions.size(); ++i) {
        if (file.functions[i].absent) continue;
        w.Bind(records[i]);
        WriteFunction(w, file.functions[i]);
    }
}

void WritePackage(DataFileWriter& w, const ExtensionPackageDef& p) {
    TextRef(w, p.name);
    TextRef(w, p.secondText);
    TextRef(w, p.thirdText);
    std::vector<Label> records = SlotList(w, p.files);
    for (size_t i = 0; i < p.files.size(); ++i) {
        if (p.files[i].absent) continue;
        w.Bind(records[i]);
        WriteFile(w, p.files[i]);
    }
}

}  // namespace

void WriteExtensions(DataFileWriter& w, const std::vector<ExtensionPackageDef>& packages) {
    w.BeginChunk("EXTN");
    std::vector<Label> records = SlotList(w, packages);
    for (size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].absent) continue;
        w.Bind(records[i]);
        WritePackage(w, packages[i]);
    }
    w.EndChunk();
}

}  // namespace datafile
