#include "engine/Files/Particle/ParticleStep.h"

void ParticleSystem_UpdateAll() {}
void Particles_ClearEffects() {}
void Particles_ResetForRoom() {}
void ParticleSystems_LeaveRoom() {}
