# shellcheck shell=bash
# Sourced (never run) by everything that starts a Windows program of the project under Wine: one
# private 64-bit prefix in the cache folder, never the user's ~/.wine, and no network-fetching
# Mono or Gecko installers (mscoree, mshtml off).
#
# On sourcing: WINEPREFIX, WINEDLLOVERRIDES, WINEDEBUG exported; `wine_run PROGRAM ARGS...` makes
# the prefix if it is missing and runs PROGRAM with Wine's 64-bit loader.

source "$(dirname "${BASH_SOURCE[0]}")/../lib/versions.sh"
export WINEPREFIX="$KARUN_CACHE/windows/wineprefix"
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all

# Debian puts the 64-bit loader beside the wrapper's libraries; `wine` alone wants wine32 too.
if command -v wine64 >/dev/null 2>&1; then
    KARUN_WINE=wine64
elif [ -x /usr/lib/wine/wine64 ]; then
    KARUN_WINE=/usr/lib/wine/wine64
else
    KARUN_WINE=wine
fi

# Creates the prefix once (a few seconds); a half-made one from an interrupted run is redone.
wine_prefix() {
    if [ -f "$WINEPREFIX/.karun-ready" ]; then
        return 0
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$KARUN_WINE" wineboot -i >/dev/null 2>&1
    wineserver -w 2>/dev/null || true
    touch "$WINEPREFIX/.karun-ready"
}

wine_run() {
    wine_prefix
    "$KARUN_WINE" "$@"
}
