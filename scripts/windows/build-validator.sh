#!/usr/bin/env bash
# Cross-builds the VST3 SDK's plug-in validator for Windows x64 once and prints the path of
# validator.exe. The same Debian vst3sdk sources as the Linux validator (scripts/build-validator.sh),
# copied into the cache with the project's patches (packaging/windows/vst3sdk-patches); built
# again only when the program is missing or the patches change.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

source "$root/scripts/lib/versions.sh"
sdk="$KARUN_CACHE/vst3sdk-$VST3SDK_VERSION"
windows="$KARUN_CACHE/windows"
stage="$windows/vst3sdk-src-$VST3SDK_VERSION"
build="$windows/vst3sdk-validator-build-$VST3SDK_VERSION"
out="$windows/validator.exe"
jobs=${JOBS:-4}
patches=("$root"/packaging/windows/vst3sdk-patches/*.patch)

if [ ! -f "$sdk/CMakeLists.txt" ]; then
    echo "windows/build-validator: no VST3 SDK sources at $sdk (run scripts/bootstrap.sh)" >&2
    exit 1
fi

key=$( { echo "$VST3SDK_VERSION"; for p in "${patches[@]}"; do basename "$p"; cat "$p"; done; } | sha256sum | cut -c1-32)
if [ -f "$out" ] && [ "$(cat "$out.key" 2>/dev/null)" = "$key" ]; then
    echo "$out"
    exit 0
fi

# A copy, not links: the patches must not reach the Debian tree the Linux validator builds from.
# The package unpacks the public SDK as public-sdk where the SDK's build expects public.sdk;
# VSTGUI is not needed.
rm -rf "$stage" "$stage.tmp" "$build"
mkdir -p "$stage.tmp"
for entry in "$sdk"/*; do
    case $(basename "$entry") in
        vstgui4 | debian) ;;
        public-sdk) cp -a "$entry" "$stage.tmp/public.sdk" ;;
        *) cp -a "$entry" "$stage.tmp/" ;;
    esac
done
for p in "${patches[@]}"; do
    patch -d "$stage.tmp" -p1 --forward --batch --quiet --no-backup-if-mismatch <"$p" \
        || { echo "windows/build-validator: $(basename "$p") does not apply" >&2; rm -rf "$stage.tmp"; exit 1; }
done
mv "$stage.tmp" "$stage"

generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

# CMAKE_SYSTEM_NAME again on the command line: the SDK reads it before project() loads the
# toolchain file.
cmake -S "$stage" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" -DCMAKE_SYSTEM_NAME=Windows \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
    -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
    -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
    -DSMTG_ADD_VST3_UTILITIES=OFF \
    -DSMTG_RUN_VST_VALIDATOR=OFF >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log" >&2; rm -rf "$build"; exit 1; }
grep -q "SMTG_WIN:INTERNAL=TRUE" "$build/CMakeCache.txt" \
    || { echo "windows/build-validator: the SDK did not detect Windows as its target" >&2; exit 1; }

cmake --build "$build" --target validator -j "$jobs" >"$build.build.log" 2>&1 \
    || { cat "$build.build.log" >&2; exit 1; }

built=$(find "$build" -type f -name validator.exe | head -n 1)
if [ -z "$built" ]; then
    echo "windows/build-validator: the build produced no validator.exe" >&2
    exit 1
fi
cp "$built" "$out.tmp"
mv "$out.tmp" "$out"
echo "$key" >"$out.key"
echo "$out"
