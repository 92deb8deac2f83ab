#include "engine/Files/Function/Date.h"

bool g_DateUseLocalTime = true;

void Date_CurrentTm(std::tm* out) {
    const std::time_t now = std::time(nullptr);
    if (g_DateUseLocalTime) {
        localtime_r(&now, out);
    } else {
        gmtime_r(&now, out);
    }
}
