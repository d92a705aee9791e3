#!/usr/bin/env bash
# The game's peak memory (maximum resident set of the whole process), headless:
#   scripts/session-memory.sh [EXECUTABLE] [RUNS] [GAME OPTIONS...]
# Replays the long dressing-up session (tests/scripts/dress_session.txt: thirty pieces, six
# backgrounds, six screenshots) at 1080x2340 and 1080x1920, opens the play scene for 120 frames,
# and, as anchors in the same run, an empty scene (a camera only, 120 frames) and the process
# without a scene (--help: the program and its libraries). Each figure is the median of RUNS
# runs (default 3), in MiB. Every run gets a fresh data folder and working folder. The session's
# screen sizes can be chosen: SESSION_SIZES="540x1170 1440x3200" scripts/session-memory.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/dev/dressup}")
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
script=$(realpath tests/scripts/dress_session.txt)
assets=$(dirname "$exe")/assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The built assets with one more scene: only a camera.
mkdir -p "$work/empty/scenes"
ln -s "$assets/Resources" "$work/empty/Resources"
ln -s "$assets/settings.yaml" "$work/empty/settings.yaml"
cat >"$work/empty/scenes/Empty.yaml" <<'EOF'
objects:
  - name: Main Camera
    position: [0, 0, -10]
    components:
      - type: Camera
        orthographicSize: 14
        backgroundColor: "#000000"
EOF

# The median maximum resident set, in MiB, of RUNS runs of the command.
peak() {
    python3 - "$work" "$runs" "$@" <<'EOF'
import os, shutil, statistics, subprocess, sys
work, runs, cmd = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
peaks = []
for i in range(runs):
    run = os.path.join(work, "run")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(os.path.join(run, "data"))
    p = subprocess.Popen([a.replace("@DATA@", os.path.join(run, "data")) for a in cmd],
                         cwd=run, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(cmd))
    peaks.append(usage.ru_maxrss / 1024)  # kB to MiB
print(f"{statistics.median(peaks):6.1f} MiB  (runs: {', '.join(f'{p:.1f}' for p in peaks)})")
EOF
}

session=(--headless --seed 1 --start-scene ScenaPlay --host record:calls.jsonl --data-dir @DATA@)
for size in ${SESSION_SIZES:-1080x2340 1080x1920}; do
    printf '%-30s%s\n' "session $size:" "$(peak "$exe" "${session[@]}" --size "$size" --script "$script" "$@")"
done
echo "play scene opened, 1080x2340: $(peak "$exe" --headless --size 1080x2340 --start-scene ScenaPlay \
    --frames 120 --data-dir @DATA@ "$@")"
echo "empty scene, 1080x2340:       $(peak "$exe" --headless --size 1080x2340 --assets "$work/empty" \
    --start-scene Empty --frames 120 --data-dir @DATA@ "$@")"
echo "no scene (--help):            $(peak "$exe" --help)"
