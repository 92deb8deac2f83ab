// The online service's callbacks, run once a step. The service is absent, so there are none.
#pragma once

void Steam_RunCallbacks();
