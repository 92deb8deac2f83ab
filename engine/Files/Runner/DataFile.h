// Loading the game data file: finding and reading it, the pre-pass before the window exists
// and the dispatch of every chunk to its reader.
//
// The file is outside input. A container or chunk length that disagrees with the file, or an
// offset or count that leads outside it, fails the load: the error is shown and the process
// ends with exit code 1 (the game, when another game launched this run). Every function that
// can fail that way returns false when a test's exit function returns.
#pragma once

#include <cstddef>
#include <cstdint>

// The game file (full path) and the first game file of this process, kept for relaunches.
extern char* g_GameFile;
extern char* g_LaunchingGameFile;

// The executable's path and the game's folder (with a trailing separator); cached, never
// freed by callers.
const char* Platform_GetExecutablePath();
const char* Platform_GetGameDirectory();
// The game's save folder with a trailing separator: <data home>/<project name>/, where the
// data home is $XDG_DATA_HOME or ~/.local/share; "" for a game without a project name or
// when neither is set. Cached until a relaunch; the folder is not created here.
const char* Platform_GetSavePrePend();
// Forget the cached folders: the game's when the game file goes, the save folder when
// another game is to be launched.
void Platform_ForgetGameDirectory();
void Platform_ForgetSavePrePend();

// Finds the game file, reads options.ini and the debug-information file beside it, and reads
// the data file into memory (from the link record's embedded image when it has one).
void RunnerLoadGame();

// The image must be writable: bytecode operands are patched in place.
// The pre-pass over the image: header, built-in registration, code, strings, variables.
bool PreloadChunks(uint8_t* image, size_t size);

// Every chunk in file order to its reader. False for a null image, a damaged file or a chunk
// with an unrecognised tag (the walk still goes on after the unknown tag).
bool Chunk_Dispatch(uint8_t* image, size_t size);
// Chunk_Dispatch over the loaded image.
bool LoadGameData();

// Takes a copy of the image as the loaded file (what RunnerLoadGame does with the bytes it read).
void DataFile_SetImage(const uint8_t* image, size_t size);
// Releases the loaded file, the debug information, the options file and the kept chunks.
void FreeGameData();
