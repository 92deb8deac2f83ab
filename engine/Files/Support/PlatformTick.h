// The platform's once-a-step work (system events, service polling); nothing to do yet.
#pragma once

void Platform_StepTick();
