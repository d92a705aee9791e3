#!/usr/bin/env bash
# Builds the libFuzzer targets of outside input (the picture decoders and the more-games catalogue
# reader) with clang and AddressSanitizer (the "fuzz" preset) and runs each for a short, bounded
# time. A crash, a sanitizer report, a leak or a time-out fails the script; the failing input is
# kept under build/fuzz/artifacts/.
#   FUZZ_SECONDS             seconds per decoder (default 20)
#   CATALOGUE_FUZZ_SECONDS   seconds for the catalogue reader (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
catalogue_seconds=${CATALOGUE_FUZZ_SECONDS:-10}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_png_decode fuzz_jpeg_decode fuzz_catalogue

bin=build/fuzz/fuzz
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
status=0
for kind in png jpeg catalogue; do
    work=$(mktemp -d) # inputs found in this run; the seeds stay as they were made
    log="build/fuzz/fuzz_${kind}.log"
    target="$bin/fuzz_${kind}_decode"
    time=$seconds
    if [ "$kind" = catalogue ]; then
        target="$bin/fuzz_catalogue"
        time=$catalogue_seconds
    fi
    echo "Fuzzing the $kind reader for ${time}s"
    if "$target" -max_total_time="$time" -rss_limit_mb=2048 -timeout=10 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/${kind}-" \
        "$work" "$bin/corpus/$kind" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
    else
        echo "The $kind reader's fuzzer failed; the end of $log:" >&2
        tail -n 60 "$log" >&2
        status=1
    fi
    rm -rf "$work"
done
exit $status
