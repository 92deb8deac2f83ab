// The compiled game as the program links it.
#pragma once

// Hands the game's code, variables and calls to the engine before start-up; loading the data
// file binds them.
void Game_Register();
