#!/usr/bin/env bash
# Installs everything the build, tests and benchmarks need and fetches the JUCE tree.
# With --product (make install) only what building the plug-ins, the app and the tools needs: no test,
# benchmark, sanitizer, fuzzing or packaging-check package and no vst3sdk sources.
# Idempotent: a second run with everything in place only checks and returns.
# Caches live outside the checkout (KARUN_CACHE, default ~/.cache/karun) so fresh clones build fast.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/versions.sh"

product_only=0
case "${1:-}" in
    "") ;;
    --product) product_only=1 ;;
    *)
        echo "bootstrap: unknown argument '$1' (expected --product or nothing)" >&2
        exit 2
        ;;
esac

# What building the product needs; dpkg-dev unpacks the JUCE source package.
PRODUCT_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache dpkg-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev libglu1-mesa-dev mesa-common-dev
    zlib1g-dev libpng-dev libjpeg-dev
    fonts-roboto-unhinted
    libsndfile1-dev
)
# Tests, benchmarks, sanitizers, fuzzing and the package checks.
DEVELOPER_PACKAGES=(
    git libcurl4-openssl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev hyperfine
    xvfb xauth x11-utils xdotool jackd2 valgrind
    clang libclang-rt-14-dev clang-format
    lilv-utils liblilv-dev lv2-dev jalv lintian desktop-file-utils groff-base
)
PACKAGES=("${PRODUCT_PACKAGES[@]}")
if [ "$product_only" = 0 ]; then
    PACKAGES+=("${DEVELOPER_PACKAGES[@]}")
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib/install-packages.sh"
install_packages bootstrap "${PACKAGES[@]}"

mkdir -p "$KARUN_CACHE"

source "$(dirname "$0")/lib/fetch-source.sh"

fetch_source juce "$JUCE_VERSION" "$KARUN_CACHE/juce-$JUCE_VERSION"
# Only Steinberg's validator in the tests is built from these.
if [ "$product_only" = 0 ] && [ "${KARUN_WITH_VST3SDK:-1}" = "1" ]; then
    fetch_source vst3sdk "$VST3SDK_VERSION" "$KARUN_CACHE/vst3sdk-$VST3SDK_VERSION"
fi

if [ "$product_only" = 1 ]; then
    echo "bootstrap: ready to build the product (cache $KARUN_CACHE)"
else
    echo "bootstrap: ready (cache $KARUN_CACHE)"
fi
