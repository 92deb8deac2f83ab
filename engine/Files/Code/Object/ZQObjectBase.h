// Base of every script object: the global object, structs, locals, accessor pairs, method
// references (CScriptRef) and instances (CInstance). Variables live by slot id in a dense
// slot array or, without one, in a slot map of pooled value cells.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScriptValue;
struct HashMap;
struct ValueCellChain;

enum ObjectKind : int32_t {
    OBJECT_KIND_PLAIN = 0,     // struct, locals, the global object
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,  // two slots: getter, setter
    OBJECT_KIND_METHOD = 3,    // method or function reference
};

enum ObjectFlags : uint32_t {
    OBJECT_FLAG_EXTENSIBLE = 1,
    OBJECT_FLAG_DISPOSE_CALLED = 2,  // set by the collector, cleared by marking
};

constexpr uint32_t OBJECT_DEFAULT_KIND_UNSET = 0xFFFFFF;
constexpr int32_t SLOT_MAP_INITIAL_CAPACITY = 8;

class ZQObjectBase;

// Hooks of the object runtime (engine/Files/Script), which installs and calls them. A define
// answers 1 done, 0 rejected, 2 rejected with an exception thrown.
using GetOwnPropertyHook = void (*)(ZQObjectBase* object, ScriptValue* out, const char* name);
using DeletePropertyHook = void (*)(ZQObjectBase* object, bool* out, const char* name, bool strict);
using DefineOwnPropertyHook = int32_t (*)(ZQObjectBase* object, const char* name, ScriptValue* descriptor,
                                          bool throwOnFail);

class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual ScriptValue* GetSlot(int32_t id) = 0;
};

class ZQObjectBase : public CInstanceBase {
public:
    ZQObjectBase() : ZQObjectBase(0, OBJECT_DEFAULT_KIND_UNSET) {}
    ZQObjectBase(uint32_t slotCount, uint32_t defaultKind);
    ~ZQObjectBase() override;
    ZQObjectBase(const ZQObjectBase&) = delete;
    ZQObjectBase& operator=(const ZQObjectBase&) = delete;

    // Objects live in the memory manager like every other engine allocation.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

    ScriptValue* GetSlot(int32_t id) override;
    ScriptValue* GetOrCreateSlot(int32_t id);
    ScriptValue* SlotAt(int32_t id);
    ScriptValue* FindSlotCell(int32_t id);  // no cell is created

    ScriptValue* FindValue(const char* name);
    ScriptValue* FindOrAddValue(const char* name);
    bool HasValue(const char* name);
    bool IsExtensible() const { return (flags & OBJECT_FLAG_EXTENSIBLE) != 0; }

    // Member definition: nothing happens on an object that is not extensible. The cell's
    // flags word becomes the given property flags.
    void DefineString(const char* name, const char* text, uint32_t propertyFlags);
    uint32_t DefineValue(const char* name, const ScriptValue* value, uint32_t propertyFlags);
    void DefineInt(const char* name, int32_t value, uint32_t propertyFlags);
    void DefineReal(const char* name, double value, uint32_t propertyFlags);
    void DefineObject(const char* name, ZQObjectBase* object, uint32_t propertyFlags);
    void DefinePtr(const char* name, void* pointer, uint32_t propertyFlags);
    void DefineBool(const char* name, bool value, uint32_t propertyFlags);

    void CopyMembersFrom(ZQObjectBase* source);
    // Releases every member. The slot-map cells go to chain when given, else to freedCells.
    // With keepSmallMap a map of capacity 8 stays attached, emptied.
    void ClearMembers(bool keepSmallMap, ValueCellChain* chain);
    // The callable "dispose" member, else unset.
    ScriptValue GetDisposeMethod();

    ScriptValue* slots = nullptr;     // dense slot array of slotCapacity values, or null
    ZQObjectBase* nextFree = nullptr; // free pool and the collector's chain of freed objects
    ZQObjectBase* owner = nullptr;    // not owned, not traced
    ZQObjectBase* prototype = nullptr;
    void* ownedBlockA = nullptr;      // raw blocks of the struct runtime, freed with the object
    void* ownedBlockB = nullptr;
    const char* className = nullptr;  // not owned
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    HashMap* slotMap = nullptr;
    uint32_t slotCount = 0;
    uint32_t flags = OBJECT_FLAG_EXTENSIBLE;
    uint32_t slotCapacity = 0;
    int32_t visitStamp = 0;  // print stamp: keeps one printout from visiting the object twice
    uint32_t markStamp = 0;
    int32_t generation = 0;
    uint32_t createStamp = 0;
    int32_t tableIndex = -1;
    int32_t objectKind = OBJECT_KIND_PLAIN;
    uint32_t defaultKind = OBJECT_DEFAULT_KIND_UNSET;

private:
    void ReleaseSlots();
    ScriptValue* DefineCell(const char* name);
};

// Takes an object from the free pool (or makes one) and registers it in the object table.
ZQObjectBase* ZQObjectBase_Create(uint32_t slotCount, uint32_t defaultKind, bool dense);
ZQObjectBase* Locals_Create(uint32_t slotCount);
// A method reference is deleted; any other object leaves the table, is cleared and pooled.
void ZQObjectBase_Free(ZQObjectBase* object, bool keepSmallMap);
void ZQObjectBase_FreePool();

// Instance slot count of the loaded game: the size of instances, method references and (at
// least) the global object.
extern int32_t g_InstanceSlotCount;

extern ZQObjectBase* g_GlobalObject;
// Creates the global object (generation 3, slots for max(global count, instance slot count)).
ZQObjectBase* GlobalObject_Create(int32_t globalVariableCount);
