// ds_list built-ins. A bad list index is reported and leaves the result as it was, unless the
// built-in presets it; elements handed back drop their nested-structure marks.
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Console.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"
#include "engine/Files/Support/DataStructures/DsList.h"

namespace {

CDS_List* FindList(int32_t index) { return static_cast<CDS_List*>(DsBuiltin_Find(DS_KIND_LIST, index)); }
CDS_List* ListArg(ScriptValue* args) { return FindList(Arg_GetInt32(args, 0)); }

// ds_list_mark_as_list / _map: -1 unless the position holds an element, which takes the mark.
void Mark(ScriptValue* result, ScriptValue* args, uint32_t mark) {
    DsResult_SetReal(result, -1);
    CDS_List* list = ListArg(args);
    if (!list) return;
    if (ScriptValue* item = list->GetItem(Arg_GetInt32(args, 1))) {
        item->kind |= mark;
        DsValue_CopyOut(result, item);
    }
}

}  // namespace

void DsList_FindValueChecked(ScriptValue* result, int32_t list, int32_t position) {
    CDS_List* l = FindList(list);
    if (!l) return;
    if (const ScriptValue* item = l->GetItem(position)) {
        DsValue_CopyOut(result, item);
    } else {
        DsResult_SetUndefined(result);
    }
}

void DsList_SetChecked(int32_t list, int32_t position, const ScriptValue* value) {
    CDS_List* l = FindList(list);
    if (!l) return;
    if (position < 0) {
        g_DebugConsole->Output("LIST %d index is negative (%d)\n", list, position);
        return;
    }
    l->Set(position, value);
}

WL_BUILTIN(F_DsListCreate) { DsResult_SetReal(result, DsList_Create()); }

// A destroyed index below the count is ignored; one outside the table is reported.
WL_BUILTIN(F_DsListDestroy) {
    if (!DsTable_Destroy(DS_KIND_LIST, Arg_GetInt32(args, 0))) Error_Report(kDsNoSuchStructure, false);
}

WL_BUILTIN(F_DsListClear) {
    if (CDS_List* list = ListArg(args)) list->Clear();
}

WL_BUILTIN(F_DsListCopy) {
    CDS_List* destination = ListArg(args);
    if (!destination) return;
    if (CDS_List* source = FindList(Arg_GetInt32(args, 1))) destination->Copy(source);
}

WL_BUILTIN(F_DsListSize) {
    CDS_List* list = ListArg(args);
    DsResult_SetReal(result, list ? list->Size() : 0);
}

WL_BUILTIN(F_DsListEmpty) {
    if (CDS_List* list = ListArg(args)) DsResult_SetReal(result, list->Empty() ? 1.0 : 0.0);
}

// Fewer than two arguments is reported as a bad index, whatever the index.
WL_BUILTIN(F_DsListAdd) {
    CDS_List* list = argc >= 2 ? ListArg(args) : nullptr;
    if (argc < 2) Error_Report(kDsNoSuchStructure, false);
    for (int32_t i = 1; list && i < argc; ++i) list->Add(&args[i]);
}

WL_BUILTIN(F_DsListInsert) {
    if (CDS_List* list = ListArg(args)) list->Insert(Arg_GetInt32(args, 1), &args[2]);
}

WL_BUILTIN(F_DsListReplace) {
    if (CDS_List* list = ListArg(args)) list->Replace(Arg_GetInt32(args, 1), &args[2]);
}

WL_BUILTIN(F_DsListDelete) {
    if (CDS_List* list = ListArg(args)) list->Delete(Arg_GetInt32(args, 1));
}

WL_BUILTIN(F_DsListFindIndex) {
    if (CDS_List* list = ListArg(args)) DsResult_SetReal(result, list->FindIndex(&args[1]));
}

WL_BUILTIN(F_DsListFindValue) { DsList_FindValueChecked(result, Arg_GetInt32(args, 0), Arg_GetInt32(args, 1)); }

WL_BUILTIN(F_DsListMarkAsList) { Mark(result, args, DS_MARK_LIST); }
WL_BUILTIN(F_DsListMarkAsMap) { Mark(result, args, DS_MARK_MAP); }

WL_BUILTIN(F_DsListSort) {
    if (CDS_List* list = ListArg(args)) list->Sort(Arg_GetBool(args, 1));
}

WL_BUILTIN(F_DsListShuffle) {
    CDS_List* list = ListArg(args);
    if (list && g_DsHooks.randomBelow) list->Shuffle(g_DsHooks.randomBelow);
}

WL_BUILTIN(F_DsListWrite) {
    if (CDS_List* list = ListArg(args)) DsResult_TakeText(result, list->Write());
}

WL_BUILTIN(F_DsListRead) {
    CDS_List* list = ListArg(args);
    if (!list) return;
    const char* text = Arg_GetString(args, 1);
    list->Read(text, DsArg_LegacyFlag(argc, args));
}

// A negative position is a console line here; the _pre and _post forms pass it on to the
// list, whose Set raises the fatal error.
WL_BUILTIN(F_DsListSet) { DsList_SetChecked(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), &args[2]); }

WL_BUILTIN(F_DsListSetPost) {
    if (CDS_List* list = ListArg(args)) {
        list->Set(Arg_GetInt32(args, 1), &args[2], result);
        result->kind &= ~DS_MARK_BITS;
    }
}

WL_BUILTIN(F_DsListSetPre) {
    if (CDS_List* list = ListArg(args)) {
        list->Set(Arg_GetInt32(args, 1), &args[2]);
        DsValue_CopyOut(result, &args[2]);
    }
}
