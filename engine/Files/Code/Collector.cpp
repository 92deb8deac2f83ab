#include "engine/Files/Code/Collector.h"

bool gcEnabled = false;
uint32_t gcCounter = 0;
bool disposeAllowed = true;

// The generational collector is not running yet: with no remembered sets there is nothing
// to record, exactly as when the collector is disabled.
void GC_WriteBarrier(ZQObjectBase*, ZQObjectBase*) {}
