#!/usr/bin/env bash
# Builds the web version of the game into build/web/site: first the libraries it needs
# (scripts/build-web-deps.sh, cached outside the checkout), then the game with Debian's
# emscripten, its assets and the page around it.
#
#   scripts/build-web.sh                  builds everything, the game's content included
#   scripts/build-web.sh --assets DIR     packs assets built elsewhere (e.g. build/dev/assets)
#
#   JOBS   parallel compile jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
assets=""
if [ "${1:-}" = "--assets" ]; then
    [ -d "${2:-}/scenes" ] || { echo "build-web: no built assets in '${2:-}'" >&2; exit 2; }
    assets=$(cd "$2" && pwd)
fi

prefix=$(JOBS=$jobs scripts/build-web-deps.sh | tail -n 1)
# emcc's JavaScript optimiser needs Debian's acorn module; pkg-config must see only the
# WebAssembly libraries.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""

echo "build-web: configuring the game for WebAssembly"
mkdir -p build
emcmake cmake --preset web -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DDRESSUP_WEB_ASSET_DIR="$assets" -DDRESSUP_WERROR=ON >build/web-configure.log 2>&1 ||
    { cat build/web-configure.log >&2; exit 1; }
echo "build-web: building the game and its page"
cmake --build --preset web -j "$jobs"
echo "build-web: the page is in build/web/site"
