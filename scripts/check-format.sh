#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project is not formatted with .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    list() { git ls-files -z -co --exclude-standard -- '*.cpp' '*.h'; }
else
    list() { find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
count=$(list | tr -cd '\0' | wc -c)
report=$(list | xargs -0 -r -P "$(nproc)" -n 32 clang-format --dry-run --Werror 2>&1 || true)
bad=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "check-format: not formatted (run clang-format -i on them):" >&2
    printf '  %s\n' $bad >&2
    exit 1
fi
echo "check-format: $count files formatted"
