// The manifest's code: code entries (its own, or the compiled game's code list), scripts,
// variables and functions.
#include "tools/datafile/ManifestBuilder.h"

#include <json.h>

#include <algorithm>
#include <stdexcept>

namespace datafile::manifest {

void ReadCodeList(const Node& root, std::vector<CompiledCode>& out) {
    CheckKeys(root, {"code"});
    for (const Node& item : Array(root, "code")) {
        CheckKeys(item, {"name", "script", "object", "type", "subtype", "other"});
        CompiledCode c;
        c.name = StringOf(Get(item, "name"));
        if (Has(item, "type")) {
            c.object = StringOf(Get(item, "object"));
            c.eventType = static_cast<int32_t>(IntOf(Get(item, "type"), 0, 14));
            if (c.eventType == 4) {
                c.subtype = StringOf(Get(item, "other"));
            } else {
                // A number as the handler was declared; anything else is refused with its key.
                const Node n = Get(item, "subtype");
                c.subtype = json_object_is_type(n.value, json_type_string) ? StringOf(n)
                                                                            : std::to_string(IntOf(n, 0, 255));
            }
        }
        out.push_back(std::move(c));
    }
}

// With a code list, the file's code entries are the manifest's own (each must be compiled
// code) and then every other compiled body in name order, so names resolve as usual.
void Builder::ReadCode(const Node& root) {
    for (const Node& item : Array(root, "code")) {
        const std::string name = StringOf(item);
        if (m_codeList && std::none_of(m_codeList->begin(), m_codeList->end(),
                                       [&](const CompiledCode& c) { return c.name == name; })) {
            Fail(item.path, "no compiled code named \"" + name + "\"");
        }
        m_code.Add(item, name);
        CodeEntryDef entry;
        entry.name = name;
        m_codeEntries.push_back(entry);
    }
    if (m_codeList) {
        std::vector<std::string> listed;
        for (const CompiledCode& c : *m_codeList) {
            if (!m_code.Contains(c.name)) listed.push_back(c.name);
        }
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        for (const std::string& name : listed) {
            m_code.Add(Node{nullptr, "code"}, name);
            CodeEntryDef entry;
            entry.name = name;
            m_codeEntries.push_back(entry);
        }
    }
    m_hasGlobalScripts = Has(root, "globalScripts");
    for (const Node& item : Array(root, "globalScripts")) {
        m_globalScripts.push_back(static_cast<uint32_t>(m_code.Resolve(item)));
    }
    m_hasGameEndScripts = Has(root, "gameEndScripts");
    for (const Node& item : Array(root, "gameEndScripts")) {
        m_gameEndScripts.push_back(static_cast<uint32_t>(m_code.Resolve(item)));
    }
}

// Enters the compiled game's handlers into the objects' event tables.
void Builder::AddCodeListEvents() {
    if (!m_codeList) return;
    std::string error;
    if (!AddCompiledCode(*m_codeList, m_codeEntries, m_objectDefs, UnknownObjects::Fail, error)) {
        throw std::runtime_error("code list " + error);
    }
}

void Builder::ReadScripts(const Node& root) {
    for (const Node& item : Array(root, "scripts")) {
        CheckKeys(item, {"name", "code"});
        ScriptDef s;
        s.name = StringOf(Get(item, "name"));
        const int32_t code = m_code.Resolve(Get(item, "code"));
        if (code < 0) Fail(Child(item.path, "code"), "a script needs a code entry");
        s.codeIndex = static_cast<uint32_t>(code);
        m_scriptDefs.push_back(std::move(s));
    }
}

// Compiled code has no bytecode, so variables and functions have no occurrences.
void Builder::ReadVariables(const Node& n) {
    CheckKeys(n, {"globalCount", "instanceCount", "localCount", "variables"});
    m_hasVariables = true;
    m_variables.globalCount = U32(n, "globalCount", 0);
    m_variables.instanceCount = U32(n, "instanceCount", 0);
    m_variables.localCount = U32(n, "localCount", 0);
    for (const Node& v : Array(n, "variables")) {
        CheckKeys(v, {"name", "instanceKind", "variableId"});
        VariableDef var;
        var.name = StringOf(Get(v, "name"));
        if (var.name.empty()) Fail(Child(v.path, "name"), "empty name");  // an empty name ends the list
        var.instanceKind = static_cast<int32_t>(Int(v, "instanceKind", var.instanceKind));
        var.variableId = static_cast<int32_t>(Int(v, "variableId", var.variableId));
        m_variables.variables.push_back(std::move(var));
    }
}

void Builder::ReadFunctions(const Node& root) {
    m_hasFunctions = Has(root, "functions") || Has(root, "codeLocals");
    for (const Node& f : Array(root, "functions")) {
        FunctionDef func;
        func.name = StringOf(f);
        if (func.name.empty()) Fail(f.path, "empty name");
        m_functions.push_back(std::move(func));
    }
    if (Has(root, "codeLocals") && m_header.version < 15) {
        Fail("codeLocals", "code locals need format version 15 or later");
    }
    for (const Node& l : Array(root, "codeLocals")) {
        CheckKeys(l, {"code", "locals"});
        CodeLocalsDef locals;
        const Node code = Get(l, "code");
        const int32_t index = m_code.Resolve(code);
        if (index < 0) Fail(code.path, "expected a code entry");
        locals.function = m_codeEntries[static_cast<size_t>(index)].name;
        for (const Node& name : Array(l, "locals")) locals.locals.push_back(StringOf(name));
        m_codeLocals.push_back(std::move(locals));
    }
}

}  // namespace datafile::manifest
