#!/usr/bin/env bash
# Builds the libraries of the web version for WebAssembly with Debian's emscripten, from Debian's
# own source packages (pinned below), into a cache outside the checkout. A second run finds every
# library built and returns at once; a library is built again only when its pinned version or its
# recipe here changes.
#
#   scripts/build-web-deps.sh            builds what is missing, prints the prefix at the end
#   scripts/build-web-deps.sh --prefix   prints the prefix only (builds nothing)
#
#   DRESSUP_WEB_DEPS   the cache folder (default ~/.cache/dressup-web-deps)
#   JOBS               parallel compile jobs (default: the number of cores)
#
# The sources come through apt: a private apt configuration lists a deb-src entry for every
# archive this machine's apt already uses (read from /etc/apt at run time), so nothing is
# fetched from anywhere else, and the system's own apt configuration is left as it is.
# emscripten's ports are not used (its cache is frozen on Debian).
set -euo pipefail

cache_root=${DRESSUP_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/dressup-web-deps}
emcc_version=$(emcc --version 2>/dev/null | head -n 1 | grep -o '[0-9][0-9.]*' | head -n 1 || true)
if [ -z "$emcc_version" ]; then
    echo "build-web-deps: emcc not found (Debian package emscripten; run scripts/install-deps.sh)" >&2
    exit 2
fi
prefix="$cache_root/emscripten-$emcc_version"
if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
fi
jobs=${JOBS:-$(nproc)}
# emcc's JavaScript optimiser needs Debian's acorn module, which a Node.js from elsewhere does
# not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Source package, pinned version, and the folder it unpacks to.
pins=(
    "zlib 1:1.2.13.dfsg-1"
    "libdeflate 1.14-1"
    "libspng 0.7.3-3"
    "libjpeg-turbo 1:2.1.5-2"
    "yaml-cpp 0.7.0+dfsg-8"
    "pugixml 1.13-0.2"
    "sqlite3 3.40.1-2+deb12u2"
    "freetype 2.12.1+dfsg-5+deb12u4"
    "harfbuzz 6.0.0+dfsg-3"
    "libsdl2 2.26.5+dfsg-1"
    "libsdl2-mixer 2.6.2+dfsg-2"
    "libsdl2-ttf 2.20.1+dfsg-2"
)

work="$cache_root/work"
apt_dir="$cache_root/apt"
# Sources are unpacked afresh each run: what an interrupted run left (say, on a full disk) is
# never built from.
rm -rf "$work"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/.built" "$work"

say() { echo "build-web-deps: $*" >&2; }

# ---- apt: a deb-src entry for every archive apt uses ---------------------------------------------

source_entries() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && awk '$1 == "deb" { $1 = "deb-src"; print }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
        {
            types = ""; uris = ""; suites = ""; comps = ""; signed = ""; enabled = "yes"
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^#/) continue
                k = line; sub(/:.*/, "", k); k = tolower(k)
                v = line; sub(/^[^:]*:[ \t]*/, "", v)
                if (k == "types") types = v
                else if (k == "uris") uris = v
                else if (k == "suites") suites = v
                else if (k == "components") comps = v
                else if (k == "signed-by") signed = v
                else if (k == "enabled") enabled = tolower(v)
            }
            if (enabled == "no" || types !~ /(^| )deb( |$)/) next
            n = split(uris, U, " "); m = split(suites, S, " ")
            for (a = 1; a <= n; a++)
                for (b = 1; b <= m; b++)
                    printf "deb-src %s%s %s %s\n", (signed != "" ? "[signed-by=" signed "] " : ""), U[a], S[b], comps
        }' "$f"
    done
}

apt_opts=()
apt_ready=0
prepare_apt() {
    [ "$apt_ready" -eq 1 ] && return
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    source_entries >"$apt_dir/sources.list"
    if [ ! -s "$apt_dir/sources.list" ]; then
        echo "build-web-deps: apt lists no archive to take sources from" >&2
        exit 2
    fi
    apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
    say "reading the source index of the archives apt uses"
    apt-get "${apt_opts[@]}" update -qq
    apt_ready=1
}

