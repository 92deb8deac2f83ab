#include "tools/datafile/Manifest.h"

#include <json.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "tools/datafile/ManifestBuilder.h"

namespace datafile {

namespace manifest {

std::vector<uint8_t> Builder::ReadFile(const Node& at) const {
    const std::string path = PathOf(StringOf(at));
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(at.path, "cannot read \"" + path + "\"");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names first, so that references may point forwards (an object's parent, a room's objects).
void Builder::ReadNames(const Node& root) {
    const std::pair<const char*, Names*> kinds[] = {
        {"sprites", &m_sprites}, {"backgrounds", &m_backgrounds}, {"objects", &m_objects},
        {"rooms", &m_rooms},     {"paths", &m_paths},             {"scripts", &m_scripts},
        {"sounds", &m_sounds},   {"shaders", &m_shaders},         {"timelines", &m_timelines},
        {"fonts", &m_fonts}};
    for (const auto& [key, names] : kinds) {
        for (const Node& item : Array(root, key)) names->Add(Get(item, "name"), StringOf(Get(item, "name")));
    }
}

std::vector<uint8_t> Builder::Build(const Node& root) {
    CheckKeys(root, {"header", "options", "pageSize", "code", "globalScripts", "gameEndScripts",
                     "sprites", "backgrounds", "objects", "rooms", "paths", "scripts",
                     "audioGroups", "sounds", "shaders", "timelines", "fonts", "extensions",
                     "languages", "variables", "functions", "codeLocals", "textureGroups",
                     "embeddedImages"});
    ReadHeader(Get(root, "header"));
    if (Has(root, "options")) ReadOptions(Get(root, "options"));
    m_pageSize = static_cast<int32_t>(Int(root, "pageSize", m_pageSize, 64, 16384));
    if ((m_pageSize & (m_pageSize - 1)) != 0) Fail("pageSize", "expected a power of two");
    ReadNames(root);
    ReadCode(root);
    ReadSprites(root);
    ReadBackgrounds(root);
    ReadObjects(root);
    AddCodeListEvents();
    ReadRooms(root);
    ReadPaths(root);
    ReadScripts(root);
    ReadSounds(root);
    ReadShaders(root);
    ReadTimelines(root);
    ReadFonts(root);
    ReadExtensions(root);
    if (Has(root, "languages")) ReadLanguages(Get(root, "languages"));
    if (Has(root, "variables")) ReadVariables(Get(root, "variables"));
    ReadFunctions(root);
    ReadTextureGroups(root);
    ReadEmbeddedImages(root);
    const Node header = Get(root, "header");
    if (Has(header, "lastInstanceId")) m_header.lastInstanceId = U32(header, "lastInstanceId", 0);
    m_header.lastTileId = U32(header, "lastTileId", static_cast<uint32_t>(m_largestTileId));
    if (Has(header, "roomOrder")) {
        for (const Node& r : Array(header, "roomOrder")) m_header.roomOrder.push_back(m_rooms.Resolve(r));
    } else {
        for (int32_t i = 0; i < m_rooms.Count(); ++i) m_header.roomOrder.push_back(i);
    }

    PackedPages packed;
    for (const RgbaImage& image : m_images) {
        if (image.width > m_pageSize || image.height > m_pageSize) Fail("pageSize", "smaller than an image");
    }
    if (!m_images.empty()) packed = PackTexturePages(m_images, m_pageSize);
    for (const Node& page : m_texturePageRefs) {
        if (static_cast<size_t>(json_object_get_int64(page.value)) >= packed.pages.size()) {
            Fail(page.path, "no texture page " + std::to_string(json_object_get_int64(page.value)) + " (" +
                                std::to_string(packed.pages.size()) + " made)");
        }
    }

    const uint8_t version = m_header.version;
    const bool layerRuntime = m_header.major >= 2;
    DataFileWriter w;
    WriteHeader(w, m_header);
    if (m_hasOptions) WriteOptions(w, m_options);
    if (m_hasLanguages) WriteLanguages(w, m_languages);
    if (!m_extensions.empty()) WriteExtensions(w, m_extensions);
    if (!m_soundDefs.empty()) WriteSounds(w, m_soundDefs);
    if (!m_groupNames.empty()) WriteAudioGroups(w, m_groupNames);
    // Sprite and background records refer to the texture-page entries' labels.
    std::vector<Label> entries;
    if (!packed.entries.empty()) entries = WriteTexturePageEntries(w, packed.entries);
    if (!m_spriteDefs.empty()) WriteSprites(w, m_spriteDefs, entries, layerRuntime);
    if (!m_backgroundDefs.empty()) WriteBackgrounds(w, m_backgroundDefs, entries);
    if (!m_pathDefs.empty()) WritePaths(w, m_pathDefs);
    if (!m_scriptDefs.empty()) WriteScripts(w, m_scriptDefs);
    if (m_hasGlobalScripts) WriteGlobalScripts(w, m_globalScripts);
    if (m_hasGameEndScripts) WriteGameEndScripts(w, m_gameEndScripts);
    if (!m_shaderDefs.empty()) WriteShaders(w, m_shaderDefs);
    if (!m_timelineDefs.empty()) WriteTimelines(w, m_timelineDefs);
    if (!m_fontDefs.empty()) WriteFonts(w, m_fontDefs, entries, version);
    if (!m_objectDefs.empty()) WriteObjects(w, m_objectDefs, version);
    if (!m_roomDefs.empty()) WriteRooms(w, m_roomDefs, version);
    // Texture groups are linked to their pages when TXTR is read, so they come first.
    if (!m_textureGroups.empty()) WriteTextureGroups(w, m_textureGroups);
    if (!packed.pages.empty()) {
        std::vector<TextureDef> textures;
        for (const RgbaImage& page : packed.pages) {
            TextureDef t;
            t.image = EncodePng(page);
            textures.push_back(std::move(t));
        }
        WriteTextures(w, textures, layerRuntime);
    }
    if (!m_codeEntries.empty()) WriteCode(w, version, m_codeEntries);
    if (m_hasVariables) WriteVariables(w, version, m_variables);
    if (m_hasFunctions) WriteFunctions(w, version, m_functions, m_codeLocals);
    if (!m_audio.empty()) {
        std::vector<AudioFileDef> files;
        for (const auto& a : m_audio) files.push_back({false, a});
        WriteAudio(w, files);
    }
    // Embedded images are read after the textures they sit on.
    if (m_hasEmbeddedImages) WriteEmbeddedImages(w, m_embeddedImages, entries);
    return w.Finish();
}

}  // namespace manifest

namespace {

// Runs one reader over a JSON file, turning its errors into a message that names the file's
// kind and the key.
template <class Read>
bool ReadJsonFile(const std::string& path, const char* kind, std::string& error, Read&& read) {
    json_object* root = json_object_from_file(path.c_str());
    if (root == nullptr) {
        error = std::string("cannot read the ") + kind + " \"" + path + "\": " + json_util_get_last_err();
        return false;
    }
    bool ok = true;
    try {
        read(manifest::Node{root, ""});
    } catch (const manifest::ManifestError& e) {
        error = std::string(kind) + " " + e.what();
        ok = false;
    } catch (const std::exception& e) {
        // A definition the chunk layouts cannot hold (found by the chunk writers).
        error = std::string("cannot build the data file: ") + e.what();
        ok = false;
    }
    json_object_put(root);
    return ok;
}

bool Build(const std::string& manifestPath, const std::vector<CompiledCode>* code, std::vector<uint8_t>& out,
           std::string& error) {
    const size_t slash = manifestPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    return ReadJsonFile(manifestPath, "manifest", error,
                        [&](const manifest::Node& root) { out = manifest::Builder(folder, code).Build(root); });
}

}  // namespace

bool ReadCodeList(const std::string& path, std::vector<CompiledCode>& out, std::string& error) {
    out.clear();
    return ReadJsonFile(path, "code list", error, [&](const manifest::Node& root) { manifest::ReadCodeList(root, out); });
}

bool BuildDataFileFromManifest(const std::string& manifestPath, std::vector<uint8_t>& out, std::string& error) {
    return Build(manifestPath, nullptr, out, error);
}

bool BuildDataFileFromManifest(const std::string& manifestPath, const std::vector<CompiledCode>& code,
                               std::vector<uint8_t>& out, std::string& error) {
    return Build(manifestPath, &code, out, error);
}

int MkdataMain(int argc, const char* const* argv) {
    const bool withCode = argc == 5 && std::string(argv[1]) == "--code";
    if (argc != 3 && !withCode) {
        std::fprintf(stderr, "usage: mkdata [--code CODE_LIST] MANIFEST OUTPUT\n");
        return 1;
    }
    const char* manifestPath = argv[argc - 2];
    const char* outputPath = argv[argc - 1];
    std::vector<uint8_t> file;
    std::vector<CompiledCode> code;
    std::string error;
    const bool built = withCode ? ReadCodeList(argv[2], code, error) &&
                                      BuildDataFileFromManifest(manifestPath, code, file, error)
                                : BuildDataFileFromManifest(manifestPath, file, error);
    if (!built) {
        std::fprintf(stderr, "mkdata: %s\n", error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(outputPath, "wb");
    bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "mkdata: cannot write \"%s\"\n", outputPath);
        return 1;
    }
    return 0;
}

}  // namespace datafile
