#include "engine/Files/Code/Object/ZQObjectBase.h"

#include <algorithm>

#include "engine/Files/Code/Object/Collector.h"
#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Object/HashMap.h"
#include "engine/Files/Code/Object/ObjectTable.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Object/ValueCellPool.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Platform/MemoryManager.h"

int32_t g_InstanceSlotCount = 0;
ZQObjectBase* g_GlobalObject = nullptr;

namespace {

void SetFresh(ScriptValue* cell, uint32_t kind) {
    cell->i64 = 0;
    cell->flags = 0;
    cell->kind = kind;
}

ScriptValue* AllocSlots(uint32_t count) {
    const size_t bytes = sizeof(ScriptValue) * count;
    if (bytes == 0) return nullptr;
    void* p = MemoryManager_Alloc(bytes, __FILE__, __LINE__, true);
    if (!p) Engine_OutOfMemoryHandler(bytes);
    return static_cast<ScriptValue*>(p);
}

// Releases a slot-map member and hands its cell on.
void ReleaseCell(ScriptValue* cell, ValueCellChain* chain) {
    ScriptValue_FreeAndReset(cell);
    if (chain) {
        ValueCellChain_Append(chain, cell);
    } else {
        ValueCellPool_Release(cell);
    }
}

void ReleaseMap(HashMap* map) {
    HashMapIterator it{0, 0};
    while (HashMapEntry* e = HashMap_Next(map, &it)) ReleaseCell(e->value, nullptr);
    HashMap_Destroy(map);
}

}  // namespace

void* ZQObjectBase::operator new(std::size_t size) {
    void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
    if (!p) Engine_OutOfMemoryHandler(size);
    return p;
}

void ZQObjectBase::operator delete(void* p) { MemoryManager_Free(p); }

ZQObjectBase::ZQObjectBase(uint32_t count, uint32_t kind)
    : slotCount(count), slotCapacity(count), markStamp(gcCounter), createStamp(gcCounter), defaultKind(kind) {}

ZQObjectBase::~ZQObjectBase() {
    // A registered object must not stay behind in the table as a dangling entry.
    if (tableIndex != -1) ObjectTable_RemoveObject(this);
    if (slotMap) {
        ReleaseMap(slotMap);
        slotMap = nullptr;
    }
    ReleaseSlots();
    MemoryManager_Free(ownedBlockA);
    MemoryManager_Free(ownedBlockB);
    ownedBlockA = ownedBlockB = nullptr;
    slotCount = 0;
}

void ZQObjectBase::ReleaseSlots() {
    if (slots) {
        for (uint32_t i = 0; i < slotCapacity; ++i) ScriptValue_FreeAndReset(&slots[i]);
        MemoryManager_Free(slots);
        slots = nullptr;
    }
    slotCapacity = 0;
    slotCount = 0;
}

// ---- Slots ----------------------------------------------------------------------------------

ScriptValue* ZQObjectBase::GetSlot(int32_t id) { return GetOrCreateSlot(id); }

ScriptValue* ZQObjectBase::GetOrCreateSlot(int32_t id) {
    if (!slotMap) slotMap = HashMap_Create(SLOT_MAP_INITIAL_CAPACITY);
    if (HashMapEntry* e = HashMap_Find(slotMap, id)) return e->value;
    ScriptValue* cell = ValueCellPool_Take(defaultKind);
    HashMap_Insert(slotMap, id, cell);
    return cell;
}

ScriptValue* ZQObjectBase::SlotAt(int32_t id) {
    // Ids past the dense array (a member name's shared slot number can be) live in the map.
    if (slots && id >= 0 && static_cast<uint32_t>(id) < slotCapacity) return &slots[id];
    return GetOrCreateSlot(id);
}

ScriptValue* ZQObjectBase::FindSlotCell(int32_t id) {
    if (!slotMap) slotMap = HashMap_Create(SLOT_MAP_INITIAL_CAPACITY);
    HashMapEntry* e = HashMap_Find(slotMap, id);
    return e ? e->value : nullptr;
}

ScriptValue* ZQObjectBase::FindValue(const char* name) {
    const int32_t slot = Variable_FindSlot(this, name);
    return slot < 0 ? nullptr : SlotAt(slot);
}

ScriptValue* ZQObjectBase::FindOrAddValue(const char* name) { return SlotAt(Variable_SlotForName(this, name)); }

