#!/usr/bin/env bash
# Zips the Windows build for handing out: the VST3 bundle, the app and the install notes, which
# are the README's "Installing on Windows" section, so the two never disagree.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-windows}
artefacts="$build/KARUN_artefacts/Release"
version=$(sed -n 's/^project(KARUN VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for f in "$artefacts/VST3/KARUN.vst3/Contents/x86_64-win/KARUN.vst3" "$artefacts/VST3/KARUN.vst3/Contents/Resources/moduleinfo.json" \
    "$artefacts/Standalone/KARUN.exe"; do
    if [ ! -f "$f" ]; then
        echo "windows/dist: missing $f: run make windows" >&2
        exit 1
    fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top="$stage/KARUN-$version-windows-x64"
mkdir -p "$top"
cp -r "$artefacts/VST3/KARUN.vst3" "$top/"
cp "$artefacts/Standalone/KARUN.exe" "$top/"
# The symbols stay in the build folder for debugging; the copies handed out go without.
x86_64-w64-mingw32-strip --strip-all "$top/KARUN.vst3/Contents/x86_64-win/KARUN.vst3" "$top/KARUN.exe"
awk '/^### Installing on Windows/ { on = 1; print; next } on && /^##/ { exit } on { print }' README.md \
    | sed 's/$/\r/' > "$top/INSTALL.txt"
if [ "$(wc -l < "$top/INSTALL.txt")" -lt 3 ]; then
    echo "windows/dist: no \"Installing on Windows\" section in README.md" >&2
    exit 1
fi

zip_file="$PWD/$build/KARUN-$version-windows-x64.zip"
rm -f "$zip_file"
(cd "$stage" && zip -q -r -X "$zip_file" "KARUN-$version-windows-x64")
echo "windows/dist: $zip_file"
unzip -l "$zip_file"
