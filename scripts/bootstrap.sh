#!/usr/bin/env bash
# Installs everything the build, tests and benchmarks need and fetches the JUCE tree.
# Idempotent: a second run with everything in place only checks and returns.
# Caches live outside the checkout (KARUN_CACHE, default ~/.cache/karun) so fresh clones build fast.
set -euo pipefail

KARUN_CACHE=${KARUN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/karun}
JUCE_VERSION=8.0.6+ds-2
VST3SDK_VERSION=3.7.10.14+~4.13.3-4

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache dpkg-dev git
    libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev libglu1-mesa-dev mesa-common-dev
    zlib1g-dev libpng-dev libjpeg-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    xvfb xauth x11-utils xdotool fonts-roboto-unhinted
    clang libclang-rt-14-dev clang-format
    lilv-utils liblilv-dev lv2-dev lintian desktop-file-utils
    valgrind
)

source "$(dirname "${BASH_SOURCE[0]}")/lib/install-packages.sh"
install_packages bootstrap "${PACKAGES[@]}"

mkdir -p "$KARUN_CACHE"

source "$(dirname "$0")/lib/fetch-source.sh"

fetch_source juce "$JUCE_VERSION" "$KARUN_CACHE/juce-$JUCE_VERSION"
if [ "${KARUN_WITH_VST3SDK:-1}" = "1" ]; then
    fetch_source vst3sdk "$VST3SDK_VERSION" "$KARUN_CACHE/vst3sdk-$VST3SDK_VERSION"
fi

echo "bootstrap: ready (cache $KARUN_CACHE)"
