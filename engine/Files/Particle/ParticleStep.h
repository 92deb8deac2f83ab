// The particle calls of the step and of room changes; empty until particle systems exist.
#pragma once

void ParticleSystem_UpdateAll();
void Particles_ClearEffects();
void Particles_ResetForRoom();
void ParticleSystems_LeaveRoom();
