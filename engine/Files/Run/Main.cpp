// Process entry.
#include "engine/Files/Run/Startup.h"

int main(int argc, char** argv) { return Startup_Main(argc, argv); }
