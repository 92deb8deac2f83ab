#include "engine/Files/Code/Facade/GameScript.h"

#include <exception>
#include <vector>

#include "engine/Files/Code/Facade/GameCodeList.h"

#include "engine/Files/Code/Object/ContextStack.h"
#include "engine/Files/Code/Error/Error.h"
#include "engine/Files/Code/Object/Instance.h"
#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Compiled/BuiltinVarTable.h"
#include "engine/Files/Code/Compiled/SupportInterface.h"
#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Code/Value/ValueOperators.h"
#include "engine/Files/Code/Compiled/VariableNames.h"
#include "engine/Files/Code/Compiled/Variables.h"
#include "engine/Files/Code/Value/ValueText.h"
#include "engine/Files/Code/Compiled/WithIterator.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

namespace tsl {

namespace {

constexpr int32_t kScriptIdBase = 100000;
constexpr int32_t kExtensionIdBase = 500000;

// Everything game code registers while the program starts: the link step turns these into the
// compiled game's reference tables. Function-local statics, so registration order across files
// does not matter.
std::vector<VariableRef*>& Variables() {
    static std::vector<VariableRef*> list;
    return list;
}
std::vector<FunctionRef*>& Functions() {
    static std::vector<FunctionRef*> list;
    return list;
}
std::vector<ScriptTableEntry>& Bodies() {
    static std::vector<ScriptTableEntry> list;
    return list;
}
// Beside each body, what the data generator needs to know of it.
std::vector<CodeListEntry>& Listing() {
    static std::vector<CodeListEntry> list;
    return list;
}

void AddBody(const ScriptTableEntry& body, const CodeListEntry& listing) {
    Bodies().push_back(body);
    Listing().push_back(listing);
}

Frame* g_currentFrame = nullptr;

// Set by a script call from game code, taken by the script body it reaches: that body lets
// exceptions go on to the calling script instead of reporting them.
bool g_scriptCalledFromGame = false;

// An exception that left game code for the engine: reported as the runtime reports a throw
// that no handler takes (a fatal runtime error naming the value and its call stack).
void ReportUncaught() {
    char* base = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    const char* stack = "NO CALLSTACK";
    Value stackValue;
    try {
        throw;
    } catch (const ScriptException& e) {
        ScriptValue_AppendText(&cursor, &base, &capacity, e.value.Raw());
        ZQObjectBase* object = e.value.Kind() == VALUE_OBJECT ? e.value.Raw()->obj : nullptr;
        const int32_t slot = object ? Variable_FindSlot(object, "callstack") : -1;
        if (slot >= 0 && Variable_Read(object, VARIABLE_SLOT_BASE + slot, ARRAY_INDEX_NONE, stackValue.Raw()) &&
            stackValue.Kind() == VALUE_STRING && stackValue.Text()) {
            stack = stackValue.Text();
        }
    } catch (const std::exception& e) {
        TextBuffer_Append(&cursor, &base, &capacity, e.what());
    } catch (...) {
        TextBuffer_Append(&cursor, &base, &capacity, "unknown exception");
    }
    Error_Raise("Unable to find a handler for exception %s\n%s\n", base ? base : "", stack);
    Code_Free(base);
}

int32_t Pack(const Value& i) { return i.Int32(); }
int32_t Pack(const Value& i, const Value& j) {
    // Unsigned arithmetic: out-of-range indexes wrap like the engine's packed int32 instead of
    // overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(i.Int32()) * static_cast<uint32_t>(ARRAY_ROW_STRIDE) +
                                static_cast<uint32_t>(j.Int32()));
}

// Built-ins serve instances; any other object reaches them as null.
CInstance* AsInstance(ZQObjectBase* object) {
    return object->objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(object) : nullptr;
}

// A variable of one object into a fresh value, the common ways first: a built-in through its
// getter (its bound id indexes the table), a number in a dense slot; anything else through the
// general access.
void ReadVariable(ZQObjectBase* object, int32_t id, int32_t index, ScriptValue* out) {
    if (const BuiltinVarEntry* entry = BuiltinVar_Get(id)) {
        ScriptValue_InitUnset(out);
        if (entry->getter) entry->getter(AsInstance(object), index, out);
        return;
    }
    const uint32_t n = static_cast<uint32_t>(id) - VARIABLE_SLOT_BASE;
    if (index == ARRAY_INDEX_NONE && object->slots && object->slotCount != 0 && n < object->slotCapacity &&
        ScriptValue_IsPlainNumber(&object->slots[n])) {
        *out = object->slots[n];
        return;
    }
    Variable_Read(object, id, index, out);
}

// Self and other of the running code; game code outside a frame acts as nobody.
CInstance* CurrentSelf() { return g_currentFrame ? g_currentFrame->self : nullptr; }
CInstance* CurrentOther() { return g_currentFrame ? g_currentFrame->other : nullptr; }

}  // namespace

