// The engine demo's data file (tools/datafile/demo), built in memory for benchmarks.
#pragma once

#include <cstdint>
#include <vector>

// Empty when the manifest could not be built.
std::vector<uint8_t> Bench_DemoImage();
