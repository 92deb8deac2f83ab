#include "engine/Files/Object/EventDispatch.h"

void HandleStep(int32_t) {}
void HandleAlarm() {}
void HandleOther() {}
void HandleCollision() {}
void AsyncStep_DispatchRequests() {}
void Object_BuildEventLists() {}
void PerformEvent_All(int32_t, int32_t) {}
void PerformEvent_Instance(CInstance*, CInstance*, int32_t, int32_t) {}