const Value none = Value::None();
const GlobalScope global{};

// ---- Value ----------------------------------------------------------------------------------

Value::Value(const char* text) {
    m_v.flags = 0;
    ScriptValue_MakeString(&m_v, text);
}

Value::Value(const VarRef& ref) : Value(ref.Get()) {}

void Value::TakeArray(const ScriptValue* from) {
    if (m_v.arr && m_v.arr->owner == from) m_v.arr->owner = &m_v;
}

Value Value::From(const ScriptValue* v) {
    Value r;
    ScriptValue_Copy(&r.m_v, v);
    return r;
}

Value Value::None() {
    Value r;
    ScriptValue_InitUnset(&r.m_v);
    return r;
}

Value& Value::operator+=(const Value& r) {
    ScriptValue_AddAssign(&m_v, &r.m_v);
    return *this;
}
Value& Value::operator-=(const Value& r) {
    ScriptValue_SubAssign(&m_v, &r.m_v);
    return *this;
}
Value& Value::operator*=(const Value& r) {
    ScriptValue_MulAssign(&m_v, &r.m_v);
    return *this;
}
Value& Value::operator/=(const Value& r) {
    ScriptValue_DivAssign(&m_v, &r.m_v);
    return *this;
}
Value& Value::operator%=(const Value& r) {
    ScriptValue_ModAssign(&m_v, &r.m_v);
    return *this;
}
Value& Value::operator++() { return *this += 1; }
Value& Value::operator--() { return *this -= 1; }
Value Value::operator++(int) {
    Value old;
    ScriptValue_PostIncrement(&m_v, &old.m_v);
    return old;
}
Value Value::operator--(int) {
    Value old;
    ScriptValue_PostDecrement(&m_v, &old.m_v);
    return old;
}
Value Value::operator-() const {
    Value r;
    ScriptValue_MulValueInt(&r.m_v, &m_v, -1);
    return r;
}

Value::operator bool() const { return ScriptValue_AsBool(&m_v); }

Value::Element Value::operator[](const Value& i) { return Element(*this, Pack(i)); }
Value::Element Value::at(const Value& i, const Value& j) { return Element(*this, Pack(i, j)); }

double Value::Real() const { return ScriptValue_AsReal(&m_v); }
int32_t Value::Int32() const { return ScriptValue_AsInt32(&m_v); }
int64_t Value::Int64() const { return ScriptValue_AsInt64(&m_v); }

Value::Element::operator Value() const {
    Value r;
    ScriptValue_GetIndexed(r.Raw(), m_array.Raw(), m_index);
    return r;
}

Value::Element& Value::Element::operator=(const Value& v) {
    ScriptValue_SetIndexed(m_array.Raw(), v.Raw(), m_index);
    return *this;
}

// l op r is a copy of l with op= applied: what the engine's binary operators do, without
// their extra copy into the result.
#define TSL_BINARY(op)                                  \
    Value operator op(const Value& l, const Value& r) { \
        Value result = l;                               \
        result op## = r;                                \
        return result;                                  \
    }
TSL_BINARY(+)
TSL_BINARY(-)
TSL_BINARY(*)
TSL_BINARY(/)
TSL_BINARY(%)
#undef TSL_BINARY

Value div(const Value& l, const Value& r) {
    // div keeps integers integral and truncates numbers toward zero.
    Value quotient = l / r;
    if (quotient.Kind() == VALUE_REAL || quotient.Kind() == VALUE_BOOL) {
        return Value(static_cast<double>(quotient.Int64()));
    }
    return quotient;
}

// ---- Variables ------------------------------------------------------------------------------

Var::Var(const char* name) : m_ref{name, -1} { Variables().push_back(&m_ref); }

VarRef Var::Self() const { return VarRef(VarRef::Where::Object, CurrentSelf(), 0, m_ref.id); }

// Read straight into the new value: the commonest read of game code.
Value::Value(const Var& var) {
    ScriptValue_SetUndefined(&m_v);
    // Code outside a frame has no self: its variables read as undefined.
    if (CInstance* self = CurrentSelf()) ReadVariable(self, var.Id(), ARRAY_INDEX_NONE, &m_v);
}

Value VarRef::Get() const {
    Value r;
    switch (m_where) {
        case Where::Object:
            // Code outside a frame has no self: its variables read as undefined.
            if (m_object) ReadVariable(static_cast<ZQObjectBase*>(m_object), m_id, m_index, r.Raw());
            break;
        case Where::Target:
            Variable_GetOrReport(m_target, m_id, m_index, r.Raw());
            break;
        case Where::Global:
            Variable_GetGlobal(m_id, m_index, r.Raw());
            break;
    }
    return r;
}

