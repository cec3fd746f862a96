#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it (.clang-format).
# Only the project's own folders: build trees and the JUCE tree are none of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
files=()
while IFS= read -r -d '' f; do
    files+=("$f")
done < <(find engine processor presets ui tools tests bench standalone -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no sources found" >&2
    exit 1
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "check-format: run clang-format -i on the files above" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files formatted"
