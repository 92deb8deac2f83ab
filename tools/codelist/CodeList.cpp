// wl_codelist [OUTPUT]: prints the compiled game's code as JSON (README of tools/datafile, "Code
// lists"): every body by name, and for an event handler its object, event type and number
// (a collision names the other object). mkdata --code takes it. Built with the game, so the
// list is always the code the program really has.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Files/Code/Facade/GameCodeList.h"

namespace {

constexpr int32_t kCollision = 4;

std::string Quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\') out += '\\';
        if (static_cast<unsigned char>(*c) >= 0x20) out += *c;
    }
    return out + "\"";
}

bool IsNumber(const char* text) {
    if (!text || !*text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

std::string Entry(const tsl::CodeListEntry& e) {
    std::string out = "  {\"name\": " + Quoted(e.name);
    if (e.script) out += ", \"script\": " + Quoted(e.script);
    if (e.eventType >= 0) {
        out += ", \"object\": " + Quoted(e.object) + ", \"type\": " + std::to_string(e.eventType);
        if (e.eventType == kCollision) {
            out += ", \"other\": " + Quoted(e.subtype);
        } else {
            // A subtype that is not a number is printed as text, for mkdata to refuse by its key.
            out += ", \"subtype\": " + (IsNumber(e.subtype) ? std::string(e.subtype) : Quoted(e.subtype));
        }
    }
    return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: wl_codelist [OUTPUT]\n");
        return 1;
    }
    std::vector<const tsl::CodeListEntry*> entries;
    for (int32_t i = 0; i < tsl::CodeListCount(); ++i) entries.push_back(tsl::CodeListAt(i));
    // Registration order follows the link order; the list does not.
    std::sort(entries.begin(), entries.end(), [](const tsl::CodeListEntry* a, const tsl::CodeListEntry* b) {
        return std::string(a->name) < std::string(b->name);
    });
    std::string text = "{\"code\": [\n";
    for (size_t i = 0; i < entries.size(); ++i) text += Entry(*entries[i]) + (i + 1 < entries.size() ? ",\n" : "\n");
    text += "]}\n";
    std::FILE* out = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    bool written = out != nullptr && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != nullptr && out != stdout && std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "wl_codelist: cannot write the list\n");
        return 1;
    }
    return 0;
}
