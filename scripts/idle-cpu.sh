#!/usr/bin/env bash
# The share of one core a game window uses while it stands on the home screen, under Xvfb:
#   scripts/idle-cpu.sh [EXECUTABLE] [SECONDS] [GAME OPTIONS...]
# Starts the game in a virtual display, lets the splash screen pass (4 s), then counts the
# process's CPU time (user + system) over SECONDS (default 10) and prints it as a percentage.
set -euo pipefail
exe=${1:-build/dev/dressup}
seconds=${2:-10}
shift $(( $# < 2 ? $# : 2 ))
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
xvfb-run -a -s "-screen 0 1024x1400x24" bash -c '
    exe=$1 data=$2 seconds=$3
    shift 3
    "$exe" --data-dir "$data" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 4
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    threads=$(ls "/proc/$pid/task" | wc -l)
    a=$(ticks)
    sleep "$seconds"
    b=$(ticks)
    rss=$(awk "/VmRSS/ { print \$2 }" "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    awk -v a="$a" -v b="$b" -v hz="$hz" -v s="$seconds" -v t="$threads" -v r="$rss" \
        "BEGIN { printf \"idle window: %.1f %% of one core (%.2f s CPU in %d s), %d threads, %d MiB resident\n\", (b - a) / hz / s * 100, (b - a) / hz, s, t, r / 1024 }"
' _ "$exe" "$data" "$seconds" "$@"
