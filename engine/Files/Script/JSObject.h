// The object model of structs, methods and the standard objects: prototypes, classes,
// property flags, accessors, descriptors, the property internal methods with their Array and
// Arguments variants, and the own-property walk behind for-in.
//
// A member is a value cell whose flags word carries the property attributes (1 enumerable,
// 2 configurable, 4 writable). A member holding an object of kind 2 (slot 0 getter, slot 1
// setter) is an accessor property. Operations that may run script code or throw answer a
// status: 1 done, 0 rejected, 2 rejected with an exception pending.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Object/ObjectRuntime.h"

class ZQObjectBase;
struct ScriptValue;

enum JSStatus : int32_t { JS_REJECTED = 0, JS_DONE = 1, JS_THROWN = 2 };

enum : uint32_t {
    JS_PROP_ENUMERABLE = 1,
    JS_PROP_CONFIGURABLE = 2,
    JS_PROP_WRITABLE = 4,
    JS_PROP_ALL = 7,
    JS_PROP_HIDDEN = 6,  // built-in methods: not enumerable
};

// The two internal slots live in the slot map under ids no member name can have, so they
// never meet named members: a constructor's prototype object (or the holder objects of
// Boolean, Error and Array objects), and the element store of Array and Arguments objects.
constexpr int32_t JS_SLOT_HOLDER = -2;
constexpr int32_t JS_SLOT_ELEMENTS = -3;

// The prototypes every new object of a kind starts from; null while the runtime is off.
extern ZQObjectBase* g_JSObjectPrototype;
extern ZQObjectBase* g_JSFunctionPrototype;
extern ZQObjectBase* g_JSArrayPrototype;

// The runtime exists only when the data file's header switches it on. Start makes the bare
// prototypes that the standard objects fill, and keeps them and the runtime's own values
// (pending exception, open for-in walks) reachable for the collector. Stop forgets them.
void JS_Runtime_Start();
void JS_Runtime_Stop();
bool JS_Runtime_IsOn();

// ---- Objects --------------------------------------------------------------------------------
// The slot count objects of the runtime are made with: the instance slot count (at least 1), so
// compiled code reaches their members by slot as it reaches an instance's.
uint32_t JS_ObjectSlotCount();
// A plain object: prototype Object.prototype, extensible, class "Object", the ordinary hooks.
ZQObjectBase* JS_NewPlainObject();
// Writes an object value into a result that holds nothing to release.
void JS_SetObject(ScriptValue* result, ZQObjectBase* object);
// The object of an object value, else null.
ZQObjectBase* JS_ObjectOf(const ScriptValue* value);

// An internal slot's cell, null when it was never set.
ScriptValue* JS_InternalSlot(ZQObjectBase* object, int32_t id);
// Stores a copy of the value (references added, the write barrier run) with the flags.
void JS_SetInternalSlot(ZQObjectBase* object, int32_t id, const ScriptValue* value, uint32_t flags);
// The object an internal slot holds, else null.
ZQObjectBase* JS_InternalObject(ZQObjectBase* object, int32_t id);

// A member's cell found without entering the name in the name table; null when absent.
ScriptValue* JS_FindMember(ZQObjectBase* object, const char* name);

// ---- Property internal methods --------------------------------------------------------------
// The own member (a view of its cell: value and flags, no reference added) through the first
// get-own-property hook along the prototype chain; unset when absent.
void JS_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name);
void JS_Object_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name);
// JS_Object_GetProperty (the look-up along the chain) is declared in ObjectRuntime.h.
bool JS_Object_CanPut(ZQObjectBase* object, const char* name);
// The descriptor is a member value with its attribute bits in the flags word.
int32_t JS_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor, bool throwOnFail);
// The same with the name given as a string value (Object.defineProperty).
int32_t JS_DefineOwnPropertyByValue(ZQObjectBase* object, const ScriptValue* name, ScriptValue* descriptor,
                                    bool throwOnFail);
int32_t JS_Object_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor,
                                    bool throwOnFail);
// JS_Object_Put is declared in ObjectRuntime.h.
// [[Delete]] through the first delete hook along the chain.
void JS_Delete(ZQObjectBase* object, bool* result, const char* name, bool strict);
void JS_Object_Delete(ZQObjectBase* object, bool* result, const char* name, bool strict);

void JS_Array_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name);
int32_t JS_Array_DefineOwnProperty(ZQObjectBase* object, const char* name, ScriptValue* descriptor,
                                   bool throwOnFail);
int32_t JS_Array_PutByName(ZQObjectBase* object, ScriptValue* descriptor, const char* name);
void JS_Arguments_GetOwnProperty(ZQObjectBase* object, ScriptValue* result, const char* name);
int32_t JS_Arguments_PutByName(ZQObjectBase* object, ScriptValue* descriptor, const char* name);

// An index name: not empty, decimal digits only; its value saturates at 2147483647. -1 else.
int32_t JS_IndexName(const char* name);

// ---- Predicates -----------------------------------------------------------------------------
// JS_IsCallable and JS_Object_IsFunction are declared in ObjectRuntime.h.
bool JS_IsAccessor(const ScriptValue* value);  // an object of kind 2
bool JS_IsDataValue(const ScriptValue* value);
bool JS_IsUnset(const ScriptValue* value);
bool JS_SameValue(const ScriptValue* a, const ScriptValue* b);

// ---- Accessors and descriptors --------------------------------------------------------------
// JS_GetWithAccessor is declared in ObjectRuntime.h.
// A descriptor object of a member value, or undefined for an absent one.
void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* member);
// 0 done (result: a member value carrying the flags, owned by the caller), 1 invalid.
int32_t JS_ToPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor);

// ---- Keyed access of the standard objects ----------------------------------------------------
bool JS_GetByKey(const ScriptValue* object, const ScriptValue* key, ScriptValue* result);
bool JS_PutByKey(const ScriptValue* object, const ScriptValue* key, const ScriptValue* value);

// ---- Own-property walk ----------------------------------------------------------------------
struct PropertyIterator {
    ZQObjectBase* object;
    int32_t phase;      // 0 named members, 1 elements, 2 done
    int32_t position;   // entry index of the slot map, or element index
    uint32_t requiredFlags;  // 0: every member
    bool walkPrototypes;
    bool includeInternal;    // names beginning "[["
    ZQObjectBase* origin;    // where a prototype's walk started
    PropertyIterator* child; // the prototype's walk, made when needed
};

void PropertyIterator_InitEnumerable(PropertyIterator* it, ZQObjectBase* object);
void PropertyIterator_Init(PropertyIterator* it, ZQObjectBase* object, uint32_t requiredFlags);
// The next name as a new string value in name (released first); false when done.
bool PropertyIterator_Next(PropertyIterator* it, ScriptValue* name);
// Frees the prototype walks; the record itself is the caller's.
void PropertyIterator_Release(PropertyIterator* it);
// Appends the objects an open walk holds, for the collector.
struct GCRootList;
void PropertyIterator_CollectRoots(const PropertyIterator* it, GCRootList* roots);
