#!/usr/bin/env bash
# Builds the game and starts it in a window. Extra arguments go to the game (see ./run.sh --help).
# The build says nothing unless it fails: its output goes to build/dev-build.log, shown then.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
mkdir -p build
log=build/dev-build.log
if ! { cmake --preset dev && cmake --build --preset dev -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed (its output above is also in $log)" >&2
    exit 1
fi
exec ./build/dev/dressup "$@"
