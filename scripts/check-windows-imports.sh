#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows itself does not ship (the toolchain's
# runtime, zlib, the image libraries): everything of ours is linked in statically. The system
# folder of the private Wine prefix stands in for Windows' list of system DLLs.
set -euo pipefail
source "$(dirname "$0")/lib/wine-env.sh"
wine_prefix
system32="$WINEPREFIX/drive_c/windows/system32"
status=0
for program in "$@"; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print $3 }' | sort -uf)
    for dll in $dlls; do
        if [ -z "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "check-windows-imports: $(basename "$program") imports $dll, which is no Windows system DLL" >&2
            status=1
        fi
    done
    echo "$(basename "$program"): $(echo $dlls)"
done
exit $status
