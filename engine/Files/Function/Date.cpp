#include "engine/Files/Function/Date.h"

#include "engine/Files/Support/Support.h"
#include "engine/Host/System/HostSystem.h"

bool g_DateUseLocalTime = true;

int64_t Date_CurrentSeconds() {
    const int64_t micros = Timing_GetWallClockMicros();
    // Whole seconds toward the past, also before 1970.
    return micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
}

void Date_CurrentTm(std::tm* out) {
    if (!HostSystem_BreakDownTime(Date_CurrentSeconds(), g_DateUseLocalTime, out)) *out = std::tm{};
}
