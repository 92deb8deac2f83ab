#include "engine/Files/Sound/SoundTick.h"

void Sound_Tick() {}
void Audio_StopAll() {}
