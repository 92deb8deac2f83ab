// Double-to-integer conversions with a defined result for every input. A plain C++ cast of
// NaN or an out-of-range double is undefined; these give what the x86 conversion
// instructions give (the smallest integer), or clamp where a caller asks for saturation.
#pragma once

#include <cmath>
#include <cstdint>

// Toward zero. NaN and results outside int32 give INT32_MIN.
inline int32_t Number_TruncToInt32(double d) {
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Toward zero. NaN and results outside int64 give INT64_MIN.
inline int64_t Number_TruncToInt64(double d) {
    if (!(d >= -0x1p63 && d < 0x1p63)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Nearest, halves to even, independent of the floating-point environment.
inline double Number_RoundHalfEven(double d) {
    double r = std::round(d);  // halves away from zero
    if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d * 0.5);
    return r;
}

// Nearest with halves to even. NaN and results outside int32 give INT32_MIN.
inline int32_t Number_RoundToInt32(double d) {
    double r = Number_RoundHalfEven(d);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

// Nearest with halves to even. NaN and results outside int64 give INT64_MIN.
inline int64_t Number_RoundToInt64(double d) {
    double r = Number_RoundHalfEven(d);
    if (!(r >= -0x1p63 && r < 0x1p63)) return INT64_MIN;
    return static_cast<int64_t>(r);
}

// Toward zero, clamped to the int32 range; NaN gives 0.
inline int32_t Number_SaturateToInt32(double d) {
    if (d != d) return 0;
    if (d <= -2147483648.0) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// Toward zero, clamped to the int64 range; NaN gives 0.
inline int64_t Number_SaturateToInt64(double d) {
    if (d != d) return 0;
    if (d < -0x1p63) return INT64_MIN;
    if (d >= 0x1p63) return INT64_MAX;
    return static_cast<int64_t>(d);
}
