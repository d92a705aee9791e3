#!/usr/bin/env bash
# Builds everything and runs every test: a formatting check, the normal build, the web version
# in headless Chromium, the Debian package (built, validated, installed into a throwaway root,
# played and removed), the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the engine and platform tests under ThreadSanitizer, then the readers' fuzz targets for a
# short, bounded time. Installs what it needs first. Compiler warnings are errors here, and a
# skipped test fails the run.
set -euo pipefail
cd "$(dirname "$0")"

# Each step says how long it took, and the run ends with the list (for CI's time budget).
started=$SECONDS
step_started=$SECONDS
step_name=""
timings=""
step() {
    if [ -n "$step_name" ]; then
        local took=$((SECONDS - step_started))
        echo "test.sh: $step_name took ${took} s"
        timings+=$(printf '  %-28s %5d s' "$step_name" "$took")$'\n'
    fi
    step_name=$1
    step_started=$SECONDS
}
finish() {
    step ""
    printf 'test.sh: step times\n%s  %-28s %5d s\n' "$timings" "all" $((SECONDS - started))
}

step "install dependencies"
./scripts/install-deps.sh
# One compile or test job a core, but no more than one for each 2 GiB of memory (the sanitizer
# builds of the larger test files need about that much); DRESSUP_JOBS overrides.
mem_jobs=$(( $(awk '/MemTotal/ {print int($2 / 2097152)}' /proc/meminfo) ))
jobs=${DRESSUP_JOBS:-$(( $(nproc) < mem_jobs ? $(nproc) : mem_jobs ))}
[ "$jobs" -ge 1 ] || jobs=1

step "format check"
./scripts/check-format.sh

# The full-disk and read-only tests mount a small tmpfs, which needs root; for another user the
# tests run in a user and mount namespace of their own, where that user may mount.
own_mounts=()
if [ "$(id -u)" -ne 0 ] && unshare --user --map-root-user --mount true 2>/dev/null; then
    own_mounts=(unshare --user --map-root-user --mount)
fi

# Runs one preset's tests, keeping ctest's report in build/<preset>-tests.log; fails when any
# test was skipped, naming it.
run_tests() {
    local preset=$1 log=build/$1-tests.log
    shift
    env "$@" "${own_mounts[@]}" ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
    if grep -q '(Skipped)' "$log"; then
        echo "test.sh: tests were skipped under the $preset preset:" >&2
        grep '(Skipped)' "$log" >&2
        exit 1
    fi
}

build() {
    cmake --preset "$1" -DDRESSUP_WERROR=ON >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

step "dev build"
build dev
step "dev tests"
run_tests dev

# The web version: its libraries (built once into a cache outside the checkout), the page with
# the assets just built, and a visit by touch in headless Chromium compared with the desktop.
step "web build"
JOBS=$jobs ./scripts/build-web.sh --assets build/dev/assets
step "browser test"
/usr/bin/python3 tests/web/browser_test.py --site build/web/site --dressup build/dev/dressup \
    --script tests/web/phone.txt

# The Debian package: built with debhelper and lintian, installed into a throwaway root, played
# from there headless and in a window, then removed.
step "debian package"
JOBS=$jobs tests/package/package_test.sh

step "asan build"
build asan
step "asan tests"
run_tests asan ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1

step "tsan build"
build tsan
step "tsan tests"
run_tests tsan TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"

if [ -x scripts/run-fuzzers.sh ]; then
    step "fuzzers"
    JOBS=$jobs ./scripts/run-fuzzers.sh
fi
finish
