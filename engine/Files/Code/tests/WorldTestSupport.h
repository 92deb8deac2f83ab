// A small world for the variable-access, with-loop and support-interface tests: a running room
// and three objects (objEnemy, its child objSlime, objRock), instances placed in them, the
// change lists, a global object and the built-in variable table, with Code's hooks into the
// world installed as start-up installs them. Raised errors are recorded instead of ending the
// process.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/Files/Code/Compiled/BuiltinRegistry.h"
#include "engine/Files/Code/Compiled/ScriptTable.h"
#include "engine/Files/Code/Error/CallStack.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"
#include "engine/Files/Code/tests/ValueTestSupport.h"
#include "engine/Files/Object/Object.h"
#include "engine/Files/Room/Room.h"
#include "engine/Files/Run/EngineHooks.h"
#include "engine/Files/Run/State/InstanceChangeLists.h"
#include "engine/Files/Variable/BuiltinVariables.h"

namespace worldtest {

enum : int32_t { OBJ_ENEMY = 0, OBJ_SLIME = 1, OBJ_ROCK = 2, OBJ_UNKNOWN = 77 };

class World : public valuetest::ErrorRecorder {
protected:
    void SetUp() override {
        ErrorRecorder::SetUp();
        Startup_InstallHooks();
        Variable_InitNameTables(8, 8);
        BuiltinVar_Shutdown();
        BuiltinVar_Init();
        Builtin_Shutdown();
        Script_Reset();
        g_InstanceSlotCount = 8;
        GlobalObject_Create(4);
        AddObject(OBJ_ENEMY, "objEnemy", -1);
        AddObject(OBJ_SLIME, "objSlime", OBJ_ENEMY);
        AddObject(OBJ_ROCK, "objRock", -1);
        Object_LinkParents();
        CurrentRoom = &room;
        ArrayBoundsError = ArrayBoundsErrorRecord{};
    }

    void TearDown() override {
        for (CInstance* i : instances) {
            room.UnlinkInstance(i);  // the room would delete what it still holds
            Object_RemoveInstance(Object_GetByIndex(i->object_index), i);
            g_InstanceIdMap.Delete(i->id);
            delete i;
        }
        instances.clear();
        ChangeList_Clear(&AddedInstances);
        ChangeList_Clear(&ObjectChangedInstances);
        ChangeList_Clear(&ActivationChangedInstances);
        CurrentRoom = nullptr;
        Object_FreeAll();
        ZQObjectBase_Free(g_GlobalObject, false);
        ZQObjectBase_FreePool();
        g_GlobalObject = nullptr;
        g_InstanceSlotCount = 0;
        g_CallstackHead = nullptr;
        BuiltinVar_Shutdown();
        Builtin_Shutdown();
        Script_Reset();
        ErrorRecorder::TearDown();
    }

    static void AddObject(int32_t index, const char* name, int32_t parent) {
        auto* object = new CObjectResource(index);
        object->SetName(name);
        object->parentIndex = parent;
        Object_Insert(object);
    }

    enum Where { IN_ROOM, ADDED, OBJECT_CHANGED, ACTIVATION_CHANGED, DEACTIVATED };

    // An instance of the object with that id, in the id map and either in the room (ordered
    // by depth) and its object's lists, only in a change list, or only in the room's
    // deactivated list.
    CInstance* Spawn(int32_t object, int32_t id, float depth = 0, uint32_t flags = 0, Where where = IN_ROOM) {
        auto* i = new CInstance(0, 0, id, object, false);
        i->depth = depth;
        i->instanceFlags = flags;
        instances.push_back(i);
        g_InstanceIdMap.Insert(id, i);
        switch (where) {
            case IN_ROOM:
                InstanceList_InsertByDepth(&room.active, i);
                Object_AddInstance(Object_GetByIndex(object), i);
                break;
            case ADDED: ChangeList_Add(&AddedInstances, i); break;
            case OBJECT_CHANGED: ChangeList_Add(&ObjectChangedInstances, i); break;
            case ACTIVATION_CHANGED: ChangeList_Add(&ActivationChangedInstances, i); break;
            case DEACTIVATED: InstanceList_Append(&room.deactivated, i); break;
        }
        return i;
    }

    // Game variable slot 0 of an instance, as a short text ("x" when unset).
    static std::string Slot(CInstance* i, int32_t n = 0) {
        ScriptValue* cell = i->slots && static_cast<uint32_t>(n) < i->slotCapacity ? &i->slots[n] : i->FindSlotCell(n);
        return cell ? valuetest::Show(cell) : "x";
    }

    CRoom room;
    std::vector<CInstance*> instances;
};

constexpr int32_t kSlot0 = VARIABLE_SLOT_BASE;

}  // namespace worldtest
