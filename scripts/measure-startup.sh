#!/usr/bin/env bash
# Whole-process start-up time of the headless game: runs `dressup --headless --frames 1` a number
# of times for a start scene and prints the median wall time of the whole process (start to
# exit after the first drawn frame) and the median time the game itself reports from its start
# to the first drawn frame.
#
#   scripts/measure-startup.sh [BUILD_DIR] [RUNS]
#   e.g. scripts/measure-startup.sh build/release 21
set -euo pipefail

build=${1:-build}
runs=${2:-21}
exe="$build/dressup"
[ -x "$exe" ] || exe="$build/app/dressup"
[ -x "$exe" ] || { echo "no dressup in $build" >&2; exit 2; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for scene in Splash ScenaMain; do
    walls=()
    firsts=()
    "$exe" --headless --host none --frames 1 --start-scene "$scene" --data-dir "$data" >/dev/null 2>&1 # warm the caches
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        out=$("$exe" --headless --host none --frames 1 --start-scene "$scene" --data-dir "$data" 2>&1)
        end=$(date +%s%N)
        walls+=("$(( (end - start) / 1000 ))")
        firsts+=("$(grep -o 'First frame drawn [0-9.]*' <<<"$out" | awk '{ print $4 }')")
    done
    wall=$(printf '%s\n' "${walls[@]}" | median)
    first=$(printf '%s\n' "${firsts[@]}" | median)
    printf '%-10s whole process %6.1f ms   first frame drawn %6.1f ms after start   (median of %d)\n' \
        "$scene" "$(awk "BEGIN { print $wall / 1000 }")" "$first" "$runs"
done
