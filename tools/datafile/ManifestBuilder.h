// The manifest reader: one Builder reads every resource kind of a manifest and writes the data
// file. Its reading is split by concern: ManifestGame.cpp (header, options, languages,
// extensions, sounds), ManifestCode.cpp (code entries, the code list, scripts, variables,
// functions), ManifestGraphics.cpp (sprites, backgrounds, fonts, shaders, texture pages) and
// ManifestWorld.cpp (objects, rooms, paths, timelines). Internal to the manifest reader.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/datafile/BackgroundsWriter.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/CompiledCode.h"
#include "tools/datafile/ExtensionsWriter.h"
#include "tools/datafile/FontsWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/LanguageWriter.h"
#include "tools/datafile/ManifestJson.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/OptionsWriter.h"
#include "tools/datafile/PathsWriter.h"
#include "tools/datafile/RoomsWriter.h"
#include "tools/datafile/ScriptsWriter.h"
#include "tools/datafile/ShadersWriter.h"
#include "tools/datafile/SoundsWriter.h"
#include "tools/datafile/SpritesWriter.h"
#include "tools/datafile/TexturesWriter.h"
#include "tools/datafile/TimelinesWriter.h"

namespace datafile::manifest {

// Reads a code list's entries (README.md, "Code lists").
void ReadCodeList(const Node& root, std::vector<CompiledCode>& out);

class Builder {
public:
    // codeList: the compiled game's code, or null for a manifest that lists its own.
    Builder(std::string folder, const std::vector<CompiledCode>* codeList)
        : m_folder(std::move(folder)), m_codeList(codeList) {}
    std::vector<uint8_t> Build(const Node& root);

private:
    std::string PathOf(const std::string& file) const {
        return file.empty() || file[0] == '/' ? file : m_folder + "/" + file;
    }
    std::vector<uint8_t> ReadFile(const Node& at) const;
    RgbaImage ReadPng(const Node& at) const;

    void ReadHeader(const Node& n);
    void ReadOptions(const Node& n);
    void ReadNames(const Node& root);
    void ReadCode(const Node& root);
    void AddCodeListEvents();
    void ReadSprites(const Node& root);
    void ReadBackgrounds(const Node& root);
    void ReadObjects(const Node& root);
    void ReadRooms(const Node& root);
    void ReadPaths(const Node& root);
    void ReadScripts(const Node& root);
    void ReadSounds(const Node& root);
    void ReadShaders(const Node& root);
    void ReadTimelines(const Node& root);
    void ReadFonts(const Node& root);
    void ReadExtensions(const Node& root);
    void ReadLanguages(const Node& n);
    void ReadVariables(const Node& n);
    void ReadFunctions(const Node& root);
    void ReadTextureGroups(const Node& root);
    void ReadEmbeddedImages(const Node& root);
    TileSetDef ReadTileSet(const Node& n) const;
    RoomTileDef ReadTile(const Node& n, const Names& images, const char* imageKey);
    RoomLayerDef ReadLayer(const Node& n, const RoomDef& room);

    std::string m_folder;
    const std::vector<CompiledCode>* m_codeList;
    HeaderDef m_header;
    bool m_hasOptions = false;
    OptionsDef m_options;
    Names m_code{"code entry"}, m_sprites{"sprite"}, m_backgrounds{"background"},
        m_objects{"object"}, m_rooms{"room"}, m_paths{"path"}, m_scripts{"script"},
        m_sounds{"sound"}, m_shaders{"shader"}, m_timelines{"timeline"}, m_fonts{"font"},
        m_groups{"audio group"};
    std::vector<CodeEntryDef> m_codeEntries;
    std::vector<uint32_t> m_globalScripts, m_gameEndScripts;
    bool m_hasGlobalScripts = false, m_hasGameEndScripts = false;
    std::vector<RgbaImage> m_images;  // every sprite frame and background, packed together
    std::vector<SpriteDef> m_spriteDefs;
    std::vector<BackgroundDef> m_backgroundDefs;
    std::vector<ObjectDef> m_objectDefs;
    std::vector<RoomDef> m_roomDefs;
    std::vector<PathDef> m_pathDefs;
    std::vector<ScriptDef> m_scriptDefs;
    std::vector<SoundDef> m_soundDefs;
    std::vector<std::string> m_groupNames;
    std::vector<std::vector<uint8_t>> m_audio;
    std::vector<ShaderDef> m_shaderDefs;
    std::vector<TimelineDef> m_timelineDefs;
    std::vector<FontDef> m_fontDefs;
    std::vector<ExtensionPackageDef> m_extensions;
    bool m_hasLanguages = false;
    LanguagesDef m_languages;
    bool m_hasVariables = false;
    VariablesDef m_variables;
    bool m_hasFunctions = false;
    std::vector<FunctionDef> m_functions;
    std::vector<CodeLocalsDef> m_codeLocals;
    std::vector<TextureGroupDef> m_textureGroups;
    std::vector<Node> m_texturePageRefs;  // checked against the page count after packing
    bool m_hasEmbeddedImages = false;
    std::vector<EmbeddedImageDef> m_embeddedImages;
    std::set<int32_t> m_tileIds;
    int32_t m_largestTileId = 10000000;
    int32_t m_pageSize = 2048;
};

}  // namespace datafile::manifest
