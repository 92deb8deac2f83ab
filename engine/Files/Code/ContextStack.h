// The stack of script objects whose top owns the values being stored (the write barrier's owner).
#pragma once

class ZQObjectBase;

void ContextStack_Push(ZQObjectBase* object);
void ContextStack_Pop();
ZQObjectBase* ContextStack_Top();  // null when empty
