#!/usr/bin/env bash
# Builds the game's Debian package with Debian's own tools (dpkg-buildpackage and debhelper,
# debian/ in the tree) and checks it with lintian. The build runs in a copy of the tree in
# build/deb/source (kept, so a second build goes on from the first); the package lands in
# build/deb/ and its path is the last line of the output:
#   scripts/build-deb.sh && apt install ./build/deb/dressup_*_amd64.deb
# JOBS sets the number of build jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

out=$PWD/build/deb
src=$out/source
mkdir -p "$src"
# The tree as it stands (tracked and new files, not the ignored ones) over the last copy.
git ls-files -z --cached --others --exclude-standard |
    rsync -a --delete --from0 --files-from=- --exclude='/obj-*' ./ "$src/"
# The last build's steps are done again (incrementally): debhelper would skip them otherwise.
rm -rf "$src/debian/.debhelper" "$src/debian/debhelper-build-stamp" "$src/debian/dressup" \
    "$src/debian/files" "$src"/debian/*.substvars
rm -f "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes

if command -v ccache >/dev/null; then
    # debhelper gives the build a home of its own: the cache is named here.
    export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
    export DRESSUP_CMAKE_ARGS="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
export DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
# Binary packages only, unsigned; no pre-clean, so the copy's build folder is reused.
(cd "$src" && dpkg-buildpackage --build=binary --no-sign --no-pre-clean) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "build-deb: the package build failed (its log: $out/build.log)" >&2
    exit 1
}
deb=$(ls "$out"/dressup_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb" "$out"/*.changes 2>&1 | tee "$out/lintian.log"
echo "$deb"
