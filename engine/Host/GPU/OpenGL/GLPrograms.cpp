#include "engine/Host/GPU/OpenGL/GLPrograms.h"

#include <cstring>

namespace {

// Matrices arrive in the engine's row-major, row-vector order; read column-major they are
// the transposes, so "M * v" here is the engine's "v x M".
#define WL_VERTEX_HEAD                                                                     \
    "#version 330 core\n"                                                                  \
    "uniform mat4 u_Matrices[3];\n" /* world, world x view, world x view x projection */   \
    "uniform vec4 u_Fog;\n"         /* lighting on, fog on, fog start, 1 / fog range */   \
    "uniform float tsl_FlipY;\n"                                                           \
    "in vec3 in_POSITION;\n"                                                               \
    "in vec4 in_COLOR;\n"                                                                  \
    "out vec4 v_Colour;\n"                                                                 \
    "out vec2 v_Tex;\n"                                                                    \
    "out float v_Fog;\n"                                                                   \
    "void Finish(vec4 p) {\n"                                                              \
    "    vec4 viewPos = u_Matrices[1] * p;\n"                                              \
    "    v_Fog = u_Fog.y > 0.5 ? clamp((viewPos.z - u_Fog.z) * u_Fog.w, 0.0, 1.0) : 0.0;\n" \
    "    gl_Position = u_Matrices[2] * p;\n"                                               \
    "    gl_Position.y *= tsl_FlipY;\n"                                                    \
    "    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n"                           \
    "}\n"

const char kColourVertex[] = WL_VERTEX_HEAD
    "void main() {\n"
    "    v_Colour = in_COLOR;\n"
    "    v_Tex = vec2(0.0);\n"
    "    Finish(vec4(in_POSITION, 1.0));\n"
    "}\n";

const char kTexturedVertex[] = WL_VERTEX_HEAD
    "in vec2 in_TEXCOORD;\n"
    "void main() {\n"
    "    v_Colour = in_COLOR;\n"
    "    v_Tex = in_TEXCOORD;\n"
    "    Finish(vec4(in_POSITION, 1.0));\n"
    "}\n";

const char kUnlitVertex[] = WL_VERTEX_HEAD
    "in vec3 in_NORMAL;\n"
    "in vec2 in_TEXCOORD;\n"
    "void main() {\n"
    "    v_Colour = in_COLOR;\n"
    "    v_Tex = in_TEXCOORD;\n"
    "    Finish(vec4(in_POSITION + in_NORMAL * 0.0, 1.0));\n"
    "}\n";

// Lights in world space: ambient, then 8 directional lights (direction, range; colour) and
// 8 point lights (position, range; colour), two vec4 each.
const char kLitVertex[] = WL_VERTEX_HEAD
    "in vec3 in_NORMAL;\n"
    "in vec2 in_TEXCOORD;\n"
    "uniform vec4 u_Ambient;\n"
    "uniform vec4 u_DirLights[16];\n"
    "uniform vec4 u_PointLights[16];\n"
    "void main() {\n"
    "    vec4 p = vec4(in_POSITION, 1.0);\n"
    "    vec3 worldPos = (u_Matrices[0] * p).xyz;\n"
    "    vec3 n = (u_Matrices[0] * vec4(in_NORMAL, 0.0)).xyz;\n"
    "    n = dot(n, n) > 0.0 ? normalize(n) : n;\n"
    "    vec3 light = u_Ambient.rgb;\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "        vec3 d = u_DirLights[2 * i].xyz;\n"
    "        if (dot(d, d) > 0.0) d = normalize(d);\n"
    "        light += u_DirLights[2 * i + 1].rgb * max(dot(n, -d), 0.0);\n"
    "        vec3 toLight = u_PointLights[2 * i].xyz - worldPos;\n"
    "        float range = u_PointLights[2 * i].w;\n"
    "        float dist = length(toLight);\n"
    "        if (dist > 0.0 && range > 0.0) {\n"
    "            float fall = max(1.0 - dist / range, 0.0);\n"
    "            light += u_PointLights[2 * i + 1].rgb * fall * max(dot(n, toLight / dist), 0.0);\n"
    "        }\n"
    "    }\n"
    "    v_Colour = vec4(clamp(light, 0.0, 1.0), 1.0) * in_COLOR;\n"
    "    v_Tex = in_TEXCOORD;\n"
    "    Finish(p);\n"
    "}\n";

#define WL_FRAGMENT_HEAD                                                                    \
    "#version 330 core\n"                                                                   \
    "uniform vec4 u_PixelFog;\n" /* fog on, fog colour */                                   \
    "uniform vec2 u_AlphaTest;\n" /* on, reference / 255 */                                 \
    "in vec4 v_Colour;\n"                                                                   \
    "in vec2 v_Tex;\n"                                                                      \
    "in float v_Fog;\n"                                                                     \
    "out vec4 o_Colour;\n"                                                                  \
    "void Finish(vec4 c) {\n"                                                               \
    "    if (u_AlphaTest.x > 0.5 && floor(c.a * 255.0 + 0.5) <= floor(u_AlphaTest.y * 255.0 + 0.5))\n" \
    "        discard;\n"                                                                    \
    "    if (u_PixelFog.x > 0.5) c.rgb = mix(c.rgb, u_PixelFog.yzw, v_Fog);\n"                \
    "    o_Colour = c;\n"                                                                   \
    "}\n"

const char kColourFragment[] = WL_FRAGMENT_HEAD
    "void main() { Finish(v_Colour); }\n";

const char kTexturedFragment[] = WL_FRAGMENT_HEAD
    "uniform sampler2D ts_BaseTexture;\n"
    "void main() { Finish(texture(ts_BaseTexture, v_Tex) * v_Colour); }\n";

const char kWrapTail[] =
    "\n#undef main\n"
    "uniform float tsl_FlipY;\n"
    "void main() {\n"
    "    tsl_user_main();\n"
    "    gl_Position.y *= tsl_FlipY;\n"
    "    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;\n"
    "}\n";

// Splits off a leading "#version" line (after blank space), or supplies one.
void SplitVersion(const char* source, std::string* version, std::string* body) {
    const char* s = source ? source : "";
    const char* t = s;
    while (*t == ' ' || *t == '\t' || *t == '\r' || *t == '\n') ++t;
    if (std::strncmp(t, "#version", 8) == 0) {
        const char* end = std::strchr(t, '\n');
        if (!end) end = t + std::strlen(t);
        version->assign(t, end);
        body->assign(*end ? end + 1 : end);
    } else {
        *version = "#version 330 core";
        *body = s;
    }
}

}  // namespace

const char* GLPrograms_VertexSource(GPUBuiltinProgram which) {
    switch (which) {
        case GPU_PROGRAM_UNLIT:
            return kUnlitVertex;
        case GPU_PROGRAM_LIT:
            return kLitVertex;
        case GPU_PROGRAM_TEXTURED:
            return kTexturedVertex;
        default:
            return kColourVertex;
    }
}

const char* GLPrograms_FragmentSource(GPUBuiltinProgram which) {
    return which == GPU_PROGRAM_COLOUR ? kColourFragment : kTexturedFragment;
}

std::string GLPrograms_WrapVertex(const char* source) {
    std::string version, body;
    SplitVersion(source, &version, &body);
    return version + "\n#define main tsl_user_main\n#line 2\n" + body + kWrapTail;
}

std::string GLPrograms_WrapFragment(const char* source) {
    std::string version, body;
    SplitVersion(source, &version, &body);
    return version + "\n#line 2\n" + body;
}
