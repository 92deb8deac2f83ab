#include "engine/Files/Code/Collector.h"

// The generational collector is not running yet: with no remembered sets there is nothing
// to record, exactly as when the collector is disabled.
void GC_WriteBarrier(ZQObjectBase*, ZQObjectBase*) {}
