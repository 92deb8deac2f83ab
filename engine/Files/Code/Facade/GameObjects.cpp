#include "engine/Files/Code/Facade/GameObjects.h"

#include <vector>

#include "engine/Files/Code/Object/ObjectRuntime.h"
#include "engine/Files/Code/Object/ZQObjectBase.h"

namespace tsl {

namespace {

constexpr int32_t kInlineValues = 16;

// The values of a call laid out as the runtime takes them: 16-byte cells side by side. The
// cells are views of the caller's values, which keep their references.
class Cells {
public:
    Cells(const Value* first, int32_t count, Value* values) {
        const int32_t total = count + (first ? 1 : 0);
        m_cells = total <= kInlineValues ? m_inline : (m_many.resize(static_cast<size_t>(total)), m_many.data());
        int32_t at = 0;
        if (first) m_cells[at++] = *first->Raw();
        for (int32_t i = 0; i < count; ++i) m_cells[at++] = *values[i].Raw();
        m_count = total;
    }
    ScriptValue* Data() { return m_cells; }
    int32_t Count() const { return m_count; }

private:
    ScriptValue m_inline[kInlineValues];
    std::vector<ScriptValue> m_many;
    ScriptValue* m_cells;
    int32_t m_count;
};

// Runs one call into the runtime as game code: a throw inside comes back as the script's own.
template <class F>
Value Catching(F call) {
    Value result;
    {
        JSCatchScope scope;
        call(result.Raw());
    }
    Value thrown;
    if (JS_TakeException(thrown.Raw())) Throw(thrown);
    return result;
}

using Internal = void (*)(ScriptValue*, CInstance*, CInstance*, int32_t, ScriptValue*);

Value CallInternal(Internal f, const Value* first, int32_t count, Value* values) {
    Cells cells(first, count, values);
    return Catching([&](ScriptValue* r) { f(r, nullptr, nullptr, cells.Count(), cells.Data()); });
}

ZQObjectBase* ObjectOf(const Value& v) { return v.Kind() == VALUE_OBJECT ? v.Raw()->obj : nullptr; }

}  // namespace

Value ArrayOfValues(int32_t count, Value* values) { return CallInternal(F_JS_NewTSLArray, nullptr, count, values); }

Value StructOfValues(int32_t count, Value* values) { return CallInternal(F_JS_NewObject, nullptr, count, values); }

Value Method(const Script& script) {
    Value id(script.Id());
    return CallInternal(F_JS_ScriptRef, &id, 0, nullptr);
}

Member::operator Value() const {
    ZQObjectBase* object = ObjectOf(m_object);
    if (!object) return Value();
    return Catching([&](ScriptValue* r) { JS_GetWithAccessor(object, r, m_name); });
}

const Member& Member::operator=(const Value& v) const {
    if (ZQObjectBase* object = ObjectOf(m_object)) {
        Value stored = v;
        Catching([&](ScriptValue*) { JS_Object_Put(object, stored.Raw(), m_name, false); });
    }
    return *this;
}

const Member& Member::operator=(const Member& m) const { return *this = Value(m); }

Value Member::CallWith(int32_t count, Value* values) const {
    Value function = *this;
    ZQObjectBase* object = ObjectOf(m_object);
    Cells cells(nullptr, count, values);
    return Catching([&](ScriptValue* r) {
        if (JS_CallIfFunction(object, r, function.Raw(), cells.Count(), cells.Data()) == 1) {
            JS_ThrowTypeError("Trying to call something that isn't a function");
        }
    });
}

Value NewWith(const Value& constructor, int32_t count, Value* values) {
    return CallInternal(F_JS_New, &constructor, count, values);
}

Value NewWith(const Script& constructor, int32_t count, Value* values) {
    return NewWith(Method(constructor), count, values);
}

Value TypeOf(const Value& v) { return CallInternal(F_JS_TypeOf, &v, 0, nullptr); }

Value InstanceOf(const Value& v, const Value& constructor) {
    Value pair[] = {constructor, v};
    return CallInternal(F_JS_InstanceOf, nullptr, 2, pair);
}

}  // namespace tsl
