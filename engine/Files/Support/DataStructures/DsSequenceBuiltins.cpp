// Stack, queue and priority-queue built-ins, and the stack's and queue's direct entries. Each
// reads its arguments, then finds its structure (a bad index is reported and the result left
// undefined) and runs one operation.
#include "engine/Files/Code/Compiled/BuiltinFamily.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Value/ScriptValue.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Support/DataStructures/DsBuiltinSupport.h"
#include "engine/Files/Support/DataStructures/DsSequence.h"

namespace {

// What the three kinds share, by kind.
template <class T, DsKind K>
struct Seq {
    static T* Find(int32_t index) { return static_cast<T*>(DsBuiltin_Find(K, index)); }

    // A destroyed index is a bad one here.
    static void Destroy(ScriptValue* args) {
        const int32_t index = Arg_GetInt32(args, 0);
        if (Find(index)) DsTable_Destroy(K, index);
    }
    static void Clear(ScriptValue* args) {
        if (T* s = Find(Arg_GetInt32(args, 0))) s->Clear();
    }
    // The source is read and checked only once the destination is known to be good.
    static void Copy(ScriptValue* args) {
        T* destination = Find(Arg_GetInt32(args, 0));
        if (!destination) return;
        if (T* source = Find(Arg_GetInt32(args, 1))) destination->Copy(source);
    }
    static void Size(ScriptValue* result, ScriptValue* args) {
        if (T* s = Find(Arg_GetInt32(args, 0))) DsResult_SetReal(result, s->Size());
    }
    static void Empty(ScriptValue* result, ScriptValue* args) {
        if (T* s = Find(Arg_GetInt32(args, 0))) DsResult_SetReal(result, s->Empty() ? 1.0 : 0.0);
    }
    static void Write(ScriptValue* result, ScriptValue* args) {
        if (T* s = Find(Arg_GetInt32(args, 0))) DsResult_TakeText(result, s->Write());
    }
    // The flag is read as an integer (true above 0), or as a truth value.
    static void Read(int32_t argc, ScriptValue* args, bool truthFlag) {
        const int32_t index = Arg_GetInt32(args, 0);
        const char* text = Arg_GetString(args, 1);
        const bool legacy = truthFlag ? argc == 3 && Arg_GetBool(args, 2) : DsArg_LegacyFlag(argc, args);
        if (T* s = Find(index)) s->Read(text, legacy);
    }
    // An element-returning operation: a copy of the slot it gives, undefined for none.
    template <class Op>
    static void Element(ScriptValue* result, ScriptValue* args, Op op) {
        if (T* s = Find(Arg_GetInt32(args, 0))) DsResult_CopySlot(result, op(s));
    }
};

using Stack = Seq<CDS_Stack, DS_KIND_STACK>;
using Queue = Seq<CDS_Queue, DS_KIND_QUEUE>;
using Priority = Seq<CDS_Priority, DS_KIND_PRIORITY>;

ScriptValue g_Undefined = {{0}, 0, VALUE_UNDEFINED};

}  // namespace

// ---- Stacks ---------------------------------------------------------------------------------
WL_BUILTIN(F_DsStackCreate) { DsResult_SetReal(result, DsStack_Create()); }
WL_BUILTIN(F_DsStackDestroy) { Stack::Destroy(args); }
WL_BUILTIN(F_DsStackClear) { Stack::Clear(args); }
WL_BUILTIN(F_DsStackCopy) { Stack::Copy(args); }
WL_BUILTIN(F_DsStackSize) { Stack::Size(result, args); }
WL_BUILTIN(F_DsStackEmpty) { Stack::Empty(result, args); }

// Fewer than two arguments is reported as a bad index, whatever the index.
WL_BUILTIN(F_DsStackPush) {
    CDS_Stack* s = argc >= 2 ? Stack::Find(Arg_GetInt32(args, 0)) : nullptr;
    if (argc < 2) Error_Report(kDsNoSuchStructure, false);
    for (int32_t i = 1; s && i < argc; ++i) s->Push(&args[i]);
}

WL_BUILTIN(F_DsStackPop) {
    Stack::Element(result, args, [](CDS_Stack* s) { return s->Pop(); });
}
WL_BUILTIN(F_DsStackTop) {
    Stack::Element(result, args, [](CDS_Stack* s) { return s->Top(); });
}
WL_BUILTIN(F_DsStackWrite) { Stack::Write(result, args); }
WL_BUILTIN(F_DsStackRead) { Stack::Read(argc, args, false); }

ScriptValue* F_DsStackPop_Direct(int32_t stack) {
    CDS_Stack* s = Stack::Find(stack);
    if (!s) return nullptr;
    ScriptValue* top = s->Pop();
    return top ? top : &g_Undefined;
}

