#!/usr/bin/env bash
# Installs everything the build, tests and benchmarks need and fetches the JUCE tree.
# Idempotent: a second run with everything in place only checks and returns.
# Caches live outside the checkout (KARUN_CACHE, default ~/.cache/karun) so fresh clones build fast.
set -euo pipefail

KARUN_CACHE=${KARUN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/karun}
JUCE_VERSION=8.0.6+ds-2
JUCE_SUITE=trixie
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
    echo "bootstrap: installing ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$KARUN_CACHE"

# The archive's address is taken from the machine's own apt sources so none is written here.
archive_uri() {
    local uri=""
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
        uri=$(awk '
            /^URIs:/ { u = $2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i !~ /-security$/ && $i !~ /-updates$/) s = 1 }
            /^$/ { if (u != "" && s && found == "" && u ~ /debian\/?$/) found = u; u = ""; s = 0 }
            END { if (found == "" && u != "" && s && u ~ /debian\/?$/) found = u; print found }
        ' /etc/apt/sources.list.d/*.sources)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
    fi
    echo "$uri"
}

# Fetches and unpacks one Debian source package of the trixie suite into the cache, with a
# private apt configuration so the machine's own apt state is never touched.
fetch_source() {
    local pkg=$1 version=$2 dest=$3
    if [ -f "$dest/.karun-version" ] && [ "$(cat "$dest/.karun-version")" = "$version" ]; then
        return 0
    fi
    local aptdir="$KARUN_CACHE/apt"
    mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$aptdir/sources.list.d" "$aptdir/preferences.d"
    local uri
    uri=$(archive_uri)
    if [ -z "$uri" ]; then
        echo "bootstrap: could not find a Debian archive in the machine's apt sources" >&2
        exit 1
    fi
    echo "deb-src $uri $JUCE_SUITE main" > "$aptdir/sources.list"
    local opts=(
        -o "Dir::Etc::SourceList=$aptdir/sources.list"
        -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
        -o "Dir::Etc::Preferences=$aptdir/preferences"
        -o "Dir::Etc::PreferencesParts=$aptdir/preferences.d"
        -o "Dir::State::Lists=$aptdir/lists"
        -o "Dir::Cache=$aptdir/cache"
        -o "APT::Get::List-Cleanup=0"
    )
    if [ ! -f "$aptdir/.updated-$JUCE_SUITE" ] || ! apt-get "${opts[@]}" --print-uris source "$pkg=$version" >/dev/null 2>&1; then
        apt-get "${opts[@]}" update -q
        touch "$aptdir/.updated-$JUCE_SUITE"
    fi
    local work="$KARUN_CACHE/src-$pkg"
    rm -rf "$work" "$dest"
    mkdir -p "$work"
    (cd "$work" && apt-get "${opts[@]}" source --download-only -q "$pkg=$version")
    local dsc
    dsc=$(ls "$work"/*.dsc | head -n 1)
    dpkg-source -x "$dsc" "$dest"
    local got
    got=$(cd "$dest" && dpkg-parsechangelog -S Version)
    if [ "$got" != "$version" ]; then
        echo "bootstrap: expected $pkg $version, got $got" >&2
        exit 1
    fi
    echo "$version" > "$dest/.karun-version"
    rm -rf "$work"
}

fetch_source juce "$JUCE_VERSION" "$KARUN_CACHE/juce-$JUCE_VERSION"
if [ "${KARUN_WITH_VST3SDK:-1}" = "1" ]; then
    fetch_source vst3sdk "$VST3SDK_VERSION" "$KARUN_CACHE/vst3sdk-$VST3SDK_VERSION"
fi

echo "bootstrap: ready (cache $KARUN_CACHE)"
