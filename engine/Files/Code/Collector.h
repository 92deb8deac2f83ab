// Garbage collector entry points used by the value layer.
#pragma once

class ZQObjectBase;

// Records an older-to-younger reference when an object is stored into a value owned by
// another object. Either pointer may be null.
void GC_WriteBarrier(ZQObjectBase* owner, ZQObjectBase* stored);