# Unpacks the pinned source package into $work; sets src to its folder.
fetch_source() {
    local pkg=$1 version=$2 upstream dir
    upstream=${version#*:}
    upstream=${upstream%-*}
    dir="$work/$pkg-$upstream"
    src=$dir
    if [ ! -d "$dir" ]; then
        prepare_apt
        say "fetching the source of $pkg $version"
        rm -rf "$work/fetch-$pkg"
        mkdir -p "$work/fetch-$pkg"
        (cd "$work/fetch-$pkg" && apt-get "${apt_opts[@]}" source -qq "$pkg=$version" >/dev/null)
        mv "$work/fetch-$pkg/$pkg-$upstream" "$dir"
        rm -rf "$work/fetch-$pkg"
    fi
}

# ---- recipes ------------------------------------------------------------------------------------

cmake_build() { # source folder, then cmake options
    local src=$1
    shift
    rm -rf "$src/web-build"
    emcmake cmake -S "$src" -B "$src/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$src/web-build.log" 2>&1 ||
        { tail -n 40 "$src/web-build.log" >&2; return 1; }
    cmake --build "$src/web-build" -j "$jobs" >>"$src/web-build.log" 2>&1 ||
        { tail -n 40 "$src/web-build.log" >&2; return 1; }
    cmake --install "$src/web-build" >>"$src/web-build.log" 2>&1 ||
        { tail -n 40 "$src/web-build.log" >&2; return 1; }
}

pc_file() { # name, version, library flags, requires
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for WebAssembly
Version: $2
Requires: ${4:-}
Libs: -L\${libdir} $3
Cflags: -I\${includedir}
EOF
}

build_zlib() {
    (cd "$1" && emconfigure ./configure --static --prefix="$prefix" >build.log 2>&1 &&
        emmake make -j "$jobs" libz.a >>build.log 2>&1 && emmake make install >>build.log 2>&1) ||
        { tail -n 40 "$1/build.log" >&2; return 1; }
}

build_libdeflate() {
    (cd "$1" && emmake make -j "$jobs" CC=emcc AR=emar libdeflate.a >build.log 2>&1) ||
        { tail -n 40 "$1/build.log" >&2; return 1; }
    cp "$1/libdeflate.a" "$prefix/lib/"
    cp "$1/libdeflate.h" "$prefix/include/"
    pc_file libdeflate 1.14 -ldeflate
}

build_libspng() {
    cmake_build "$1" -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF \
        -DZLIB_ROOT="$prefix"
    [ -f "$prefix/lib/libspng.a" ] || cp "$prefix/lib/libspng_static.a" "$prefix/lib/libspng.a"
    pc_file spng 0.7.3 -lspng zlib
}

build_libjpeg_turbo() {
    cmake_build "$1" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
}

build_yaml_cpp() {
    cmake_build "$1" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
        -DYAML_CPP_BUILD_CONTRIB=OFF -DYAML_BUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_LIBDIR=lib \
        -DCMAKE_CXX_FLAGS=-fexceptions # its parse errors are exceptions the game catches
}

build_pugixml() {
    cmake_build "$1" -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_CXX_FLAGS=-fexceptions
}

build_sqlite3() {
    # The amalgamation is generated with the machine's own compiler and tclsh, then compiled for
    # WebAssembly. One thread, no WAL (the browser has no shared memory files).
    (cd "$1" && mkdir -p amalgamation && cd amalgamation &&
        ../configure >build.log 2>&1 && make sqlite3.c >>build.log 2>&1 &&
        emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 \
            -DSQLITE_DEFAULT_SYNCHRONOUS=2 -c sqlite3.c -o sqlite3.o >>build.log 2>&1 &&
        emar rcs libsqlite3.a sqlite3.o) ||
        { tail -n 40 "$1/amalgamation/build.log" >&2; return 1; }
    cp "$1/amalgamation/libsqlite3.a" "$prefix/lib/"
    cp "$1/amalgamation/sqlite3.h" "$1/amalgamation/sqlite3ext.h" "$prefix/include/"
    pc_file sqlite3 3.40.1 -lsqlite3
}

build_freetype() {
    cmake_build "$1" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
}

build_harfbuzz() {
    cmake_build "$1" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
        -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DCMAKE_INSTALL_LIBDIR=lib
    pc_file harfbuzz 6.0.0 -lharfbuzz freetype2
}

build_libsdl2() {
    # Its configuration makes some 300 checks; linked by emcc each one takes a second or more on
    # a small machine, so they are compiled only (its SDL_config.h comes out the same; a function
    # the browser's C library lacked would fail the game's link, not go unnoticed). A library
    # check cannot be answered without a link: there is no separate libiconv (iconv is in the C
    # library, which SDL then finds).
    cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
        -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
        -DHAVE_LIBICONV=OFF
}

build_libsdl2_mixer() {
    cmake_build "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
        -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
        -DCMAKE_INSTALL_LIBDIR=lib
    pc_file SDL2_mixer 2.6.2 -lSDL2_mixer sdl2
    sed -i 's|^Cflags: .*|Cflags: -I${includedir} -I${includedir}/SDL2|' "$prefix/lib/pkgconfig/SDL2_mixer.pc"
}

build_libsdl2_ttf() {
    cmake_build "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_INSTALL_LIBDIR=lib
    pc_file SDL2_ttf 2.20.1 -lSDL2_ttf "sdl2 harfbuzz freetype2"
    sed -i 's|^Cflags: .*|Cflags: -I${includedir} -I${includedir}/SDL2|' "$prefix/lib/pkgconfig/SDL2_ttf.pc"
}

# ---- build what is missing ----------------------------------------------------------------------

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
built_any=0
for pin in "${pins[@]}"; do
    read -r pkg version <<<"$pin"
    recipe="build_${pkg//-/_}"
    stamp="$prefix/.built/$pkg"
    want="$version $(declare -f "$recipe" | sha1sum | cut -c1-12)"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        continue
    fi
    fetch_source "$pkg" "$version"
    say "building $pkg $version for WebAssembly"
    start=$(date +%s)
    "$recipe" "$src"
    echo "$want" >"$stamp"
    say "built $pkg in $(($(date +%s) - start)) s"
    rm -rf "$src"
    built_any=1
done
[ "$built_any" -eq 1 ] && say "every library is built" || say "every library was built already"
rm -rf "$work"
echo "$prefix"
