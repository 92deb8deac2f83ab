// Base of every script object (structs, instances, method references, the globals object).
// The value layer needs only the object's kind; slots, the table and collection come with
// the script-object runtime.
#pragma once

#include <cstdint>

enum ObjectKind : int32_t {
    OBJECT_KIND_PLAIN = 0,     // struct, locals, the global object
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_METHOD = 3,    // method or function reference
};

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

class ZQObjectBase : public CInstanceBase {
public:
    int32_t objectKind = OBJECT_KIND_PLAIN;
    int32_t generation = 0;
};
