// Process entry. Until the main loop exists the program only announces itself.
#include <cstdio>

#include "engine/Platform/Thread.h"

namespace {
const char kBanner[] =
    "\n***************************************\n"
    "*     Quorrin Studio Runner v%d.%d(%d)[r%d]    *\n"
    "***************************************\t \n";
}

int main() {
    Thread_MarkMainThread();
    std::printf(kBanner, 1, 0, 999, 32908);
    std::fflush(stdout);
    return 0;
}
