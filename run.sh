#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the program.
# Arguments are passed on to the program (for example: ./run.sh -game path/to/data.win).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$ROOT/build/release"

"$ROOT/tools/scripts/setup.sh" "$BUILD" Release -DWL_BUILD_TESTS=OFF

exec "$BUILD/bin/wendlark" "$@"
