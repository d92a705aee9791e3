#!/usr/bin/env bash
# A large more-games catalogue, whole process, headless: the slowest frame and the peak memory.
#   scripts/more-games-catalogue.sh [EXECUTABLE] [KIND] [GAMES]
# KIND is "large" (default: every banner a PNG of 2048 x 2048 pixels, about 16 KB) or
# "documented" (500 x 180 banners). A loopback web server serves a catalogue of GAMES games
# (default 500, the most a catalogue may list) with their pictures; the game starts from the
# splash screen with an empty data folder, stores every picture, opens the home screen's
# more-games panel, drags the slider to the end of its track and back, and quits; then a later
# start on the same data folder plays the same session with every picture cached. Prints, for
# each, the game's own frame times (the longest frame, and how many took over 50 ms) and the
# peak resident memory of the process (/usr/bin/time -v). KEEP=1 keeps the logs in /tmp.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/dev/dressup}")
kind=${2:-large}
games=${3:-500}
work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The catalogue and its pictures: distinct pictures, one colour each, every row alike.
mkdir -p "$work/site/mg" "$work/data"
python3 - "$work/site/mg" "$kind" "$games" <<'PY'
import struct, sys, zlib
folder, kind, games = sys.argv[1], sys.argv[2], int(sys.argv[3])
w, h = (2048, 2048) if kind == "large" else (500, 180)
def png(w, h, colour):
    row = bytearray([0])
    for x in range(w):
        row += bytes((colour[0], (colour[1] + x // 8) % 256, colour[2], 255))
    raw = bytes(row) * h
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
entries = []
for i in range(games):
    name = f"g{i:03}.png"
    with open(f"{folder}/{name}", "wb") as f:
        f.write(png(w, h, (i * 37 % 256, i * 11 % 256, 200)))
    entries.append(f"<Igra><Naziv>Game {i}</Naziv><Slika>{name}</Slika>"
                   f"<Adresa>https://store.example.com/app/g{i:03}</Adresa></Igra>")
with open(f"{folder}/banner.xml", "w") as f:
    f.write("<orvGames>\n" + "\n".join(entries) + "\n</orvGames>\n")
PY
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/mg/banner.xml" && break
    sleep 0.1
done
echo "catalogueServer: http://127.0.0.1:$port/mg/" >"$work/data/settings.yaml"

# The session: every picture stored (a later start: the cache holds them), the panel opened, the
# slider dragged down and up (720 x 1280: the handle's top at 339 px from the top, its bottom at
# 990 px).
last=$(printf 'g%03d.png' $((games - 1)))
session() {
    echo "$1"
    cat <<EOF2
wait 3
expect-scene ScenaMain
tap-object Canvas/Buttons/btnMoreGames
wait 1
expect-active MoreGames/MG_Container/4
drag 601 339 601 990 20
wait 1
drag 601 990 601 339 10
wait 1
EOF2
}
session "wait-log 600 snimanje: $last" >"$work/first.txt"
session "wait 0.5" >"$work/again.txt"

export no_proxy=127.0.0.1,localhost
for run in first again; do
    (cd "$work" && /usr/bin/time -v "$exe" --headless --seed 1 --host none --data-dir "$work/data" \
        --script "$work/$run.txt" >"$work/out.txt" 2>"$work/time.txt") || {
        tail -20 "$work/out.txt" "$work/time.txt" >&2
        exit 1
    }
    stored=$(find "$work/data/MoreGamesData" -name 'g*.png' | wc -l)
    if [ "$run" = first ]; then
        echo "first start, empty cache: $games games, $kind banners; $stored pictures stored"
    else
        echo "a later start, the cache as the first left it ($stored pictures):"
    fi
    grep -ho 'Frame times: .*' "$work/out.txt" "$work/time.txt" | tail -1 | sed 's/^/  /' ||
        echo "  Frame times: not reported"
    grep 'Maximum resident set size' "$work/time.txt" |
        awk '{ printf "  peak resident memory: %.1f MiB\n", $6 / 1024 }'
    grep 'Elapsed (wall clock)' "$work/time.txt" | sed 's/^\s*/  whole run: /'
    if [ -n "${KEEP:-}" ]; then cp "$work/time.txt" "/tmp/more-games-$run.log"; fi
done
