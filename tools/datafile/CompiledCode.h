// The compiled game's code as a data file holds it: a code entry per body, bound to the body by
// name, and each event handler entered into its object's event table. mkdata derives these
// from the code list the code-listing tool prints; tests from the handlers they register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datafile/CodeWriter.h"
#include "tools/datafile/ObjectsWriter.h"

namespace datafile {

// One compiled body.
struct CompiledCode {
    std::string name;
    std::string object;    // an event handler's object; empty for other code
    int32_t eventType = -1;
    std::string subtype;   // the event number in decimal, or a collision's other object
};

// Handlers of objects the file lacks: an error for a game's data file; skipped by a test
// program, whose files each hold only some of its objects.
enum class UnknownObjects { Fail, Skip };

// Appends a code entry for every body that entries lacks (in name order, so the file does not
// depend on the order the program registered them) and enters each handler into its object's
// event table (a collision's number is the other object's index). Returns false with a message
// that names the key (key "code[3].object": no object named "objFoo") when a handler's object or
// event number is unknown or an object gets two handlers for one event.
bool AddCompiledCode(const std::vector<CompiledCode>& code, std::vector<CodeEntryDef>& entries,
                     std::vector<ObjectDef>& objects, UnknownObjects unknown, std::string& error);

}  // namespace datafile
