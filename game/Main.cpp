// Process entry: the engine with the compiled game linked in.
#include "engine/Files/Run/Startup.h"
#include "game/boot/Game.h"

int main(int argc, char** argv) {
    Game_Register();
    return Startup_Main(argc, argv);
}
