// The data file's own chunks, read by the loader itself: the header, strings, variables, code,
// functions, the script lists and the texture pages. Each is a chunk reader of the chunk
// table (ChunkTable.h).
#pragma once

class CChunkReader;

// GEN8, GEN7, GENL in the pre-pass: the header values, then every built-in family.
bool DataFile_PreloadHeader(CChunkReader& reader);
// The header again in the dispatch; GEN7 and GENL make the format generation 700.
bool DataFile_ReadHeader(CChunkReader& reader);
// CODE in the pre-pass: only marks that the file carries code.
bool DataFile_PreloadCode(CChunkReader& reader);
bool DataFile_ReadStrings(CChunkReader& reader);
bool DataFile_ReadVariables(CChunkReader& reader);
// CODE in the dispatch: checks every entry and converts old bytecode in place.
bool DataFile_ReadCode(CChunkReader& reader);
bool DataFile_ReadFunctions(CChunkReader& reader);
bool DataFile_ReadGlobalScripts(CChunkReader& reader);
bool DataFile_ReadGameEndScripts(CChunkReader& reader);
bool DataFile_ReadTexturePages(CChunkReader& reader);
