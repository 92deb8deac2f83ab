// Writes the fuzzer's seed files: small sound data files that reach every chunk reader.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace {

void Header(datafile::DataFileWriter& w, uint8_t version) {
    w.BeginChunk("GEN8");
    w.U8(0);
    w.U8(version);
    w.Zeros(6);
    w.StringRef("Default");
    w.U32(100000);
    w.U32(10000000);
    w.U32(1);
    w.Zeros(16);
    w.StringRef("Seed");
    w.U32(2);
    w.Zeros(12);
    w.U32(320);
    w.U32(240);
    w.U32(0x8000);
    w.Zeros(28);
    w.StringRef("Seed caption");
    w.U64(0);
    w.U64(0);
    w.U32(0);
    w.U32(6502);
    w.U32(2);
    w.U32(1);
    w.U32(0);
    w.Zeros(40);
    w.F32(60.0f);
    w.EndChunk();
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> CurrentFormat() {
    datafile::DataFileWriter w;
    Header(w, 15);
    w.BeginChunk("OPTN");
    w.I32(-1);
    w.U32(2);
    w.U64(0x14);
    w.Zeros(36);
    w.StringRef("");
    w.U32(1);
    w.U32(2);
    w.StringRef("@@SleepMargin");
    w.StringRef("5");
    w.StringRef("VersionMajor");
    w.StringRef("1");
    w.EndChunk();
    w.BeginChunk("CODE");
    std::vector<datafile::Label> entries = w.OffsetList(1);
    w.Bind(entries[0]);
    w.StringRef("tsl_Script_seed");
    w.U32(24);
    w.U32(0);
    w.U32(8);  // the bytecode starts 8 bytes after this word, right after the entry
    w.U32(0);
    const uint32_t code = w.Position();
    w.U32(0xC5000000);
    w.U32(0x50000000 | 8);
    w.U32(0xC5000000);
    w.U32(0x50000000);
    w.U32(0xD9000000);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("VARI");
    w.U32(1);
    w.U32(2);
    w.U32(0);
    w.StringRef("hp");
    w.I32(-1);
    w.I32(0);
    w.U32(2);
    w.U32(code);
    w.StringRef("x");
    w.I32(-6);
    w.I32(0);
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("FUNC");
    w.U32(1);
    w.StringRef("show_message");
    w.U32(1);
    w.U32(code + 16);
    w.U32(0);  // no code locals
    w.EndChunk();
    w.BeginChunk("GLOB");
    w.U32(1);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("TPAG");
    std::vector<datafile::Label> pages = w.OffsetList(1);
    w.Bind(pages[0]);
    w.Zeros(20);
    w.I16(0);
    w.EndChunk();
    w.BeginChunk("TXTR");
    std::vector<datafile::Label> textures = w.OffsetList(1);
    w.Bind(textures[0]);
    w.U32(0);
    w.U32(0);
    w.U32(8);
    w.EndChunk();
    w.BeginChunk("ROOM");
    w.U32(0);
    w.EndChunk();
    return w.Finish();
}

std::vector<uint8_t> OldFormat() {
    datafile::DataFileWriter w;
    Header(w, 14);  // code, variables and functions of versions below 15
    w.BeginChunk("OPTN");
    w.Zeros(140);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("CODE");
    std::vector<datafile::Label> entries = w.OffsetList(1);
    w.Bind(entries[0]);
    w.StringRef("tsl_Script_old");
    w.U32(12);
    const uint32_t code = w.Position();
    w.U32(0x13000000);
    w.U32(0x41030000);
    w.U32(0);
    w.EndChunk();
    w.BeginChunk("VARI");
    w.StringRef("score");
    w.U32(1);
    w.U32(code);
    w.EndChunk();
    w.BeginChunk("FUNC");
    w.StringRef("show_message");
    w.U32(0);
    w.U32(0);
    w.EndChunk();
    return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Save(dir + "/current.win", CurrentFormat()) && Save(dir + "/old.win", OldFormat());
    return ok ? 0 : 1;
}
