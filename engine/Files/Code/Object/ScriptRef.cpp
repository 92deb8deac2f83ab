#include "engine/Files/Code/Object/ScriptRef.h"

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ObjectTable.h"

CScriptRef::CScriptRef(uint32_t count, uint32_t kind) : ZQObjectBase(count, kind) {
    objectKind = OBJECT_KIND_METHOD;
    ScriptValue_InitUnset(&boundSelf);
    ScriptValue_InitUnset(&boundThis);
    tableIndex = ObjectTable_Add(this);
    Collector_NoteRegistered(this);
}

CScriptRef::~CScriptRef() {
    ScriptValue_Free(&boundSelf);
    ScriptValue_Free(&boundThis);
}
