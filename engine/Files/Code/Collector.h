// Garbage collector entry points used by the value layer.
#pragma once

#include <cstdint>

class ZQObjectBase;

// Collector on; set at load from the data file.
extern bool gcEnabled;
// Incremented at each collection; objects keep it as their mark and creation stamps.
extern uint32_t gcCounter;
// Whether "dispose" methods may run; off only while everything is freed at exit.
extern bool disposeAllowed;

// Records an older-to-younger reference when an object is stored into a value owned by
// another object. Either pointer may be null.
void GC_WriteBarrier(ZQObjectBase* owner, ZQObjectBase* stored);
