// The engine's keyboard and mouse state.
#pragma once

// Forgets typed text, keys and mouse buttons (after modal dialogs, runtime errors and loads).
void IO_Clear();
