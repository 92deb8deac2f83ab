// Built-ins that end, restart or change the running game.
#pragma once

#include <cstdint>

struct ScriptValue;

// game_end as the engine calls it: the first argument, when given, becomes the exit code; the
// frame ends the game at its end.
void F_GameEnd_Direct(int32_t argumentCount, ScriptValue* arguments);
