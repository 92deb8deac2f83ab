#include "engine/Files/Function/GameFunctions.h"

#include "engine/Files/Code/Value/ValueConvert.h"
#include "engine/Files/Run/State/RunState.h"

void F_GameEnd_Direct(int32_t argumentCount, ScriptValue* arguments) {
    if (argumentCount > 0 && arguments) g_ExitCode = Arg_GetInt32(arguments, 0);
    g_NewRoomRequest = ROOM_REQUEST_END_GAME;
}
