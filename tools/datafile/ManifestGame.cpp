// The manifest's game-wide settings: header, options, languages, extensions and sounds.
#include "tools/datafile/ManifestBuilder.h"

#include <json.h>

namespace datafile::manifest {

void Builder::ReadHeader(const Node& n) {
    CheckKeys(n, {"version", "debuggerDisabled", "configName", "gameId", "guid", "projectName",
                  "major", "windowWidth", "windowHeight", "flags", "displayName", "optionMaskA",
                  "optionMaskB", "steamAppId", "debuggerPort", "roomOrder", "frameRate",
                  "lastInstanceId", "lastTileId"});
    HeaderDef& h = m_header;
    h.version = static_cast<uint8_t>(Int(n, "version", h.version, 1, 255));
    h.debuggerDisabled = Bool(n, "debuggerDisabled", h.debuggerDisabled != 0) ? 1 : 0;
    h.configName = String(n, "configName", h.configName);
    h.gameId = U32(n, "gameId", h.gameId);
    if (Has(n, "guid")) {
        Node g = Get(n, "guid");
        const std::string hex = StringOf(g);
        if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            Fail(g.path, "expected 32 hexadecimal digits");
        }
        for (int i = 0; i < 16; ++i) {
            h.guid[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
        }
    }
    h.projectName = String(n, "projectName", h.projectName);
    h.major = U32(n, "major", h.major);
    h.windowWidth = U32(n, "windowWidth", h.windowWidth);
    h.windowHeight = U32(n, "windowHeight", h.windowHeight);
    h.flags = U32(n, "flags", h.flags);
    h.displayName = String(n, "displayName", h.displayName.empty() ? h.projectName : h.displayName);
    h.optionMaskA = static_cast<uint64_t>(Int(n, "optionMaskA", 0, INT64_MIN, INT64_MAX));
    h.optionMaskB = static_cast<uint64_t>(Int(n, "optionMaskB", -1, INT64_MIN, INT64_MAX));
    h.steamAppId = U32(n, "steamAppId", h.steamAppId);
    h.debuggerPort = U32(n, "debuggerPort", h.debuggerPort);
    h.frameRate = static_cast<float>(Number(n, "frameRate", h.frameRate));
}

void Builder::ReadOptions(const Node& n) {
    CheckKeys(n, {"layout", "layoutVersion", "fullScreen", "newAudio", "showCursor",
                  "displayModeSwitch", "fullScreenSwitch", "freezeWhenInactive",
                  "errorsAlwaysFatal", "boundingBoxA", "boundingBoxB", "fileSandboxOff",
                  "windowColour", "colourDepth", "resolution", "frequency", "constants"});
    m_hasOptions = true;
    OptionsDef& o = m_options;
    const std::string layout = String(n, "layout", "flags");
    if (layout != "flags" && layout != "legacy") {
        Fail(Child(n.path, "layout"), "expected \"flags\" or \"legacy\"");
    }
    o.legacyLayout = layout == "legacy";
    o.layoutVersion = U32(n, "layoutVersion", o.layoutVersion);
    const std::pair<const char*, unsigned> bits[] = {
        {"fullScreen", kOptFullScreen},         {"newAudio", kOptNewAudio},
        {"showCursor", kOptShowCursor},         {"displayModeSwitch", kOptDisplayModeSwitch},
        {"fullScreenSwitch", kOptFullScreenSwitch}, {"freezeWhenInactive", kOptFreezeWhenInactive},
        {"errorsAlwaysFatal", kOptErrorsAlwaysFatal}, {"boundingBoxA", kOptBoundingBoxA},
        {"boundingBoxB", kOptBoundingBoxB},     {"fileSandboxOff", kOptFileSandboxOff}};
    for (const auto& [key, bit] : bits) {
        const bool on = Bool(n, key, o.Has(bit));
        o.flags = on ? (o.flags | (1ull << bit)) : (o.flags & ~(1ull << bit));
    }
    o.windowColour = U32(n, "windowColour", o.windowColour);
    o.colourDepth = static_cast<int32_t>(Int(n, "colourDepth", 0));
    o.resolution = static_cast<int32_t>(Int(n, "resolution", 0));
    o.frequency = static_cast<int32_t>(Int(n, "frequency", 0));
    if (Has(n, "constants")) {
        Node c = Get(n, "constants");
        if (!json_object_is_type(c.value, json_type_object)) Fail(c.path, "expected an object of texts");
        json_object_object_foreach(c.value, key, val) {
            o.constants.emplace_back(key, StringOf({val, Child(c.path, key)}));
        }
    }
}

void Builder::ReadLanguages(const Node& n) {
    CheckKeys(n, {"keys", "languages"});
    m_hasLanguages = true;
    for (const Node& k : Array(n, "keys")) m_languages.keys.push_back(StringOf(k));
    for (const Node& l : Array(n, "languages")) {
        CheckKeys(l, {"name", "region", "texts"});
        LanguageDef language;
        language.name = StringOf(Get(l, "name"));
        language.region = String(l, "region", "");
        for (const Node& t : Array(l, "texts")) language.texts.push_back(StringOf(t));
        if (language.texts.size() != m_languages.keys.size()) {
            Fail(Child(l.path, "texts"), "expected one text per key (" +
                                             std::to_string(m_languages.keys.size()) + ")");
        }
        m_languages.languages.push_back(std::move(language));
    }
}

void Builder::ReadExtensions(const Node& root) {
    for (const Node& p : Array(root, "extensions")) {
        CheckKeys(p, {"name", "secondText", "thirdText", "files"});
        ExtensionPackageDef package;
        package.name = StringOf(Get(p, "name"));
        package.secondText = String(p, "secondText", "");
        package.thirdText = String(p, "thirdText", "");
        for (const Node& f : Array(p, "files")) {
            CheckKeys(f, {"fileName", "initFunction", "finalFunction", "kind", "functions"});
            ExtensionFileDef file;
            file.fileName = StringOf(Get(f, "fileName"));
            file.initFunction = String(f, "initFunction", "");
            file.finalFunction = String(f, "finalFunction", "");
            file.kind = static_cast<int32_t>(Int(f, "kind", file.kind));
            for (const Node& fn : Array(f, "functions")) {
                CheckKeys(fn, {"name", "id", "callingKind", "resultType", "externalName", "argumentTypes"});
                ExtensionFunctionDef func;
                func.name = StringOf(Get(fn, "name"));
                func.id = static_cast<int32_t>(Int(fn, "id", 0));
                func.callingKind = static_cast<int32_t>(Int(fn, "callingKind", func.callingKind));
                func.resultType = static_cast<int32_t>(Int(fn, "resultType", func.resultType, 1, 2));
                func.externalName = String(fn, "externalName", func.name);
                for (const Node& a : Array(fn, "argumentTypes")) {
                    func.argumentTypes.push_back(static_cast<int32_t>(IntOf(a, 1, 2)));
                }
                file.functions.push_back(std::move(func));
            }
            package.files.push_back(std::move(file));
        }
        m_extensions.push_back(std::move(package));
    }
}

void Builder::ReadSounds(const Node& root) {
    for (const Node& item : Array(root, "audioGroups")) {
        m_groups.Add(item, StringOf(item));
        m_groupNames.push_back(StringOf(item));
    }
    for (const Node& item : Array(root, "sounds")) {
        CheckKeys(item, {"name", "kind", "extension", "file", "gain", "group", "data"});
        SoundDef s;
        s.name = StringOf(Get(item, "name"));
        s.kind = static_cast<int32_t>(Int(item, "kind", s.kind));
        s.file = String(item, "file", "");
        s.extension = String(item, "extension", s.extension);
        s.gain = static_cast<float>(Number(item, "gain", 1.0));
        if (Has(item, "group")) {
            s.audioGroup = static_cast<uint32_t>(std::max(0, m_groups.Resolve(Get(item, "group"))));
        }
        if (Has(item, "data")) {
            s.audioIndex = static_cast<int32_t>(m_audio.size());
            m_audio.push_back(ReadFile(Get(item, "data")));
        }
        m_soundDefs.push_back(std::move(s));
    }
}

}  // namespace datafile::manifest
