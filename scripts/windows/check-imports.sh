#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows itself does not ship (the toolchain's
# runtime, zlib, the image libraries): everything of ours is linked in statically. The system
# folder of the private Wine prefix stands in for Windows' list of system DLLs, less what Wine
# adds there of its own (zlib, its drivers) and the redistributables Windows does not ship.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
wine_prefix
system32="$WINEPREFIX/drive_c/windows/system32"
not_windows='^(wine.*|zlib1|d3dx.*|d3dcompiler_(3[3-9]|4[0-6])|xaudio2_[0-7]|x3daudio.*|xactengine.*|xapofx.*|xinput1_[1-3]|msvcp.*|msvcr[0-9].*|vcruntime.*)\.dll$'
status=0
for program in "$@"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }' | sort -uf)
    for dll in $dlls; do
        if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] || echo "$dll" | grep -qiE "$not_windows"; then
            echo "windows/check-imports: $(basename "$program") imports $dll, which is no Windows system DLL" >&2
            status=1
        fi
    done
    echo "$(basename "$program"):" $dlls
done
exit $status
