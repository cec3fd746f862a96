#!/usr/bin/env bash
# Installs KARUN for the current user, or removes exactly what that installed.
# Usage: install-user.sh install|uninstall [build folder]
#
# The build's install tree (the Debian package's layout) is staged in a scratch folder and mapped:
#   lib/vst3/KARUN.vst3                   -> ~/.vst3/KARUN.vst3
#   lib/lv2/KARUN.lv2                     -> ~/.lv2/KARUN.lv2
#   bin/karun                             -> ~/.local/bin/karun
#   share/applications/<entry>.desktop    -> ~/.local/share/applications/ (Exec made absolute)
#   share/icons/hicolor/<size>/apps/*.png -> ~/.local/share/icons/hicolor/<size>/apps/
set -euo pipefail

action=${1:-}
build=${2:-build}
if [ -z "${HOME:-}" ] || [ ! -d "$HOME" ]; then
    echo "install-user: HOME is not set to a folder" >&2
    exit 1
fi

vst3="$HOME/.vst3/KARUN.vst3"
lv2="$HOME/.lv2/KARUN.lv2"
app="$HOME/.local/bin/karun"
desktop="$HOME/.local/share/applications/com.drevikaudio.karun.desktop"
icons="$HOME/.local/share/icons/hicolor"
icon_sizes=(48x48 128x128 256x256)

on_path() {
    local dirs dir
    IFS=: read -ra dirs <<<"${PATH:-}"
    for dir in "${dirs[@]}"; do
        [ "${dir%/}" = "$1" ] && return 0
    done
    return 1
}

uninstall() {
    rm -rf "$vst3" "$lv2"
    rm -f "$app" "$desktop"
    for size in "${icon_sizes[@]}"; do
        rm -f "$icons/$size/apps/karun.png"
    done
}

case "$action" in
    install)
        if [ ! -f "$build/cmake_install.cmake" ]; then
            echo "install-user: $build is not a configured build folder (run make build)" >&2
            exit 1
        fi
        stage=$(mktemp -d)
        trap 'rm -rf "$stage"' EXIT
        cmake --install "$build" --prefix "$stage" >/dev/null
        for size in "${icon_sizes[@]}"; do
            if [ ! -f "$stage/share/icons/hicolor/$size/apps/karun.png" ]; then
                echo "install-user: the install tree has no $size icon; the mapping here is out of date" >&2
                exit 1
            fi
        done
        # A reinstall replaces the bundles whole, so no file of an older build lingers in them.
        uninstall
        mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$(dirname "$app")" "$(dirname "$desktop")"
        cp -R "$stage/lib/vst3/KARUN.vst3" "$vst3"
        cp -R "$stage/lib/lv2/KARUN.lv2" "$lv2"
        install -m 755 "$stage/bin/karun" "$app"
        sed "s|^Exec=karun\$|Exec=\"$app\"|" "$stage/share/applications/com.drevikaudio.karun.desktop" >"$desktop"
        chmod 644 "$desktop"
        for size in "${icon_sizes[@]}"; do
            install -D -m 644 "$stage/share/icons/hicolor/$size/apps/karun.png" "$icons/$size/apps/karun.png"
        done
        echo "install-user: installed into $HOME (.vst3, .lv2, .local)"
        if ! on_path "$(dirname "$app")"; then
            cat <<EOF
install-user: $(dirname "$app") is not on your PATH, so a terminal does not find \`karun\` by name
  (the desktop entry works regardless). Debian's ~/.profile adds the folder at your next login now
  that it exists; with another shell profile, add this line to it and open a new terminal:
    export PATH="\$HOME/.local/bin:\$PATH"
EOF
        fi
        ;;
    uninstall)
        uninstall
        echo "install-user: removed KARUN from $HOME"
        ;;
    *)
        echo "usage: install-user.sh install|uninstall [build folder] (got '${action}')" >&2
        exit 2
        ;;
esac
