#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, generates the data file beside
# the program and starts it. Arguments are passed on to the program (for example
# ./run.sh -game path/to/data.win); without any, the start-up log is shown as well.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$ROOT/build/release"

"$ROOT/tools/scripts/setup.sh" "$BUILD" Release -DWL_BUILD_TESTS=OFF

# Until the game's own rooms exist, the generated data is a small engine demo.
"$BUILD/tools/datafile/mkdata" "$ROOT/tools/datafile/demo/manifest.json" "$BUILD/bin/data.win"

if [ $# -eq 0 ]; then
  set -- -debugoutput "$BUILD/debug.log"
fi
exec "$BUILD/bin/wendlark" "$@"