void VarRef::Set(const Value& v) const {
    switch (m_where) {
        case Where::Object: {
            auto* object = static_cast<ZQObjectBase*>(m_object);
            if (!object) break;
            // The written object owns a stored object: the collector's barrier records it.
            // Nothing else stored reaches the barrier.
            const bool barrier = v.Kind() == VALUE_OBJECT;
            if (barrier) ContextStack_Push(object);
            if (const BuiltinVarEntry* entry = BuiltinVar_Get(m_id)) {
                if (entry->setter) entry->setter(AsInstance(object), m_index, v.Raw());
            } else {
                Variable_Write(object, m_id, m_index, v.Raw());
            }
            if (barrier) ContextStack_Pop();
            break;
        }
        case Where::Target:
            Variable_WriteTarget(m_target, m_id, m_index, v.Raw());
            break;
        case Where::Global:
            ContextStack_Push(g_GlobalObject);
            Variable_SetGlobal(m_id, m_index, v.Raw());
            ContextStack_Pop();
            break;
    }
}

// Each a single call from game code: self's variable is found and written here.
const Var& Var::operator=(const Value& v) const {
    Self() = v;
    return *this;
}

#define TSL_COMPOUND(op)                                            \
    const VarRef& VarRef::operator op## =(const Value& v) const {   \
        Value value = Get();                                        \
        value op## = v;                                             \
        Set(value);                                                 \
        return *this;                                               \
    }                                                               \
    const Var& Var::operator op## =(const Value& v) const {         \
        Self() op## = v;                                            \
        return *this;                                               \
    }
TSL_COMPOUND(+)
TSL_COMPOUND(-)
TSL_COMPOUND(*)
TSL_COMPOUND(/)
#undef TSL_COMPOUND

Value VarRef::operator++(int) const {
    Value old = Get();
    Set(old + 1);
    return old;
}

Value VarRef::operator--(int) const {
    Value old = Get();
    Set(old - 1);
    return old;
}

VarRef VarRef::operator[](const Value& i) const {
    VarRef element = *this;
    element.m_index = Pack(i);
    return element;
}

VarRef VarRef::at(const Value& i, const Value& j) const {
    VarRef element = *this;
    element.m_index = Pack(i, j);
    return element;
}

// ---- Frames and scopes ----------------------------------------------------------------------

Frame::Frame(const char* name, CInstance* self_, CInstance* other_)
    : record{g_CallstackHead, name, 0}, self(self_), other(other_), previous(g_currentFrame) {
    g_CallstackHead = &record;
    g_currentFrame = this;
}

Frame::~Frame() {
    g_CallstackHead = record.previous;
    g_currentFrame = previous;
}

Frame* CurrentFrame() { return g_currentFrame; }

void SetLine(int32_t line) {
    if (g_currentFrame) g_currentFrame->record.line = line;
}

Scope::operator Value() const { return *m_where ? Value((*m_where)->id) : Value(noone); }

Value Args::operator[](int32_t n) const {
    if (n < 0 || n >= m_count || !m_values || !m_values[n]) return Value();
    return Value::From(m_values[n]);
}

// ---- Calls ----------------------------------------------------------------------------------

Callable::Callable(const char* name) : m_ref{name, -1} { Functions().push_back(&m_ref); }

Value Callable::Invoke(int32_t count, Value* values) const {
    ScriptValue* inlineArgs[16];
    std::vector<ScriptValue*> manyArgs;
    ScriptValue** args = inlineArgs;
    if (count > 16) {
        manyArgs.resize(static_cast<size_t>(count));
        args = manyArgs.data();
    }
    for (int32_t i = 0; i < count; ++i) args[i] = values[i].Raw();
    Value result;
    const int32_t id = m_ref.id;
    if (id >= kExtensionIdBase) {
        Extension_CallByIndex(CurrentSelf(), CurrentOther(), result.Raw(), count, id, args);
    } else if (id >= kScriptIdBase) {
        // Script_CallByIndex keeps no state across the call, so a throw may pass through it.
        g_scriptCalledFromGame = true;
        Script_CallByIndex(CurrentSelf(), CurrentOther(), result.Raw(), count, id - kScriptIdBase, args);
        g_scriptCalledFromGame = false;
    } else {
        // An unbound id (-1) is refused by the call with its own error.
        Builtin_CallByIndex(CurrentSelf(), CurrentOther(), result.Raw(), count, id, args);
    }
    return result;
}

