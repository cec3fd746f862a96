#!/usr/bin/env bash
# Builds the VST3 SDK's plug-in validator once and prints its path. The build lives in the cache
# (KARUN_CACHE, default ~/.cache/karun) next to the SDK sources, so fresh checkouts reuse it.
# Needs only a C++ tool chain, cmake and dpkg-dev; scripts/bootstrap.sh fetches the SDK sources.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/versions.sh"
sdk="$KARUN_CACHE/vst3sdk-$VST3SDK_VERSION"
stage="$KARUN_CACHE/vst3sdk-validator-src-$VST3SDK_VERSION"
build="$KARUN_CACHE/vst3sdk-validator-build-$VST3SDK_VERSION"
jobs=${JOBS:-$(nproc)}

if [ ! -f "$sdk/CMakeLists.txt" ]; then
    echo "build-validator: no VST3 SDK sources at $sdk (run scripts/bootstrap.sh)" >&2
    exit 1
fi

# The Debian source package unpacks the public SDK as public-sdk; the SDK's own build expects
# public.sdk. A tree of links bridges the two without touching the unpacked sources.
if [ ! -e "$stage/public.sdk" ]; then
    rm -rf "$stage.tmp"
    mkdir -p "$stage.tmp"
    for entry in "$sdk"/* "$sdk"/.[!.]*; do
        [ -e "$entry" ] || continue
        ln -s "$entry" "$stage.tmp/$(basename "$entry")"
    done
    ln -s "$sdk/public-sdk" "$stage.tmp/public.sdk"
    rm -rf "$stage"
    mv "$stage.tmp" "$stage"
fi

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    rm -rf "$build"
    cmake -S "$stage" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
        -DSMTG_ADD_VST3_UTILITIES=OFF \
        -DSMTG_RUN_VST_VALIDATOR=OFF >"$build.configure.log" 2>&1 \
        || { cat "$build.configure.log" >&2; rm -rf "$build"; exit 1; }
fi

cmake --build "$build" --target validator -j "$jobs" >"$build.build.log" 2>&1 \
    || { cat "$build.build.log" >&2; exit 1; }

validator=$(find "$build" -type f -name validator -perm -u+x | head -n 1)
if [ -z "$validator" ]; then
    echo "build-validator: the build produced no validator" >&2
    exit 1
fi
echo "$validator"
