#include "engine/Files/IO/IO.h"

// The input state is not kept yet, so there is nothing to forget.
void IO_Clear() {}
