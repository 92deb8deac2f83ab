// Object-runtime queries the core value layer relies on.
#pragma once

class ZQObjectBase;

// True when the object is a function object (method or function reference).
bool JS_Object_IsFunction(const ZQObjectBase* object);
