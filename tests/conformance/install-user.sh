#!/usr/bin/env bash
# `make install` and `make uninstall` into a throw-away home that already holds other plug-ins
# and programs: install puts every piece in place (twice, as an update would), uninstall takes
# exactly those away and leaves everything else as it was.
# Usage: install-user.sh <repository root> <build folder>
set -euo pipefail
root=$1
build=$2

fail() {
    echo "install-user: $*" >&2
    exit 1
}

source "$(dirname "$0")/../../scripts/lib/temp-home.sh"
mkdir -p "$HOME/.vst3/Other.vst3" "$HOME/.lv2/Other.lv2" "$HOME/.local/bin" "$HOME/.local/share/applications" \
    "$HOME/.local/share/icons/hicolor/48x48/apps"
echo other >"$HOME/.vst3/Other.vst3/plugin.so"
echo "# another plug-in" >"$HOME/.lv2/Other.lv2/manifest.ttl"
echo other >"$HOME/.local/bin/other"
echo other >"$HOME/.local/share/applications/other.desktop"
echo other >"$HOME/.local/share/icons/hicolor/48x48/apps/other.png"
snapshot() { (cd "$HOME" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
snapshot >"$scratch/before.txt"

expected=(
    .vst3/KARUN.vst3/Contents/x86_64-linux/KARUN.so
    .lv2/KARUN.lv2/libKARUN.so
    .lv2/KARUN.lv2/manifest.ttl
    .lv2/KARUN.lv2/dsp.ttl
    .local/bin/karun
    .local/share/applications/com.drevikaudio.karun.desktop
    .local/share/icons/hicolor/48x48/apps/karun.png
    .local/share/icons/hicolor/128x128/apps/karun.png
    .local/share/icons/hicolor/256x256/apps/karun.png
)

# The first install runs without ~/.local/bin on PATH and must say how to add it; the second with
# it (trailing slash and all) and must not.
for round in first second; do
    if [ "$round" = first ]; then
        search_path="/usr/bin:/bin"
    else
        search_path="/usr/bin:$HOME/.local/bin/:/bin"
    fi
    PATH="$search_path" bash "$root/scripts/install-user.sh" install "$build" >"$scratch/install-$round.txt" \
        || fail "the $round install failed"
    if [ "$round" = first ]; then
        grep -qF "$HOME/.local/bin is not on your PATH" "$scratch/install-first.txt" \
            || fail "an install without ~/.local/bin on PATH does not say so: $(cat "$scratch/install-first.txt")"
        grep -qF 'export PATH="$HOME/.local/bin:$PATH"' "$scratch/install-first.txt" \
            || fail "an install without ~/.local/bin on PATH does not say how to add it"
    elif grep -q "PATH" "$scratch/install-second.txt"; then
        fail "an install with ~/.local/bin on PATH still warns: $(cat "$scratch/install-second.txt")"
    fi
    for f in "${expected[@]}"; do
        [ -s "$HOME/$f" ] || fail "after the $round install ~/$f is missing"
    done
done
[ -x "$HOME/.local/bin/karun" ] || fail "~/.local/bin/karun is not executable"

# The desktop entry starts the installed app by its absolute path and passes the validator.
desktop="$HOME/.local/share/applications/com.drevikaudio.karun.desktop"
grep -qxF "Exec=\"$HOME/.local/bin/karun\"" "$desktop" || fail "Exec does not name ~/.local/bin/karun: $(grep '^Exec' "$desktop")"
grep -qx 'Icon=karun' "$desktop" || fail "the desktop entry names no karun icon"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"

# A host finds the plug-in where it was put.
LV2_PATH="$HOME/.lv2" lv2ls | grep -qxF "urn:drevikaudio:karun" || fail "lv2ls does not find the plug-in in ~/.lv2"

bash "$root/scripts/install-user.sh" uninstall "$build" >/dev/null || fail "uninstall failed"
snapshot >"$scratch/after.txt"
if ! diff "$scratch/before.txt" "$scratch/after.txt" >"$scratch/diff.txt"; then
    cat "$scratch/diff.txt"
    fail "uninstall left the home different from before the install (< before, > after)"
fi
echo "install-user: installed ${#expected[@]} pieces twice, uninstall restored the home exactly"