bool ZQObjectBase::HasValue(const char* name) {
    const int32_t slot = Variable_FindSlot(this, name);
    if (slot < 0) return false;
    if (slots && static_cast<uint32_t>(slot) < slotCapacity) return slots[slot].Kind() != VALUE_UNSET;
    if (!slotMap) return false;
    const HashMapEntry* e = HashMap_Find(slotMap, slot);
    return e && e->value->Kind() != VALUE_UNSET;
}

// ---- Member definition ----------------------------------------------------------------------

ScriptValue* ZQObjectBase::DefineCell(const char* name) {
    if (!IsExtensible()) return nullptr;
    return SlotAt(Variable_SlotForName(this, name));
}

void ZQObjectBase::DefineString(const char* name, const char* text, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return;
    ScriptValue_SetString(cell, text);  // copies the text before the old content goes
    cell->flags = propertyFlags;
}

uint32_t ZQObjectBase::DefineValue(const char* name, const ScriptValue* value, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return propertyFlags;
    // The copy is taken before the old content is released: the value may live inside it.
    ScriptValue copy;
    ContextStack_Push(this);
    ScriptValue_Copy(&copy, value);
    ContextStack_Pop();
    ScriptValue_Free(cell);
    *cell = copy;
    cell->flags = propertyFlags;
    return propertyFlags;
}

void ZQObjectBase::DefineInt(const char* name, int32_t value, uint32_t propertyFlags) {
    DefineReal(name, static_cast<double>(value), propertyFlags);
}

void ZQObjectBase::DefineReal(const char* name, double value, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return;
    ScriptValue_Free(cell);
    ScriptValue_SetReal(cell, value);
    cell->flags = propertyFlags;
}

void ZQObjectBase::DefineObject(const char* name, ZQObjectBase* object, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return;
    ScriptValue_FreeAndReset(cell);
    cell->obj = object;
    cell->kind = VALUE_OBJECT;
    cell->flags = propertyFlags;
    GC_WriteBarrier(this, object);
}

void ZQObjectBase::DefinePtr(const char* name, void* pointer, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return;
    ScriptValue_FreeAndReset(cell);
    cell->ptr = pointer;
    cell->kind = VALUE_PTR;
    cell->flags = propertyFlags;
}

void ZQObjectBase::DefineBool(const char* name, bool value, uint32_t propertyFlags) {
    ScriptValue* cell = DefineCell(name);
    if (!cell) return;
    ScriptValue_Free(cell);
    ScriptValue_SetBool(cell, value);
    cell->flags = propertyFlags;
}

// ---- Copying and clearing -------------------------------------------------------------------

void ZQObjectBase::CopyMembersFrom(ZQObjectBase* source) {
    if (!source || source == this || !source->slotMap) return;
    // The members being replaced are released, not dropped.
    if (slotMap) ReleaseMap(slotMap);
    slotMap = HashMap_Create(SLOT_MAP_INITIAL_CAPACITY);
    HashMapIterator it{0, 0};
    while (HashMapEntry* e = HashMap_Next(source->slotMap, &it)) {
        ScriptValue* cell = ValueCellPool_Take(defaultKind);
        ScriptValue_Copy(cell, e->value);
        HashMap_Insert(slotMap, e->key, cell);
    }
}

void ZQObjectBase::ClearMembers(bool keepSmallMap, ValueCellChain* chain) {
    ReleaseSlots();
    if (slotMap) {
        if (keepSmallMap) {
            HashMapIterator it{0, 0};
            HashMapEntry taken;
            while (HashMap_TakeNext(slotMap, &it, &taken)) ReleaseCell(taken.value, chain);
        } else {
            HashMapIterator it{0, 0};
            while (HashMapEntry* e = HashMap_Next(slotMap, &it)) ReleaseCell(e->value, chain);
        }
        if (!keepSmallMap || slotMap->capacity >= 9) {
            HashMap_Destroy(slotMap);
            slotMap = nullptr;
        }
    }
    MemoryManager_Free(ownedBlockA);
    MemoryManager_Free(ownedBlockB);
    ownedBlockA = ownedBlockB = nullptr;
    prototype = nullptr;
}

