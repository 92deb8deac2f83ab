// The shader chunk (SHDR). Our engine's OpenGL back end builds a shader from GLSL 3.30
// sources carried in the record's program words 2 and 3 (vertex, fragment); the other
// program words are left empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

class DataFileWriter;

struct ShaderDef {
    bool absent = false;  // a slot without a shader (offset 0); it takes no shader index
    std::string name;
    uint32_t type = 1;
    std::string vertexSource;    // GLSL 3.30
    std::string fragmentSource;  // GLSL 3.30
    std::vector<std::string> attributes;
    // -1: no extension block; otherwise its version (further entries are written empty).
    int32_t extensionVersion = -1;
};

void WriteShaders(DataFileWriter& w, const std::vector<ShaderDef>& shaders);

}  // namespace datafile
