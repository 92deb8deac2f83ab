// The file family: text and binary file tables, the single legacy text file, file and
// directory tests and operations, file search and attributes, file-name splitting, running
// programs, the command line and the environment. Every name goes through the file sandbox
// (engine/Files/Base/LoadSave.h); FileBuiltins.def lists the family in registration order.
#pragma once

#include <cstdint>

#include "engine/Files/Code/Compiled/BuiltinFamily.h"

// Closes every open file (their tables emptied), then registers the family's names in order.
void InitFileFunctions();
// Closes every open text, binary and legacy file, saving what was written, and ends a file
// search. Run at shutdown.
void FileFunctions_CloseAll();

// The command line's tokens that parameter_count and parameter_string read; the Run area keeps
// them and start-up hands them over (until then there are none).
struct FileCommandLine {
    char* const* arguments;
    const int32_t* count;
};
void FileFunctions_SetCommandLine(const FileCommandLine& commandLine);

// Text files (file handles 1 to 31).
WL_BUILTIN(F_FileTextOpenFromString);
WL_BUILTIN(F_FileTextOpenRead);
WL_BUILTIN(F_FileTextOpenWrite);
WL_BUILTIN(F_FileTextOpenAppend);
WL_BUILTIN(F_FileTextClose);
WL_BUILTIN(F_FileTextReadString);
WL_BUILTIN(F_FileTextReadReal);
WL_BUILTIN(F_FileTextReadln);
WL_BUILTIN(F_FileTextEof);
WL_BUILTIN(F_FileTextEoln);
WL_BUILTIN(F_FileTextWriteString);
WL_BUILTIN(F_FileTextWriteReal);
WL_BUILTIN(F_FileTextWriteln);

// Binary files (file handles 1 to 31, a table of their own).
WL_BUILTIN(F_FileBinOpen);
WL_BUILTIN(F_FileBinRewrite);
WL_BUILTIN(F_FileBinClose);
WL_BUILTIN(F_FileBinPosition);
WL_BUILTIN(F_FileBinSize);
WL_BUILTIN(F_FileBinSeek);
WL_BUILTIN(F_FileBinReadByte);
WL_BUILTIN(F_FileBinWriteByte);

// The legacy text file: one at a time, no handle.
WL_BUILTIN(F_FileOpenRead);
WL_BUILTIN(F_FileOpenWrite);
WL_BUILTIN(F_FileOpenAppend);
WL_BUILTIN(F_FileClose);
WL_BUILTIN(F_FileReadString);
WL_BUILTIN(F_FileReadReal);
WL_BUILTIN(F_FileReadln);
WL_BUILTIN(F_FileEof);
WL_BUILTIN(F_FileWriteString);
WL_BUILTIN(F_FileWriteReal);
WL_BUILTIN(F_FileWriteln);

// Files and directories, search and attributes.
WL_BUILTIN(F_FileExists);
WL_BUILTIN(F_FileDelete);
WL_BUILTIN(F_FileRename);
WL_BUILTIN(F_FileCopy);
WL_BUILTIN(F_DirectoryExists);
WL_BUILTIN(F_DirectoryCreate);
WL_BUILTIN(F_DirectoryDestroy);
WL_BUILTIN(F_FileFindFirst);
WL_BUILTIN(F_FileFindNext);
WL_BUILTIN(F_FileFindClose);
WL_BUILTIN(F_FileAttributes);

// Names, programs, the command line and the environment.
WL_BUILTIN(F_FilenameName);
WL_BUILTIN(F_FilenamePath);
WL_BUILTIN(F_FilenameDir);
WL_BUILTIN(F_FilenameDrive);
WL_BUILTIN(F_FilenameExt);
WL_BUILTIN(F_FilenameChangeExt);
WL_BUILTIN(F_ExecuteProgram);
WL_BUILTIN(F_ExecuteShell);
WL_BUILTIN(F_ParameterCount);
WL_BUILTIN(F_ParameterString);
WL_BUILTIN(F_EnvironmentGetVariable);
