# shellcheck shell=bash
# Sourced (never run) by the bootstrap scripts: fetches Debian source packages into the cache
# with a private apt configuration, so the machine's own apt state is never touched.
#
# Needs KARUN_CACHE. fetch_source PACKAGE VERSION DEST [SUITE]: unpacks that exact version into
# DEST (once; DEST/.karun-version records it). SUITE defaults to trixie.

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

fetch_source() {
    local pkg=$1 version=$2 dest=$3 suite=${4:-trixie}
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
    # One source list per suite; the index lists of all of them share one folder.
    local list="$aptdir/sources-$suite.list"
    echo "deb-src $uri $suite main" > "$list"
    local opts=(
        -o "Dir::Etc::SourceList=$list"
        -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
        -o "Dir::Etc::Preferences=$aptdir/preferences"
        -o "Dir::Etc::PreferencesParts=$aptdir/preferences.d"
        -o "Dir::State::Lists=$aptdir/lists"
        -o "Dir::Cache=$aptdir/cache"
        -o "APT::Get::List-Cleanup=0"
    )
    if [ ! -f "$aptdir/.updated-$suite" ] || ! apt-get "${opts[@]}" --print-uris source "$pkg=$version" >/dev/null 2>&1; then
        apt-get "${opts[@]}" update -q
        touch "$aptdir/.updated-$suite"
    fi
    # A stable suite's point release replaces a package's version. Where the pinned one is gone and
    # FETCH_SOURCE_ANY_VERSION is set, the suite's current one is taken (and recorded) instead.
    if [ -n "${FETCH_SOURCE_ANY_VERSION:-}" ] && ! apt-get "${opts[@]}" --print-uris source "$pkg=$version" >/dev/null 2>&1; then
        local current
        current=$(apt-cache "${opts[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ { print $2; exit }')
        if [ -n "$current" ]; then
            echo "bootstrap: $pkg $version is no longer in $suite; taking $current"
            version=$current
            if [ -f "$dest/.karun-version" ] && [ "$(cat "$dest/.karun-version")" = "$version" ]; then
                return 0
            fi
        fi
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
