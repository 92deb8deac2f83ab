// The data structures' stable merge sort: n log n where the scripts' insertion sort was
// quadratic, with the same order wherever the comparison orders consistently.
#pragma once

#include <cstdint>

struct ScriptValue;

// Sorts the values in place, stable; descending gives the reverse of the ascending order, so
// equal values end in the reverse of their previous order.
void DsSort_Values(ScriptValue* items, int32_t count, bool ascending);
// Orders 0..count-1 by keys[i * stride] (direction +1 ascending, -1 descending), stable.
void DsSort_Order(int32_t* order, int32_t count, const ScriptValue* keys, int32_t stride, int32_t direction);
