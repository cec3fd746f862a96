# shellcheck shell=bash
# Sourced (never run) by the scripts that start KARUN's programs: a throw-away home folder, so
# that nothing they start reads or writes the real user's presets and settings.
#
# On sourcing: `scratch` is a fresh private folder, removed on exit, where the caller may keep
# its own files too; HOME is "$scratch/home" and XDG_CONFIG_HOME its .config, both exported and
# created. A caller with more to undo on exit traps EXIT itself and calls temp_home_cleanup last.
#
# temp_home DIR: points HOME and XDG_CONFIG_HOME at DIR instead (for a fresh home per run).
# "${headless[@]}" COMMAND...: runs COMMAND on a private virtual display (scripts/lib/xvfb.sh).

temp_home() {
    export HOME="$1" XDG_CONFIG_HOME="$1/.config"
    mkdir -p "$XDG_CONFIG_HOME"
}

temp_home_cleanup() {
    rm -rf "$scratch"
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

scratch=$(mktemp -d)
trap temp_home_cleanup EXIT
temp_home "$scratch/home"
