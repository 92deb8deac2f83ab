// mkdata MANIFEST OUTPUT: builds a game data file from a JSON manifest (see README.md).
#include "tools/datafile/Manifest.h"

int main(int argc, char** argv) { return datafile::MkdataMain(argc, argv); }
