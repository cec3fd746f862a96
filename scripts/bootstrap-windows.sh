#!/usr/bin/env bash
# Everything the Windows cross build and its checks under Wine need, on top of the Linux bootstrap.
# Only run when a Windows target is asked for; idempotent like the Linux one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

KARUN_CACHE=${KARUN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/karun}

PACKAGES=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 libwine fonts-wine ttf-bitstream-vera
    zip unzip
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "bootstrap-windows: installing ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$KARUN_CACHE/windows"
echo "bootstrap-windows: ready (cache $KARUN_CACHE/windows)"
