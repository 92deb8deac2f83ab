#include "engine/Files/Sound/SoundTick.h"

void Sound_Tick() {}
void Audio_StopAll() {}
void Audio_Prepare() {}
bool Sound_Prepare() { return true; }
void AudioGroup_Prepare() {}
