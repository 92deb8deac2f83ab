// Structs with native valueOf and toString methods for the conversion and comparison tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ScriptRef.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/Value/ScriptValue.h"

namespace scripttest {

inline void SetObject(ScriptValue* v, ZQObjectBase* object) {
    ScriptValue_Free(v);
    v->obj = object;
    v->flags = 0;
    v->kind = VALUE_OBJECT;
}

// Native bodies; each call is counted.
inline int& Calls() {
    static int calls = 0;
    return calls;
}
inline void ReturnsStruct(ScriptValue* result, CInstance* self, CInstance*, int32_t, ScriptValue*) {
    ++Calls();
    SetObject(result, reinterpret_cast<ZQObjectBase*>(self));
}
inline void ReturnsSeven(ScriptValue* result, CInstance*, CInstance*, int32_t, ScriptValue*) {
    ++Calls();
    ScriptValue_Free(result);
    ScriptValue_SetReal(result, 7);
}

// Owns the structs and methods a test makes.
class Structs {
public:
    Structs() = default;
    Structs(const Structs&) = delete;
    Structs& operator=(const Structs&) = delete;
    ~Structs() {
        for (ZQObjectBase* o : made_) ZQObjectBase_Free(o, false);
    }

    ZQObjectBase* Plain() {
        made_.push_back(ZQObjectBase_Create(0, VALUE_UNSET, false));
        return made_.back();
    }
    ZQObjectBase* WithMethods(BuiltinFunction valueOf, BuiltinFunction toString) {
        ZQObjectBase* o = Plain();
        if (valueOf) o->DefineObject("valueOf", Method(valueOf), 6);
        if (toString) o->DefineObject("toString", Method(toString), 6);
        return o;
    }

private:
    ZQObjectBase* Method(BuiltinFunction body) {
        auto* m = new CScriptRef(0, OBJECT_DEFAULT_KIND_UNSET);
        m->nativeFunction = body;
        made_.push_back(m);
        return m;
    }
    std::vector<ZQObjectBase*> made_;
};

}  // namespace scripttest
