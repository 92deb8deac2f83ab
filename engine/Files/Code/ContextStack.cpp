#include "engine/Files/Code/ContextStack.h"

#include <vector>

namespace {
std::vector<ZQObjectBase*>& Stack() {
    static std::vector<ZQObjectBase*> stack;
    return stack;
}
}  // namespace

void ContextStack_Push(ZQObjectBase* object) { Stack().push_back(object); }

void ContextStack_Pop() {
    if (!Stack().empty()) Stack().pop_back();
}

ZQObjectBase* ContextStack_Top() { return Stack().empty() ? nullptr : Stack().back(); }
