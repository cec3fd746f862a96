#!/usr/bin/env bash
# Makes the JUCE tree for the Windows build: a copy of the Linux build's untouched tree in the
# cache folder with the project's MinGW patches (packaging/windows/juce-patches, in name order)
# applied. Made again whenever a patch, or the set of them, changes.
set -euo pipefail
cd "$(dirname "$0")/../.."

source scripts/lib/versions.sh
SRC="$KARUN_CACHE/juce-$JUCE_VERSION"
DEST="$KARUN_CACHE/windows/juce-mingw"
PATCHES=(packaging/windows/juce-patches/*.patch)

if [ ! -f "$SRC/.karun-version" ]; then
    echo "windows/prepare-juce: no JUCE tree at $SRC: run scripts/bootstrap.sh" >&2
    exit 1
fi

key=$( { echo "$JUCE_VERSION"; for p in "${PATCHES[@]}"; do basename "$p"; cat "$p"; done; } | sha256sum | cut -c1-32)
if [ "$(cat "$DEST/.karun-patches" 2>/dev/null)" = "$key" ]; then
    exit 0
fi

echo "windows/prepare-juce: applying ${#PATCHES[@]} patches to a copy of JUCE $JUCE_VERSION"
rm -rf "$DEST" "$DEST.tmp"
mkdir -p "$(dirname "$DEST")"
cp -a "$SRC" "$DEST.tmp"
for p in "${PATCHES[@]}"; do
    if ! patch -d "$DEST.tmp" -p1 --forward --batch --quiet --no-backup-if-mismatch < "$p"; then
        echo "windows/prepare-juce: $(basename "$p") does not apply" >&2
        rm -rf "$DEST.tmp"
        exit 1
    fi
done
echo "$key" > "$DEST.tmp/.karun-patches"
mv "$DEST.tmp" "$DEST"
