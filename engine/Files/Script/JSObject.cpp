#include "engine/Files/Script/JSObject.h"

#include "engine/Files/Code/ZQObjectBase.h"

bool JS_Object_IsFunction(const ZQObjectBase* object) {
    return object != nullptr && object->objectKind == OBJECT_KIND_METHOD;
}
