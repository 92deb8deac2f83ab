#include "tools/datafile/CompiledCode.h"

#include <algorithm>
#include <cstdlib>

namespace datafile {

namespace {

constexpr int32_t kCollision = 4;

int32_t FindObject(const std::vector<ObjectDef>& objects, const std::string& name) {
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].absent && objects[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t FindEntry(const std::vector<CodeEntryDef>& entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool Fail(std::string& error, size_t at, const char* key, const std::string& what) {
    error = "key \"code[" + std::to_string(at) + "]" + key + "\": " + what;
    return false;
}

// The event number a handler is declared with; -1 when it is not a decimal number.
int32_t EventNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool AddCompiledCode(const std::vector<CompiledCode>& code, std::vector<CodeEntryDef>& entries,
                     std::vector<ObjectDef>& objects, UnknownObjects unknown, std::string& error) {
    std::vector<size_t> byName(code.size());
    for (size_t i = 0; i < code.size(); ++i) byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) { return code[a].name < code[b].name; });
    for (size_t k = 0; k < byName.size(); ++k) {
        const CompiledCode& c = code[byName[k]];
        if (c.name.empty()) return Fail(error, byName[k], ".name", "empty name");
        if (k > 0 && code[byName[k - 1]].name == c.name) {
            return Fail(error, byName[k], ".name", "a second body named \"" + c.name + "\"");
        }
        if (FindEntry(entries, c.name) < 0) entries.push_back(CodeEntryDef{c.name, {}, 0, 0, -1});
    }
    for (size_t i = 0; i < code.size(); ++i) {
        const CompiledCode& c = code[i];
        if (c.eventType < 0) continue;
        const int32_t object = FindObject(objects, c.object);
        if (object < 0) {
            if (unknown == UnknownObjects::Skip) continue;
            return Fail(error, i, ".object", "no object named \"" + c.object + "\"");
        }
        if (c.eventType > 14) return Fail(error, i, ".type", "no event type " + std::to_string(c.eventType));
        const int32_t number = c.eventType == kCollision ? FindObject(objects, c.subtype) : EventNumber(c.subtype);
        if (number < 0) {
            return Fail(error, i, ".subtype",
                        c.eventType == kCollision ? "no object named \"" + c.subtype + "\"" : "expected an event number");
        }
        ObjectDef& o = objects[static_cast<size_t>(object)];
        const size_t type = static_cast<size_t>(c.eventType);
        if (o.events.size() <= type) o.events.resize(type + 1);
        for (const ObjectHandler& h : o.events[type]) {
            if (h.subtype == number) {
                return Fail(error, i, "", c.object + " already has a handler for event " + std::to_string(type) + "/" +
                                              std::to_string(number));
            }
        }
        o.events[type].push_back(ObjectHandler{number, FindEntry(entries, c.name)});
    }
    return true;
}

}  // namespace datafile
