#!/usr/bin/env bash
# Builds the libFuzzer targets of outside input with clang and AddressSanitizer (the "fuzz"
# preset) and runs each for a short, bounded time: the picture decoders, the more-games
# catalogue reader, and the readers inside the engine and the game (language files, scene files,
# the settings file, input scripts, the preferences store, sound headers, host messages).
# A crash, a sanitizer report, a leak or a time-out fails the script; the failing input is kept
# under build/fuzz/artifacts/. Each target starts from its seeds and keeps nothing it finds.
#   FUZZ_SECONDS             seconds per decoder (default 20)
#   CATALOGUE_FUZZ_SECONDS   seconds for the catalogue reader (default 10)
#   READER_FUZZ_SECONDS      seconds for each reader of the engine and the game (default 25)
#   JOBS                     compile jobs (default: one a core)
#   FUZZ_ONLY                run only the targets named here (space-separated kinds, e.g. "png
#                            scene_yaml")
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
catalogue_seconds=${CATALOGUE_FUZZ_SECONDS:-10}
reader_seconds=${READER_FUZZ_SECONDS:-25}
readers="language_xml scene_yaml settings_yaml input_script preferences sound_header host_message"

targets="fuzz_png_decode fuzz_jpeg_decode fuzz_catalogue"
for r in $readers; do
    targets="$targets fuzz_$r"
done
cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086 # one word a target
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" --target $targets

bin=build/fuzz/fuzz
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
status=0
for kind in png jpeg catalogue $readers; do
    if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $kind "* ]]; then
        continue
    fi
    case $kind in
    png | jpeg)
        target="$bin/fuzz_${kind}_decode" time=$seconds seeds="$bin/corpus/$kind" ;;
    catalogue)
        target="$bin/fuzz_catalogue" time=$catalogue_seconds seeds="$bin/corpus/$kind" ;;
    *)
        target="$bin/fuzz_$kind" time=$reader_seconds seeds="fuzz/corpus/$kind" ;;
    esac
    work=$(mktemp -d) # inputs found in this run; the seeds stay as they were made
    log="build/fuzz/fuzz_${kind}.log"
    echo "Fuzzing the $kind reader for ${time}s"
    if "$target" -max_total_time="$time" -rss_limit_mb=2048 -timeout=10 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/${kind}-" \
        "$work" "$seeds" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    else
        echo "The $kind reader's fuzzer failed; the end of $log:" >&2
        tail -n 60 "$log" >&2
        status=1
    fi
    rm -rf "$work"
done
exit $status
