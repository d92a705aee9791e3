#!/usr/bin/env bash
# Wall time and CPU time (user + system) of a whole headless dressing session at 1080x2340 on
# one drawing thread and on eight, for one or more builds taking turns (A1 A8 B1 B8 A1 ...), each
# run a clean process with its own data folder:
#   scripts/session-threads.sh ROUNDS EXECUTABLE...
#   e.g. scripts/session-threads.sh 10 /tmp/old/dressup build/dev/dressup
# Prints the mean per build and thread count, and each build's 8-thread share of its 1-thread
# wall and CPU times.
set -euo pipefail
rounds=${1:?rounds}
shift
script="$(cd "$(dirname "$0")/.." && pwd)/tests/scripts/dress_session.txt"
for ((i = 0; i < rounds; i++)); do
    for exe in "$@"; do
        for threads in 1 8; do
            dir=$(mktemp -d)
            (cd "$dir" && /usr/bin/time -o times -f "%e %U %S" "$exe" --headless --size 1080x2340 \
                --seed 1 --start-scene ScenaPlay --host "record:$dir/calls.jsonl" \
                --render-threads "$threads" --data-dir "$dir/data" --script "$script" \
                >/dev/null 2>&1) || { echo "session failed: $exe" >&2; exit 1; }
            echo "$exe $threads $(cat "$dir/times")"
            rm -rf "$dir"
        done
    done
done | awk '
    { k = $1 " " $2; wall[k] += $3; cpu[k] += $4 + $5; n[k]++; exe[$1] = 1 }
    END {
        for (e in exe) {
            a = e " 1"; b = e " 8"
            printf "%s\n  1 thread:  wall %.3f s  cpu %.3f s\n  8 threads: wall %.3f s  cpu %.3f s" \
                "  (wall %.2f, cpu %.2f times one thread)   n=%d\n", e, wall[a] / n[a], cpu[a] / n[a],
                wall[b] / n[b], cpu[b] / n[b], wall[b] / wall[a], cpu[b] / cpu[a], n[a]
        }
    }'
