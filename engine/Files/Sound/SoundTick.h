// The audio work done once a frame; empty until the mixer exists.
#pragma once

void Sound_Tick();
void Audio_StopAll();
