// The one place where the areas above Code are handed to it: start-up (InitSubsystems), the
// test harness (through the same start-up) and unit tests that need a world call this.
#pragma once

// Installs Code's hooks (CodeHooks.h): the names error reports give, the end of a game,
// instances' objects, rooms and sprites, extension functions, and the tables that name every
// built-in family and resource kind. Calling it again changes nothing.
void Startup_InstallHooks();