ScriptValue ZQObjectBase::GetDisposeMethod() {
    ScriptValue method;
    ScriptValue_InitUnset(&method);
    if (objectKind != OBJECT_KIND_PLAIN || slots || (flags & OBJECT_FLAG_DISPOSE_CALLED)) return method;
    // Own members first, then along the prototype chain, as member reads go.
    for (ZQObjectBase* o = this; o; o = o->prototype) {
        if (!o->slotMap) continue;
        const int32_t slot = Variable_FindSlot(o, "dispose");
        if (slot < 0) continue;
        const HashMapEntry* e = HashMap_Find(o->slotMap, slot);
        if (e && e->value->Kind() != VALUE_UNSET) {
            method = *e->value;
            break;
        }
    }
    if (method.Kind() != VALUE_OBJECT || !JS_Object_IsFunction(method.obj)) ScriptValue_InitUnset(&method);
    return method;
}

// ---- Creation and freeing -------------------------------------------------------------------

ZQObjectBase* ZQObjectBase_Create(uint32_t count, uint32_t kind, bool dense) {
    ZQObjectBase* object = ObjectFreePool_Pop();
    if (object) {
        // Nothing of the object's former life carries over: hooks and a cleared extensible
        // bit would change how the new object behaves.
        object->flags = OBJECT_FLAG_EXTENSIBLE;
        object->getOwnProperty = nullptr;
        object->deleteProperty = nullptr;
        object->defineOwnProperty = nullptr;
        object->className = nullptr;
        object->owner = nullptr;
        object->visitStamp = 0;
        object->markStamp = gcCounter;
        if (count > object->slotCapacity) {
            object->slotCapacity = count;
            if (dense) {
                MemoryManager_Free(object->slots);
                object->slots = AllocSlots(count);
            }
        }
        object->slotCount = count;
        object->defaultKind = kind;
        object->objectKind = OBJECT_KIND_PLAIN;
        if (dense && object->slots) {
            for (uint32_t i = 0; i < object->slotCapacity; ++i) SetFresh(&object->slots[i], kind);
        }
    } else {
        object = new ZQObjectBase(count, kind);
    }
    if (dense && !object->slots) {
        object->slots = AllocSlots(count);
        object->slotCapacity = object->slots ? count : 0;
        for (uint32_t i = 0; i < object->slotCapacity; ++i) SetFresh(&object->slots[i], kind);
    }
    object->tableIndex = ObjectTable_Add(object);
    object->generation = 0;
    object->createStamp = gcCounter;
    Collector_NoteRegistered(object);
    return object;
}

ZQObjectBase* Locals_Create(uint32_t count) {
    ZQObjectBase* locals = ZQObjectBase_Create(count, OBJECT_DEFAULT_KIND_UNSET, false);
    locals->className = "Locals";
    locals->owner = nullptr;
    return locals;
}

void ZQObjectBase_Free(ZQObjectBase* object, bool keepSmallMap) {
    if (!object) return;
    if (object->objectKind == OBJECT_KIND_METHOD) {
        ObjectTable_RemoveObject(object);
        delete object;
        return;
    }
    if (object->tableIndex != -1) {
        ObjectTable_RemoveObject(object);
        object->generation = 0;
    }
    if (disposeAllowed) {
        // GetDisposeMethod answers only for plain objects without dense slots whose dispose
        // has not run yet, so a dispose runs once per loss of the object.
        ScriptValue method = object->GetDisposeMethod();
        if (method.Kind() == VALUE_OBJECT) {
            ScriptValue result;
            ScriptValue_InitUnset(&result);
            JS_CallIfFunction(object, &result, &method, 0, nullptr);
            ScriptValue_Free(&result);
        }
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->ClearMembers(keepSmallMap, nullptr);
    object->owner = nullptr;
    ObjectFreePool_Push(object);
}

void ZQObjectBase_FreePool() {
    while (ZQObjectBase* object = ObjectFreePool_Pop()) delete object;
}

ZQObjectBase* GlobalObject_Create(int32_t globalVariableCount) {
    const int32_t count = std::max({globalVariableCount, g_InstanceSlotCount, 0});
    ZQObjectBase* global = ZQObjectBase_Create(static_cast<uint32_t>(count), OBJECT_DEFAULT_KIND_UNSET, false);
    global->generation = 3;
    global->owner = nullptr;
    Collector_NoteRegistered(global);
    if (gcEnabled && g_CollectorHooks.addPermanentRoot) g_CollectorHooks.addPermanentRoot(global);
    g_GlobalObject = global;
    return global;
}
