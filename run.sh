#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the program. The build
# writes the data file beside the program from the manifest and the compiled game's own code
# (until the game's rooms exist, a small engine demo). Arguments are passed on to the program
# (for example ./run.sh -game path/to/data.win); without any, the start-up log is shown as well.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$ROOT/build/release"

"$ROOT/tools/scripts/setup.sh" "$BUILD" Release -DWL_BUILD_TESTS=OFF

if [ $# -eq 0 ]; then
  set -- -debugoutput "$BUILD/debug.log"
fi
exec "$BUILD/bin/wendlark" "$@"
