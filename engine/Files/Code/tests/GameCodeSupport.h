// Tests hand their code to the engine as the game does: handlers declared with TSL_EVENT and
// scripts with TSL_SCRIPT, bound by name. A data file gets its code entries and event tables
// from the program's registrations by the derivation mkdata uses (AddCode); objects built in
// memory take a handler by its name (Attach).
//
// Handler names must be unique in a test program, as in the game: each test file declares
// handlers only for objects (or object and event pairs) that no other file of its program uses.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Files/Code/Compiled/Code.h"
#include "engine/Files/Code/Compiled/GameLink.h"
#include "engine/Files/Code/Facade/GameScript.h"
#include "engine/Files/Code/tests/CompiledCodeList.h"
#include "engine/Files/Object/Object.h"
#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/HeaderWriter.h"
#include "tools/datafile/ObjectsWriter.h"
#include "tools/datafile/RoomsWriter.h"

namespace codetest {

// Fills a data file's code entries with every registered body and the event tables of the
// objects it holds with their handlers.
inline void AddCode(std::vector<datafile::CodeEntryDef>& entries, std::vector<datafile::ObjectDef>& objects) {
    std::string error;
    ASSERT_TRUE(datafile::AddCompiledCode(CodeList(), entries, objects, datafile::UnknownObjects::Skip, error))
        << error;
}

// For objects built in memory: links the program's code and binds the code indexes as a data
// file from AddCode would.
inline bool LinkCode() {
    if (!tsl::LinkGame()) return false;
    static std::vector<std::string> names;
    names = CodeNames();
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    return GameLink_BindCode(texts.data(), static_cast<int32_t>(texts.size()));
}

// The code index of a body once linked; -1 when the program has none of that name.
inline int32_t CodeIndex(const char* name) {
    const std::vector<std::string> names = CodeNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int32_t>(it - names.begin());
}

// Enters a registered body into an object's event table under any event: for tests that run
// one body for many events (objects in memory, after LinkCode).
inline void AttachAt(const char* name, int32_t object, int32_t type, int32_t number) {
    ASSERT_GE(CodeIndex(name), 0) << "no body named " << name;
    Object_GetByIndex(object)->AddEvent(type, number, new CEvent(new CCode(CodeIndex(name), 0), object));
}

// Enters the registered handler of that name into its object's event table (objects in memory,
// after LinkCode).
inline void Attach(const char* name) {
    for (int32_t i = 0; i < tsl::CodeListCount(); ++i) {
        const tsl::CodeListEntry* e = tsl::CodeListAt(i);
        if (std::string(e->name) != name) continue;
        const int32_t object = Object_Find(e->object);
        ASSERT_GE(object, 0) << "no object " << e->object;
        const int32_t number = e->eventType == EVENT_COLLISION ? Object_Find(e->subtype) : std::stoi(e->subtype);
        AttachAt(name, object, e->eventType, number);
        return;
    }
    ADD_FAILURE() << "no handler named " << name;
}

// A game of one room holding one instance (id 100001) of one object, with the program's
// handlers of that object and the room's creation code when the program has one.
inline std::vector<uint8_t> OneInstanceGame(const char* project, const char* object, const char* room) {
    datafile::DataFileWriter w;
    datafile::HeaderDef header;
    header.projectName = project;
    header.roomOrder = {0};
    header.lastInstanceId = 100001;
    datafile::WriteHeader(w, header);
    std::vector<datafile::ObjectDef> objects(1);
    objects[0].name = object;
    std::vector<datafile::CodeEntryDef> code;
    AddCode(code, objects);
    datafile::WriteObjects(w, objects, header.version);
    std::vector<datafile::RoomDef> rooms(1);
    rooms[0].name = room;
    rooms[0].creationCode = CodeIndex(("tsl_Room_" + std::string(room) + "_Create").c_str());
    datafile::RoomInstanceDef placed;
    placed.object = 0;
    placed.id = 100001;
    rooms[0].instances = {placed};
    datafile::WriteRooms(w, rooms, header.version);
    datafile::WriteCode(w, header.version, code);
    return w.Finish();
}

}  // namespace codetest
