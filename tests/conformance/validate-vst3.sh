#!/usr/bin/env bash
# Runs the VST3 SDK's validator on the built plug-in bundle, with a throw-away home folder so
# the plug-in's preset folder is a fresh one. Usage: validate-vst3.sh <path of the plug-in binary>
# (the .so inside KARUN.vst3/Contents/<arch>-linux/).
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "$(dirname "$binary")/../.." && pwd)

validator=$(bash "$here/../../scripts/build-validator.sh")

source "$here/../../scripts/lib/temp-home.sh"

# A plug-in built with a sanitizer needs its runtime loaded before the validator starts.
preload=""
if command -v ldd >/dev/null 2>&1; then
    preload=$(ldd "$binary" | awk '/lib(asan|tsan|ubsan)\.so/ { print $3; exit }')
fi

status=0
if [ -n "$preload" ]; then
    LD_PRELOAD="$preload" "$validator" -e "$bundle" >"$scratch/out.txt" 2>&1 || status=$?
else
    "$validator" -e "$bundle" >"$scratch/out.txt" 2>&1 || status=$?
fi

summary=$(grep -E 'Result: [0-9]+ tests passed, [0-9]+ tests failed' "$scratch/out.txt" | tail -n 1 || true)
if [ "$status" -ne 0 ] || ! echo "$summary" | grep -qE 'Result: [0-9]+ tests passed, 0 tests failed'; then
    cat "$scratch/out.txt"
    echo "validate-vst3: exit status $status, summary: ${summary:-none}" >&2
    exit 1
fi
echo "$summary"
