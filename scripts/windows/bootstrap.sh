#!/usr/bin/env bash
# Everything the Windows cross build and its checks under Wine need, on top of the Linux bootstrap.
# Only run when a Windows target is asked for; idempotent like the Linux one.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/bootstrap.sh

source scripts/lib/versions.sh

PACKAGES=(
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 libwine fonts-wine ttf-bitstream-vera
    zip unzip
)

source scripts/lib/install-packages.sh
install_packages bootstrap-windows "${PACKAGES[@]}"

WIN="$KARUN_CACHE/windows"
mkdir -p "$WIN"
source scripts/lib/fetch-source.sh

# mingw-w64 10 lacks Direct2D 1.2/1.3 and most of UI Automation; Debian 13's mingw-w64 has both
# (headers generated from the published interface definitions). Only these headers are taken,
# into folders the build adds with -idirafter so the toolchain's own headers still come first.
MINGW_HEADERS="$WIN/mingw-headers-$MINGW_VERSION"
D2D_HEADERS=(d2d1_2.h d2d1_2helper.h d2d1_3.h d2d1_3helper.h d2d1effects_1.h d2d1effects_2.h d2d1svg.h)
UIA_HEADERS=(uiautomation.h uiautomationclient.h uiautomationcore.h uiautomationcoreapi.h)
if [ "$(cat "$MINGW_HEADERS/.karun-version" 2>/dev/null)" != "$MINGW_VERSION" ]; then
    src="$WIN/src-mingw-w64"
    fetch_source mingw-w64 "$MINGW_VERSION" "$src" trixie
    rm -rf "$MINGW_HEADERS"
    mkdir -p "$MINGW_HEADERS/d2d" "$MINGW_HEADERS/uia"
    for h in "${D2D_HEADERS[@]}"; do
        cp "$src/mingw-w64-headers/include/$h" "$MINGW_HEADERS/d2d/"
    done
    for h in "${UIA_HEADERS[@]}"; do
        cp "$src/mingw-w64-headers/include/$h" "$MINGW_HEADERS/uia/"
    done
    echo "$MINGW_VERSION" > "$MINGW_HEADERS/.karun-version"
    rm -rf "$src" "$WIN"/mingw-w64_*.orig.tar.*
fi

# Debian's JUCE links the system libpng and libjpeg, which have no mingw packages: static builds
# for the target from Debian 12's own sources, into one prefix the toolchain file searches.
# Rebuilt when a version or the toolchain file changes.
PREFIX="$WIN/prefix"
TOOLCHAIN="$PWD/cmake/toolchain-mingw-w64.cmake"
stamp="png $LIBPNG_VERSION jpeg $LIBJPEG_VERSION $(sha256sum "$TOOLCHAIN" | cut -c1-16)"
if [ "$(cat "$PREFIX/.karun-stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$PREFIX"
    cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_C_COMPILER_LAUNCHER=ccache
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)

    FETCH_SOURCE_ANY_VERSION=1 fetch_source libpng1.6 "$LIBPNG_VERSION" "$WIN/src-libpng" bookworm
    rm -rf "$WIN/build-libpng"
    cmake -S "$WIN/src-libpng" -B "$WIN/build-libpng" "${cross[@]}" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >"$WIN/build-libpng.log" 2>&1 \
        || { cat "$WIN/build-libpng.log"; exit 1; }
    cmake --build "$WIN/build-libpng" --target install >>"$WIN/build-libpng.log" 2>&1 \
        || { cat "$WIN/build-libpng.log"; exit 1; }

    FETCH_SOURCE_ANY_VERSION=1 fetch_source libjpeg-turbo "$LIBJPEG_VERSION" "$WIN/src-libjpeg" bookworm
    rm -rf "$WIN/build-libjpeg"
    cmake -S "$WIN/src-libjpeg" -B "$WIN/build-libjpeg" "${cross[@]}" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >"$WIN/build-libjpeg.log" 2>&1 \
        || { cat "$WIN/build-libjpeg.log"; exit 1; }
    cmake --build "$WIN/build-libjpeg" --target install >>"$WIN/build-libjpeg.log" 2>&1 \
        || { cat "$WIN/build-libjpeg.log"; exit 1; }
    # Debian's system-jpeg branch of JUCE includes the library's internal header too.
    cp "$WIN/src-libjpeg/jpegint.h" "$PREFIX/include/"

    rm -rf "$WIN/build-libpng" "$WIN/build-libjpeg" "$WIN/src-libpng" "$WIN/src-libjpeg" \
        "$WIN"/libpng1.6_*.orig.tar.* "$WIN"/libjpeg-turbo_*.orig.tar.*
    echo "$stamp" > "$PREFIX/.karun-stamp"
fi

source scripts/windows/wine-env.sh
wine_prefix

echo "windows/bootstrap: ready (cache $WIN)"