void F_DsStackPush_Direct(int32_t count, ScriptValue** values) {
    CDS_Stack* s = count >= 2 ? Stack::Find(ScriptValue_AsInt32(values[0])) : nullptr;
    if (count < 2) Error_Report(kDsNoSuchStructure, false);
    for (int32_t i = 1; s && i < count; ++i) s->Push(values[i]);
}

// ---- Queues ---------------------------------------------------------------------------------
WL_BUILTIN(F_DsQueueCreate) { DsResult_SetReal(result, DsQueue_Create()); }
WL_BUILTIN(F_DsQueueDestroy) { Queue::Destroy(args); }
WL_BUILTIN(F_DsQueueClear) { Queue::Clear(args); }
WL_BUILTIN(F_DsQueueCopy) { Queue::Copy(args); }
WL_BUILTIN(F_DsQueueSize) { Queue::Size(result, args); }
WL_BUILTIN(F_DsQueueEmpty) { Queue::Empty(result, args); }

WL_BUILTIN(F_DsQueueEnqueue) {
    if (CDS_Queue* q = Queue::Find(Arg_GetInt32(args, 0))) {
        for (int32_t i = 1; i < argc; ++i) q->Enqueue(&args[i]);
    }
}

WL_BUILTIN(F_DsQueueDequeue) {
    Queue::Element(result, args, [](CDS_Queue* q) { return q->Dequeue(); });
}
WL_BUILTIN(F_DsQueueHead) {
    Queue::Element(result, args, [](CDS_Queue* q) { return q->Head(); });
}
WL_BUILTIN(F_DsQueueTail) {
    Queue::Element(result, args, [](CDS_Queue* q) { return q->Tail(); });
}
WL_BUILTIN(F_DsQueueWrite) { Queue::Write(result, args); }
WL_BUILTIN(F_DsQueueRead) { Queue::Read(argc, args, false); }

void DsQueue_Dequeue(int32_t queue, ScriptValue* result) {
    if (queue < 0) return;
    ScriptValue index;
    ScriptValue_SetReal(&index, queue);
    F_DsQueueDequeue(result, nullptr, nullptr, 1, &index);
}

int32_t DsQueue_Size(int32_t queue) {
    if (queue < 0) return 0;
    ScriptValue index, size;
    ScriptValue_SetReal(&index, queue);
    ScriptValue_SetUndefined(&size);
    F_DsQueueSize(&size, nullptr, nullptr, 1, &index);
    return size.kind == VALUE_REAL ? static_cast<int32_t>(size.real) : 0;
}

// ---- Priority queues ------------------------------------------------------------------------
WL_BUILTIN(F_DsPriorityCreate) { DsResult_SetReal(result, DsPriority_Create()); }
WL_BUILTIN(F_DsPriorityDestroy) { Priority::Destroy(args); }
WL_BUILTIN(F_DsPriorityClear) { Priority::Clear(args); }
WL_BUILTIN(F_DsPriorityCopy) { Priority::Copy(args); }
WL_BUILTIN(F_DsPrioritySize) { Priority::Size(result, args); }
WL_BUILTIN(F_DsPriorityEmpty) { Priority::Empty(result, args); }

WL_BUILTIN(F_DsPriorityAdd) {
    if (CDS_Priority* p = Priority::Find(Arg_GetInt32(args, 0))) p->Add(&args[1], &args[2]);
}
WL_BUILTIN(F_DsPriorityChangePriority) {
    if (CDS_Priority* p = Priority::Find(Arg_GetInt32(args, 0))) p->ChangePriority(&args[1], &args[2]);
}
WL_BUILTIN(F_DsPriorityFindPriority) {
    Priority::Element(result, args, [args](CDS_Priority* p) { return p->FindPriority(&args[1]); });
}
WL_BUILTIN(F_DsPriorityDeleteValue) {
    if (CDS_Priority* p = Priority::Find(Arg_GetInt32(args, 0))) p->DeleteValue(&args[1]);
}
WL_BUILTIN(F_DsPriorityDeleteMin) {
    if (CDS_Priority* p = Priority::Find(Arg_GetInt32(args, 0))) p->DeleteMin(result);
}
WL_BUILTIN(F_DsPriorityFindMin) {
    Priority::Element(result, args, [](CDS_Priority* p) { return p->FindMin(); });
}
WL_BUILTIN(F_DsPriorityDeleteMax) {
    if (CDS_Priority* p = Priority::Find(Arg_GetInt32(args, 0))) p->DeleteMax(result);
}
WL_BUILTIN(F_DsPriorityFindMax) {
    Priority::Element(result, args, [](CDS_Priority* p) { return p->FindMax(); });
}
WL_BUILTIN(F_DsPriorityWrite) { Priority::Write(result, args); }
// The priority queue reads its flag as a truth value.
WL_BUILTIN(F_DsPriorityRead) { Priority::Read(argc, args, true); }
