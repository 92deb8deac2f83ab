// The calls start-up and the frame make into audio; empty until the mixer exists.
#pragma once

void Sound_Tick();
void Audio_StopAll();
// The sound step of start-up's resource preparation: the new audio system, the legacy sounds
// (false: the step fails) and then the audio groups.
void Audio_Prepare();
bool Sound_Prepare();
void AudioGroup_Prepare();