Script::Script(const char* name, const char* codeName, ScriptFunction function) : Callable(name) {
    AddBody(ScriptTableEntry{codeName, function, nullptr}, CodeListEntry{codeName, nullptr, -1, nullptr, name});
}

Code::Code(const char* name, EventFunction function, const char* object, EventType type, const char* subtype) {
    AddBody(ScriptTableEntry{name, nullptr, function},
            CodeListEntry{name, object, static_cast<int32_t>(type), subtype, nullptr});
}

Code::Code(const char* name, EventFunction function) {
    AddBody(ScriptTableEntry{name, nullptr, function}, CodeListEntry{name, nullptr, -1, nullptr, nullptr});
}

namespace {

ScriptValue* RunScriptIn(Frame& frame, ScriptBody body, ScriptValue* result, int32_t count, ScriptValue** args) {
    Value returned = body(Scope(&frame.self), Scope(&frame.other), Args(count, args));
    // A script that returns nothing leaves the caller's default result.
    if (returned.Kind() != VALUE_UNSET) ScriptValue_Assign(result, returned.Raw());
    return result;
}

}  // namespace

ScriptValue* RunScriptBody(ScriptBody body, const char* name, CInstance* self, CInstance* other, ScriptValue* result,
                           int32_t count, ScriptValue** args) {
    const bool calledFromGame = g_scriptCalledFromGame;
    g_scriptCalledFromGame = false;
    Frame frame(name, self, other);
    if (calledFromGame) return RunScriptIn(frame, body, result, count, args);
    try {
        return RunScriptIn(frame, body, result, count, args);
    } catch (const ScriptException& e) {
        // A method the object runtime called for game code: the throw goes on to its catch.
        if (JS_CatchScopeOpen()) {
            JS_Throw(e.value.Raw());
            return result;
        }
        ReportUncaught();
    } catch (...) {
        ReportUncaught();
    }
    return result;
}

void RunCodeBody(CodeBody body, const char* name, CInstance* self, CInstance* other) {
    Frame frame(name, self, other);
    try {
        body(Scope(&frame.self), Scope(&frame.other));
    } catch (...) {
        ReportUncaught();
    }
}

int32_t CodeListCount() { return static_cast<int32_t>(Listing().size()); }

const CodeListEntry* CodeListAt(int32_t index) {
    return index >= 0 && index < CodeListCount() ? &Listing()[static_cast<size_t>(index)] : nullptr;
}

// ---- with -----------------------------------------------------------------------------------

static_assert(sizeof(WithIterator) <= sizeof(void* [4]), "the iterator fits the space With keeps for it");

With::With(const Value& target) : m_frame(g_currentFrame), m_count(0), m_started(false) {
    auto* it = reinterpret_cast<WithIterator*>(m_iterator);
    if (!m_frame) {
        *it = WithIterator{};
        return;
    }
    m_count = WithIterator_Begin(it, &m_frame->self, &m_frame->other, target.Int32());
}

With::~With() {
    if (m_frame) WithIterator_End(reinterpret_cast<WithIterator*>(m_iterator), &m_frame->self, &m_frame->other);
}

bool With::Next() {
    if (!m_started) {
        m_started = true;
        return m_count > 0;
    }
    return WithIterator_Next(reinterpret_cast<WithIterator*>(m_iterator), &m_frame->self);
}

// ---- throw ----------------------------------------------------------------------------------

void Throw(const Value& v) { throw ScriptException{v}; }

// ---- Linking --------------------------------------------------------------------------------

GameLinkRecord* RegisterGame(const uint8_t* embeddedImage, size_t embeddedImageSize) {
    static std::vector<VariableRef*> variableRefs;
    static std::vector<FunctionRef*> functionRefs;
    static GameLinkRecord record;
    // Every name binds afresh (a relaunch links the same game again).
    for (VariableRef* ref : Variables()) ref->id = -1;
    for (FunctionRef* ref : Functions()) ref->id = -1;
    variableRefs = Variables();
    variableRefs.push_back(nullptr);
    functionRefs = Functions();
    functionRefs.push_back(nullptr);
    record = GameLinkRecord{};
    record.embeddedImage = embeddedImage;
    record.embeddedImageSize = embeddedImageSize;
    record.scriptCount = static_cast<int32_t>(Bodies().size());
    record.variableRefs = variableRefs.data();
    record.functionRefs = functionRefs.data();
    record.scriptTable = Bodies().data();
    record.callstackTop = &g_CallstackHead;
    g_GameLink = &record;
    return &record;
}

bool LinkGame(const uint8_t* embeddedImage, size_t embeddedImageSize) {
    return GameLink_Bind(RegisterGame(embeddedImage, embeddedImageSize));
}

}  // namespace tsl
