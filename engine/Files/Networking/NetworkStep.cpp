#include "engine/Files/Networking/NetworkStep.h"

void Network_Process() {}
