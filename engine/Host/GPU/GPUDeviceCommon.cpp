#include "engine/Host/GPU/GPUDeviceCommon.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kSemantics[] = {"POSITION", "COLOR",    "NORMAL",     "TEXCOORD",  "BLENDWEIGHT", "BLENDINDICES",
                                      "PSIZE",    "TANGENT",  "BINORMAL",   "TESSFACTOR", "POSITIONT",  "FOG"};

bool SameText(const char* a, size_t n, const char* b) {
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

struct TypeInfo {
    const char* name;
    GPUUniformKind kind;
    int32_t columns, rows;
    bool sampler;
};
constexpr TypeInfo kTypes[] = {
    {"float", GPU_UNIFORM_FLOAT, 1, 1, false}, {"vec2", GPU_UNIFORM_FLOAT, 2, 1, false},
    {"vec3", GPU_UNIFORM_FLOAT, 3, 1, false},  {"vec4", GPU_UNIFORM_FLOAT, 4, 1, false},
    {"int", GPU_UNIFORM_INT, 1, 1, false},     {"ivec2", GPU_UNIFORM_INT, 2, 1, false},
    {"ivec3", GPU_UNIFORM_INT, 3, 1, false},   {"ivec4", GPU_UNIFORM_INT, 4, 1, false},
    {"bool", GPU_UNIFORM_INT, 1, 1, false},    {"mat4", GPU_UNIFORM_MATRIX, 4, 4, false},
    {"sampler2D", GPU_UNIFORM_INT, 1, 1, true},
};

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    for (char c : line) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '[' || c == ']') {
            current += c;
        } else {
            if (!current.empty()) words.push_back(current);
            current.clear();
            if (c == ';') break;
        }
    }
    if (!current.empty()) words.push_back(current);
    return words;
}

void Scan(const char* source, bool vertex, GPUProgramInfo* info, std::vector<GPUProgramUniform>* uniforms) {
    // Preprocessor lines are not declarations.
    std::string text;
    for (const char* line = source ? source : ""; *line;) {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        const char* first = line;
        while (first < line + length && (*first == ' ' || *first == '\t')) ++first;
        if (*first != '#') text.append(line, length);
        text += '\n';
        line = end ? end + 1 : line + length;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(";{}", at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> w = Words(text.substr(at, end - at + 1));
        at = end + 1;
        // Qualifiers (layout, precision, interpolation) come before the storage word.
        size_t i = 0;
        while (i < w.size() && w[i] != "in" && w[i] != "uniform" && w[i] != "out") ++i;
        if (i + 2 >= w.size()) continue;
        const std::string& qualifier = w[i];
        if (qualifier == "in" && vertex) {
            if (info->inputCount < 16) info->inputs[info->inputCount++] = GPU_InputFromName(w[i + 2].c_str());
            continue;
        }
        if (qualifier != "uniform") continue;
        const TypeInfo* type = nullptr;
        for (const TypeInfo& t : kTypes) {
            if (w[i + 1] == t.name) type = &t;
        }
        if (!type) continue;
        std::string name = w[i + 2];
        int32_t elements = 0;
        const size_t bracket = name.find('[');
        if (bracket != std::string::npos) {
            elements = std::atoi(name.c_str() + bracket + 1);
            name.resize(bracket);
        }
        if (type->sampler) {
            bool known = false;
            for (int32_t s = 0; s < info->samplerCount; ++s) known |= name == info->samplers[s].name;
            if (!known && info->samplerCount < 8) {
                GPUProgramSampler& s = info->samplers[info->samplerCount];
                std::snprintf(s.name, sizeof s.name, "%s", name.c_str());
                s.slot = info->samplerCount++;
            }
            continue;
        }
        bool known = false;
        for (const GPUProgramUniform& u : *uniforms) known |= name == u.name;
        if (known) continue;
        GPUProgramUniform u{};
        std::snprintf(u.name, sizeof u.name, "%s", name.c_str());
        u.kind = type->kind;
        u.columns = type->columns;
        u.rows = type->rows;
        u.arrayElements = elements;
        uniforms->push_back(u);
    }
}

}  // namespace

GPUProgramInput GPU_InputFromName(const char* name) {
    const char* n = name;
    if (std::strncmp(n, "in_", 3) == 0) n += 3;
    size_t length = std::strlen(n);
    size_t digits = length;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(n[digits - 1]))) --digits;
    GPUProgramInput input{4, digits < length ? std::atoi(n + digits) : 0};
    for (int32_t i = 0; i < 12; ++i) {
        if (SameText(n, digits, kSemantics[i])) input.usage = i + 1;
    }
    return input;
}

int32_t GPU_BytesPerPixel(GPUPixelFormat format) {
    switch (format) {
        case GPU_FORMAT_RGBA8:
        case GPU_FORMAT_R32F:
            return 4;
        case GPU_FORMAT_R16F:
        case GPU_FORMAT_RGB565:
            return 2;
        default:
            return 0;
    }
}

bool GPU_ScanProgramSource(const char* vertexSource, const char* fragmentSource, GPUProgramInfo* info, char* error,
                           size_t errorSize) {
    for (const char* s : {vertexSource, fragmentSource}) {
        if (!s || !std::strstr(s, "void main")) {
            if (error && errorSize) std::snprintf(error, errorSize, "%s", "no main function");
            return false;
        }
    }
    std::vector<GPUProgramUniform> uniforms;
    Scan(vertexSource, true, info, &uniforms);
    Scan(fragmentSource, false, info, &uniforms);
    info->uniformCount = static_cast<int32_t>(uniforms.size());
    info->uniforms = new GPUProgramUniform[uniforms.size() + 1];
    for (size_t i = 0; i < uniforms.size(); ++i) info->uniforms[i] = uniforms[i];
    return true;
}
