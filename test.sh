#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$ROOT/build/test"

# Benchmarks are built by ./run.sh only; warnings fail this build.
"$ROOT/tools/scripts/setup.sh" "$BUILD" Debug -DWL_SANITIZE=ON -DWL_BUILD_BENCH=OFF -DWL_WERROR=ON

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" --timeout 600 -E '^PixelTest\.'
# The pixel tests need an OpenGL context: without a display they get a virtual one, and here
# they must really run rather than skip.
XVFB=()
if [ -z "${DISPLAY:-}" ]; then XVFB=(xvfb-run -a -s "-screen 0 1024x768x24"); fi
WENDLARK_REQUIRE_GL=1 "${XVFB[@]}" ctest --test-dir "$BUILD" --output-on-failure --timeout 600 -R '^(PixelTest|RoomDrawScreenshot)\.'

# The fuzz targets need clang's libFuzzer: a second clang build of just those targets, each
# fuzzed for a bounded time (20 seconds) from writer-made seed files, side by side.
FUZZ="$ROOT/build/fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWL_SANITIZE=ON \
  -DWL_BUILD_TESTS=OFF -DWL_BUILD_BENCH=OFF
cmake --build "$FUZZ" --parallel "${WL_JOBS:-$(nproc)}" --target wl_fuzz_all
ctest --test-dir "$FUZZ/tools/fuzz" --output-on-failure --parallel "$(nproc)" --timeout 180
