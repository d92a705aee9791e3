#!/usr/bin/env bash
# Installs the Debian packages the game, its content pipeline and its tests need.
# Runs apt-get as root, or through sudo when started by another user.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libspng-dev libjpeg62-turbo-dev libcurl4-openssl-dev zlib1g-dev libdeflate-dev libisal-dev
    libyaml-cpp-dev libsqlite3-dev libpugixml-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    python3 librsvg2-bin sox flite festival festvox-kallpc16k festvox-us-slt-hts libstb-dev
    fonts-noto-core fonts-noto-cjk fonts-dejavu-core
    xvfb pngcheck libpng-dev
    emscripten binaryen optipng dpkg-dev tcl python3-fonttools chromium python3-websocket
    debhelper fakeroot lintian desktop-file-utils appstream rsync
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
